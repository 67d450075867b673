// Extraction over files another program holds open. The note of the locked
// file goes to the installer's log folder (the error note), which other tests
// write too: these run under the same ctest lock as they do.
#include "util/archive/seven_zip_extract.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "util/error_note.h"
#include "util/file_util.h"
#include "util/testdata/test_support.h"

namespace util {
namespace {

class Extract7zLockedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    note_ = ErrorNotePath();
    (void)CreateDirectoryTree(note_.c_str());
    ::DeleteFileW(note_.c_str());
    ASSERT_EQ(Extract7z(testing::FixturePath(L"adb.7z"), dir_.path()), k7zOk);
  }
  void TearDown() override { ::DeleteFileW(note_.c_str()); }
  std::wstring note_;
  testing::ScopedTempDir dir_;
};

TEST_F(Extract7zLockedTest, RunningAdbToolsAreSkipped) {
  ScopedHandle adb = testing::StartLockingChild(dir_.Join(L"bin\\vyn_adb.exe"));
  ScopedHandle api = testing::StartLockingChild(dir_.Join(L"bin\\AdbWinApi.dll"));
  ASSERT_TRUE(adb && api);
  testing::WriteTextFile(dir_.Join(L"bin\\other.dll"), "stale");
  EXPECT_EQ(Extract7z(testing::FixturePath(L"adb.7z"), dir_.path()), k7zOk);
  EXPECT_EQ(testing::ReadTextFile(dir_.Join(L"bin\\other.dll")), "other\n");
  EXPECT_FALSE(testing::Exists(note_));
  testing::EndChild(adb);
  testing::EndChild(api);
}

TEST_F(Extract7zLockedTest, OtherLockedFileEndsWith11AndANote) {
  const std::wstring locked = dir_.Join(L"bin\\other.dll");
  ScopedHandle holder = testing::StartLockingChild(locked);
  ASSERT_TRUE(holder);
  EXPECT_EQ(Extract7z(testing::FixturePath(L"adb.7z"), dir_.path()), k7zOutputError);
  std::string note = testing::ReadTextFile(note_);
  EXPECT_NE(note.find("file name is:"), std::string::npos) << note;
  EXPECT_NE(note.find("bin\\other.dll"), std::string::npos) << note;
  testing::EndChild(holder);
}

}  // namespace
}  // namespace util
