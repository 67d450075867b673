/*
 * Checks DefaultInstallFolder against one table of layouts, each built from a C:-only base by
 * changing one fact, plus an option that wins over a fixed D:.
 */
#include "session/default_install_folder.h"

#include <gtest/gtest.h>

namespace session {
namespace {

TEST(DefaultInstallFolderTest, DriveRulesAndOption) {
  // Version code 10 with a non-empty program_files makes that path the base wherever D: does not
  // take over.
  const DriveFacts c_only{10, L"C:\\Program Files (x86)", {L"C:\\", L"Z:\\"}, 0};
  DriveFacts d_fixed = c_only;
  d_fixed.drives = {L"C:\\", L"D:\\"};
  d_fixed.d_drive_type = kDriveFixed;
  DriveFacts d_removable = d_fixed;
  d_removable.d_drive_type = 2;  // DRIVE_REMOVABLE
  DriveFacts d_network = d_fixed;
  d_network.d_drive_type = 4;  // DRIVE_REMOTE
  DriveFacts old_system = c_only;
  old_system.os_version_code = 5;
  // "D:" without its backslash is not the drive the rule looks for.
  DriveFacts d_oddly_listed = d_fixed;
  d_oddly_listed.drives = {L"C:\\", L"D:"};

  struct Case {
    const char* name;
    std::wstring option;
    DriveFacts facts;
    std::wstring expected;
  } cases[] = {
      {"no D:", L"", c_only, L"C:\\Program Files (x86)\\Vyn"},
      {"fixed D:", L"", d_fixed, L"D:\\Program Files\\Vyn"},
      {"removable D:", L"", d_removable, L"C:\\Program Files (x86)\\Vyn"},
      {"network D:", L"", d_network, L"C:\\Program Files (x86)\\Vyn"},
      {"before Vista", L"", old_system, L"C:\\Program Files\\Vyn"},
      {"D: not listed as D:\\", L"", d_oddly_listed, L"C:\\Program Files (x86)\\Vyn"},
      {"option wins, nothing appended", L"E:\\Games", d_fixed, L"E:\\Games"},
  };
  // Each case passes the folder word "Vyn", so every expected path but the option's ends in it.
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultInstallFolder(c.option, L"Vyn", c.facts), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace session
