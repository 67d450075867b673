#include "util/folder_walk.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "util/file_util.h"
#include "util/testdata/link_entries.h"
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

TEST(FolderWalkTest, ReparsePointsAreNeverWalkedInto) {
  constexpr unsigned long kDir = kEntryAttributeDirectory, kLink = kEntryAttributeReparsePoint;
  constexpr unsigned long kReadOnly = 0x1, kArchive = 0x20;
  struct Case {
    unsigned long attributes;
    bool listable;
    WalkEntryKind kind;
  } cases[] = {
      {kArchive, false, WalkEntryKind::kFile},
      {kDir, true, WalkEntryKind::kFolder},
      {kArchive, true, WalkEntryKind::kFolder},  // the folder probe decides for plain entries
      {kDir | kLink, true, WalkEntryKind::kFolderLink},  // junction or folder symbolic link
      {kDir | kLink, false, WalkEntryKind::kFolderLink},  // dangling: still only a link
      {kDir | kLink | kReadOnly, true, WalkEntryKind::kFolderLink},
      {kLink | kArchive, false, WalkEntryKind::kFileLink},
      {kLink, true, WalkEntryKind::kFileLink},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassifyWalkEntry(c.attributes, c.listable), c.kind)
        << std::hex << c.attributes << " listable=" << c.listable;
}

// Every walker, over a tree holding two folders that count as links (their
// names begin with "link"): what lies behind a link is never deleted, and the
// rest of the walk goes on. A real link would be removed itself; these are
// real, non-empty folders, so their removal fails and they stay.
TEST(FolderWalkTest, WalkersDoNotDeleteThroughLinks) {
  ScopedTempDir dir;
  testing::ScopedLinkNames links;
  struct Case {
    const char* name;
    bool (*walk)(const char* path);
  } cases[] = {
      {"DeleteFolderTree", [](const char* p) { return DeleteFolderTree(p, true); }},
      {"DeleteFolderKeepingDataDisks", [](const char* p) { return DeleteFolderKeepingDataDisks(p); }},
      {"DeleteFolderExcept", [](const char* p) { return DeleteFolderExcept(p, "7062"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring f = dir.Join(util::AnsiToWide(c.name));
    MakeTree(f, {L"a.txt", L"sub\\b.txt", L"linked_data\\x.txt", L"link_prev\\save.txt",
                 L"sub\\link_deep\\photo.jpg", L"link_file.txt"});
    (void)c.walk(WideToAnsi(f).c_str());
    EXPECT_TRUE(Exists(f + L"\\linked_data\\x.txt"));
    EXPECT_TRUE(Exists(f + L"\\link_prev\\save.txt"));
    EXPECT_TRUE(Exists(f + L"\\sub\\link_deep\\photo.jpg"));
    EXPECT_FALSE(Exists(f + L"\\a.txt"));
    EXPECT_FALSE(Exists(f + L"\\sub\\b.txt"));
    EXPECT_FALSE(Exists(f + L"\\link_file.txt")) << "a file link goes: the link itself";
  }
}

// With a real junction or folder symbolic link where the system can make one
// (Windows; Wine 8 cannot, and the test says so).
TEST(FolderWalkTest, RealFolderLinkIsRemovedAndItsTargetKept) {
  ScopedTempDir dir;
  const std::wstring target = dir.Join(L"elsewhere");
  MakeTree(target, {L"precious.txt"});
  const std::wstring tree = dir.Join(L"old install");
  MakeTree(tree, {L"bin\\player.exe"});
  if (!testing::MakeFolderLink(tree + L"\\bin\\linked", target))
    GTEST_SKIP() << "no junctions or symbolic links on this system";

  const std::wstring copy = dir.Join(L"copy");
  EXPECT_NE(CopyFolderTree(tree.c_str(), copy.c_str(), true), 0);
  EXPECT_TRUE(Exists(copy + L"\\bin\\player.exe"));
  EXPECT_FALSE(Exists(copy + L"\\bin\\linked"));

  EXPECT_TRUE(DeleteFolderTree(WideToAnsi(tree).c_str(), true));
  EXPECT_FALSE(Exists(tree));
  EXPECT_EQ(testing::ReadTextFile(target + L"\\precious.txt"), "x");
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
