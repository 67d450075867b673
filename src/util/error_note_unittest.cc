#include "util/error_note.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "util/file_util.h"
#include "util/folder_walk.h"
#include "util/text_convert.h"
#include "util/testdata/test_support.h"

namespace util {
namespace {

TEST(ErrorNoteTest, AppendsWithoutLineBreaksAndSkipsMissingFolder) {
  const std::wstring note = ErrorNotePath();
  ASSERT_NE(note.find(L"\\Vyn\\BigVynInstallPack\\err.txt"), std::wstring::npos);
  const std::wstring folder = note.substr(0, note.find_last_of(L'\\'));
  // The folder is the installer's log folder: earlier tests may have left
  // their log files in it.
  static_cast<void>(DeleteFolderTree(folder, true));
  AppendErrorNote(L"C:\\x\\a.dll");  // no folder: skipped, nothing created
  EXPECT_FALSE(testing::Exists(folder));

  ASSERT_TRUE(CreateDirectoryTree((folder + L"\\").c_str()));
  AppendErrorNote(L"C:\\x\\a.dll");
  AppendErrorNote(L"C:\\x\\b.dll");
  EXPECT_EQ(testing::ReadTextFile(note), "file name is:C:\\x\\a.dllfile name is:C:\\x\\b.dll");
  ::DeleteFileW(note.c_str());
}

}  // namespace
}  // namespace util
