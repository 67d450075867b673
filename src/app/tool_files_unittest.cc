#include "app/tool_files.h"

#include <gtest/gtest.h>

#include "app/install_settings.h"
#include "util/testdata/test_support.h"

namespace app {
namespace {

using util::testing::Exists;
using util::testing::ReadTextFile;

class ToolFilesTest : public ::testing::Test {
 protected:
  util::testing::ScopedTempDir dir_;
  InstallSettings settings_;
};

// The tools land in the protected folder (never the user data folder) and
// are written once per folder; the folder's release takes them away.
TEST_F(ToolFilesTest, WritesToolsIntoTheProtectedFolder) {
  settings_.user_data_folder = dir_.Join(L"UserData");
  util::ProtectedWorkFolder folder(dir_.path());
  ASSERT_TRUE(WriteArchiveTool(folder, settings_));
  const std::wstring tool = settings_.payload_tool_path;
  EXPECT_EQ(tool, folder.Path() + L"\\7za.exe");
  EXPECT_EQ(ReadTextFile(tool), "stand-in 7za\n");
  EXPECT_TRUE(folder.Holds(tool));
  ASSERT_TRUE(WriteArchiveTool(folder, settings_));
  EXPECT_EQ(settings_.payload_tool_path, tool);

  for (bool is64 : {true, false}) {
    util::ProtectedWorkFolder other(dir_.path());
    settings_.is_64bit_system = is64;
    ASSERT_TRUE(WriteGraphicsProbe(other, settings_));
    EXPECT_EQ(settings_.graphics_probe_path, other.Path() + L"\\CheckGLVersion.exe");
    EXPECT_EQ(ReadTextFile(settings_.graphics_probe_path), is64 ? "probe64\n" : "probe32\n");
  }
  folder.Release();
  EXPECT_FALSE(Exists(tool));
}

// Without a folder (released, or one that cannot be made) the path is
// empty: nothing is run from anywhere else.
TEST_F(ToolFilesTest, PathIsEmptyWhenTheWriteFails) {
  util::ProtectedWorkFolder folder(dir_.Join(L"missing"));
  settings_.payload_tool_path = L"C:\\somewhere\\7za.exe";
  EXPECT_FALSE(WriteArchiveTool(folder, settings_));
  EXPECT_EQ(settings_.payload_tool_path, L"");
  EXPECT_FALSE(WriteGraphicsProbe(folder, settings_));
  EXPECT_EQ(settings_.graphics_probe_path, L"");
}

}  // namespace
}  // namespace app
