#include "app/tool_files.h"

#include <gtest/gtest.h>

#include "app/install_settings.h"
#include "util/testdata/test_support.h"

namespace app {
namespace {

using util::testing::ReadTextFile;

class ToolFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = GetInstallSettings(); }
  void TearDown() override { GetInstallSettings() = saved_; }
  InstallSettings saved_;
  util::testing::ScopedTempDir dir_;
};

TEST_F(ToolFilesTest, WritesToolsAndStoresTheirPaths) {
  InstallSettings& settings = GetInstallSettings();
  settings.user_data_folder = dir_.path();
  ASSERT_TRUE(WriteArchiveTool());
  EXPECT_EQ(settings.payload_tool_path, dir_.Join(L"7za.exe"));
  EXPECT_EQ(ReadTextFile(settings.payload_tool_path), "stand-in 7za\n");

  for (bool is64 : {true, false}) {
    settings.is_64bit_system = is64;
    ASSERT_TRUE(WriteGraphicsProbe());
    EXPECT_EQ(settings.graphics_probe_path, dir_.Join(L"CheckGLVersion.exe"));
    EXPECT_EQ(ReadTextFile(settings.graphics_probe_path), is64 ? "probe64\n" : "probe32\n");
  }
}

TEST_F(ToolFilesTest, PathIsStoredEvenWhenTheWriteFails) {
  InstallSettings& settings = GetInstallSettings();
  settings.user_data_folder = dir_.Join(L"missing");
  EXPECT_FALSE(WriteArchiveTool());
  EXPECT_EQ(settings.payload_tool_path, dir_.Join(L"missing\\7za.exe"));
  EXPECT_FALSE(WriteGraphicsProbe());
  EXPECT_EQ(settings.graphics_probe_path, dir_.Join(L"missing\\CheckGLVersion.exe"));
}

}  // namespace
}  // namespace app
