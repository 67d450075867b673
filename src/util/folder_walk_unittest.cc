#include "util/folder_walk.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "util/file_util.h"
#include "util/testdata/test_support.h"
#include "util/text_convert.h"

namespace util {
namespace {

using testing::Exists;
using testing::ScopedTempDir;

// Builds a tree of files (names ending in "\" are folders) under |root|.
void MakeTree(const std::wstring& root, std::initializer_list<const wchar_t*> entries) {
  for (const wchar_t* e : entries) {
    std::wstring path = root + L"\\" + e;
    (void)CreateDirectoryTree(path.c_str());
    if (path.back() != L'\\') {
      ASSERT_TRUE(testing::WriteTextFile(path, "x"));
    }
  }
}

TEST(FolderWalkTest, DeleteFolderTreeEmptiesOrRemoves) {
  ScopedTempDir dir;
  const std::wstring f = dir.Join(L"tree");
  MakeTree(f, {L"a.txt", L"sub\\b.txt", L"sub\\deeper\\c.txt", L"empty\\"});
  const std::string narrow = WideToAnsi(f);
  EXPECT_TRUE(DeleteFolderTree(narrow.c_str(), false));
  EXPECT_TRUE(Exists(f));
  EXPECT_FALSE(Exists(f + L"\\a.txt"));
  EXPECT_FALSE(Exists(f + L"\\sub"));
  EXPECT_FALSE(Exists(f + L"\\empty"));

  MakeTree(f, {L"a.txt", L"sub\\b.txt"});
  EXPECT_TRUE(DeleteFolderTree(narrow.c_str(), true));
  EXPECT_FALSE(Exists(f));
  EXPECT_FALSE(DeleteFolderTree(narrow.c_str(), true));  // nothing left to remove
}

TEST(FolderWalkTest, LockedFileKeepsItsFoldersAndTheWalkGoesOn) {
  ScopedTempDir dir;
  const std::wstring f = dir.Join(L"tree");
  MakeTree(f, {L"a.txt", L"sub\\locked.txt", L"sub\\other.txt", L"z.txt"});
  ScopedHandle locker = testing::StartLockingChild(f + L"\\sub\\locked.txt");
  ASSERT_TRUE(locker);
  EXPECT_FALSE(DeleteFolderTree(WideToAnsi(f).c_str(), true));
  EXPECT_TRUE(Exists(f + L"\\sub\\locked.txt"));
  EXPECT_FALSE(Exists(f + L"\\sub\\other.txt"));
  EXPECT_FALSE(Exists(f + L"\\a.txt"));
  EXPECT_FALSE(Exists(f + L"\\z.txt"));
  testing::EndChild(locker);
}

TEST(FolderWalkTest, DeleteFolderKeepingDataDisksKeepsSecondDisks) {
  ScopedTempDir dir;
  const std::wstring f = dir.Join(L"Vyn_1");
  MakeTree(f, {L"Vyn_1-disk2.vmdk", L"Vyn_1.vbox", L"prev_state\\disk2.vdi",
               L"prev_state\\x.bin", L"logs\\a.log", L"snap\\disk2.vdi"});
  EXPECT_FALSE(DeleteFolderKeepingDataDisks(WideToAnsi(f).c_str()));
  EXPECT_TRUE(Exists(f));
  EXPECT_TRUE(Exists(f + L"\\Vyn_1-disk2.vmdk"));
  EXPECT_TRUE(Exists(f + L"\\snap\\disk2.vdi"));
  EXPECT_FALSE(Exists(f + L"\\Vyn_1.vbox"));
  EXPECT_FALSE(Exists(f + L"\\prev_state")) << "a prev folder goes whole, disks included";
  EXPECT_FALSE(Exists(f + L"\\logs"));

  const std::wstring g = dir.Join(L"Vyn_2");
  MakeTree(g, {L"a.vbox", L"logs\\a.log"});
  EXPECT_TRUE(DeleteFolderKeepingDataDisks(WideToAnsi(g).c_str()));
  EXPECT_FALSE(Exists(g));
}

TEST(FolderWalkTest, DeleteFolderExceptKeepsMatchingSubfolders) {
  ScopedTempDir dir;
  const std::wstring skin = dir.Join(L"skin");
  MakeTree(skin, {L"bg_7062.png", L"old.png", L"theme_7062\\a.png", L"theme_6000\\b.png",
                  L"theme_6000\\deep\\c.png"});
  EXPECT_TRUE(DeleteFolderExcept(WideToAnsi(skin).c_str(), "7062"));
  EXPECT_TRUE(Exists(skin));
  EXPECT_FALSE(Exists(skin + L"\\bg_7062.png")) << "plain files all go";
  EXPECT_FALSE(Exists(skin + L"\\old.png"));
  EXPECT_TRUE(Exists(skin + L"\\theme_7062\\a.png"));
  EXPECT_FALSE(Exists(skin + L"\\theme_6000"));
}

TEST(FolderWalkTest, IsListableFolder) {
  ScopedTempDir dir;
  MakeTree(dir.path(), {L"file.txt", L"empty\\"});
  EXPECT_TRUE(IsListableFolder(WideToAnsi(dir.path()).c_str()));
  EXPECT_TRUE(IsListableFolder(WideToAnsi(dir.Join(L"empty")).c_str()));
  EXPECT_FALSE(IsListableFolder(WideToAnsi(dir.Join(L"file.txt")).c_str()));
  EXPECT_FALSE(IsListableFolder(WideToAnsi(dir.Join(L"none")).c_str()));
  EXPECT_FALSE(IsListableFolder(nullptr));
}

}  // namespace
}  // namespace util
