#include "util/folder_walk.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <utility>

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
    EXPECT_TRUE(DeleteFolderTree(f, false));
  EXPECT_TRUE(Exists(f));
  EXPECT_FALSE(Exists(f + L"\\a.txt"));
  EXPECT_FALSE(Exists(f + L"\\sub"));
  EXPECT_FALSE(Exists(f + L"\\empty"));

  MakeTree(f, {L"a.txt", L"sub\\b.txt"});
  EXPECT_TRUE(DeleteFolderTree(f, true));
  EXPECT_FALSE(Exists(f));
  EXPECT_FALSE(DeleteFolderTree(f, true));  // nothing left to remove
}

TEST(FolderWalkTest, LockedFileKeepsItsFoldersAndTheWalkGoesOn) {
  ScopedTempDir dir;
  const std::wstring f = dir.Join(L"tree");
  MakeTree(f, {L"a.txt", L"sub\\locked.txt", L"sub\\other.txt", L"z.txt"});
  ScopedHandle locker = testing::StartLockingChild(f + L"\\sub\\locked.txt");
  ASSERT_TRUE(locker);
  EXPECT_FALSE(DeleteFolderTree(f, true));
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
  EXPECT_FALSE(DeleteFolderKeepingDataDisks(f));
  EXPECT_TRUE(Exists(f));
  EXPECT_TRUE(Exists(f + L"\\Vyn_1-disk2.vmdk"));
  EXPECT_TRUE(Exists(f + L"\\snap\\disk2.vdi"));
  EXPECT_FALSE(Exists(f + L"\\Vyn_1.vbox"));
  EXPECT_FALSE(Exists(f + L"\\prev_state")) << "a prev folder goes whole, disks included";
  EXPECT_FALSE(Exists(f + L"\\logs"));

  const std::wstring g = dir.Join(L"Vyn_2");
  MakeTree(g, {L"a.vbox", L"logs\\a.log"});
  EXPECT_TRUE(DeleteFolderKeepingDataDisks(g));
  EXPECT_FALSE(Exists(g));
}

TEST(FolderWalkTest, DeleteFolderExceptKeepsMatchingSubfolders) {
  ScopedTempDir dir;
  const std::wstring skin = dir.Join(L"skin");
  MakeTree(skin, {L"bg_7062.png", L"old.png", L"theme_7062\\a.png", L"theme_6000\\b.png",
                  L"theme_6000\\deep\\c.png"});
  EXPECT_TRUE(DeleteFolderExcept(skin, L"7062"));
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
    bool (*walk)(const std::wstring& path);
  } cases[] = {
      {"DeleteFolderTree", [](const std::wstring& p) { return DeleteFolderTree(p, true); }},
      {"DeleteFolderKeepingDataDisks",
       [](const std::wstring& p) { return DeleteFolderKeepingDataDisks(p); }},
      {"DeleteFolderExcept", [](const std::wstring& p) { return DeleteFolderExcept(p, L"7062"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring f = dir.Join(util::AnsiToWide(c.name));
    MakeTree(f, {L"a.txt", L"sub\\b.txt", L"linked_data\\x.txt", L"link_prev\\save.txt",
                 L"sub\\link_deep\\photo.jpg", L"link_file.txt"});
    (void)c.walk(f);
    EXPECT_TRUE(Exists(f + L"\\linked_data\\x.txt"));
    EXPECT_TRUE(Exists(f + L"\\link_prev\\save.txt"));
    EXPECT_TRUE(Exists(f + L"\\sub\\link_deep\\photo.jpg"));
    EXPECT_FALSE(Exists(f + L"\\a.txt"));
    EXPECT_FALSE(Exists(f + L"\\sub\\b.txt"));
    EXPECT_FALSE(Exists(f + L"\\link_file.txt")) << "a file link goes: the link itself";
  }
}

bool UnderWine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// With real links: a junction (Windows) or a Unix symbolic link (Wine, which
// lists a folder one as a directory reparse point but follows it when it is
// opened, and lists a file one as a plain file) inside the tree, pointing
// outside. Whatever the walker does to the link, the target survives. On
// Windows the link itself goes and with it the tree; under Wine no handle to
// the link itself can be had, so the link stays and so does its folder.
TEST(FolderWalkTest, RealFolderLinkIsRemovedAndItsTargetKept) {
  ScopedTempDir dir;
  const std::wstring target = dir.Join(L"elsewhere");
  MakeTree(target, {L"precious.txt", L"deep\\photo.jpg"});
  const std::wstring tree = dir.Join(L"old install");
  MakeTree(tree, {L"bin\\player.exe"});
  ASSERT_TRUE(testing::MakeFolderLink(tree + L"\\bin\\linked", target))
      << "no junction or Unix link could be made";

  const std::wstring copy = dir.Join(L"copy");
  EXPECT_NE(CopyFolderTree(tree.c_str(), copy.c_str(), true), 0);
  EXPECT_TRUE(Exists(copy + L"\\bin\\player.exe"));
  EXPECT_FALSE(Exists(copy + L"\\bin\\linked"));

  // Named directly, the link is no folder to walk: its attributes say so
  // even where opening it follows it (Wine).
  (void)DeleteFolderTree(tree + L"\\bin\\linked", true);
  (void)DeleteFolderKeepingDataDisks(tree + L"\\bin\\linked");
  EXPECT_EQ(testing::ReadTextFile(target + L"\\precious.txt"), "x");
  EXPECT_TRUE(Exists(target + L"\\deep\\photo.jpg"));

  const bool removed = DeleteFolderTree(tree, true);
  EXPECT_EQ(testing::ReadTextFile(target + L"\\precious.txt"), "x");
  EXPECT_TRUE(Exists(target + L"\\deep\\photo.jpg"));
  EXPECT_FALSE(Exists(tree + L"\\bin\\player.exe"));
  if (UnderWine()) {
    EXPECT_FALSE(removed);
    EXPECT_TRUE(Exists(tree + L"\\bin\\linked")) << "only the link itself may be removed";
  } else {
    EXPECT_TRUE(removed);
    EXPECT_FALSE(Exists(tree));
  }
}

// Every walker over a tree whose entries link out of it, to a folder and to
// files (one in a "prev" folder): nothing outside the tree is deleted, and
// the rest of the tree goes.
TEST(FolderWalkTest, WalkersNeverDeleteThroughRealLinks) {
  ScopedTempDir dir;
  const std::wstring outside = dir.Join(L"outside");
  MakeTree(outside, {L"folder\\a.txt", L"file.txt", L"prev.txt"});
  struct Case {
    const char* name;
    void (*walk)(const std::wstring& path);
  } cases[] = {
      {"DeleteFolderTree", [](const std::wstring& p) { (void)DeleteFolderTree(p, false); }},
      {"DeleteFolderKeepingDataDisks",
       [](const std::wstring& p) { (void)DeleteFolderKeepingDataDisks(p); }},
      {"DeleteFolderExcept", [](const std::wstring& p) { (void)DeleteFolderExcept(p, L"7062"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring f = dir.Join(util::AnsiToWide(c.name));
    MakeTree(f, {L"a.txt", L"sub\\b.txt", L"sub\\prev\\c.txt"});
    ASSERT_TRUE(testing::MakeFolderLink(f + L"\\sub\\data", outside + L"\\folder"));
    ASSERT_TRUE(testing::MakeFileLink(f + L"\\sub\\file.txt", outside + L"\\file.txt"));
    ASSERT_TRUE(testing::MakeFileLink(f + L"\\sub\\prev\\p.txt", outside + L"\\prev.txt"));
    c.walk(f);
    EXPECT_TRUE(Exists(outside + L"\\folder\\a.txt"));
    EXPECT_FALSE(Exists(f + L"\\a.txt"));
    EXPECT_FALSE(Exists(f + L"\\sub\\b.txt"));
    // A file link: its target stays whole. The link itself goes where a
    // handle to it can be had (Windows); under Wine opening it follows it,
    // so the handle is the target's and the walker leaves the link alone,
    // still leading to its target. (Deleting through that handle would
    // delete the target: these checks fail then.)
    for (const auto& [link, target] : {std::pair(L"\\sub\\file.txt", L"\\file.txt"),
                                       std::pair(L"\\sub\\prev\\p.txt", L"\\prev.txt")}) {
      SCOPED_TRACE(util::WideToUtf8(link));
      EXPECT_EQ(testing::ReadTextFile(outside + target), "x") << "the link's target was deleted";
      if (UnderWine()) {
        EXPECT_EQ(testing::ReadTextFile(f + link), "x") << "the link was not left alone";
      } else {
        EXPECT_FALSE(Exists(f + link)) << "the link itself stayed";
      }
    }
  }
}

// Names outside the ANSI code page (Polish, Cyrillic, CJK, a full-width
// letter whose best-fit form is a plain one) are walked and deleted by their
// own names: the decoy "ｂin" next to "bin" goes, "bin" stays.
TEST(FolderWalkTest, NamesOutsideTheCodePage) {
  ScopedTempDir dir;
  const std::wstring f = dir.Join(L"\x141ukasz \x41f\x440\x438\x432\x435\x442");
  MakeTree(f, {L"\x434\x430\x43d\x43d\x44b\x435\\\x7ed3\x679c.txt", L"\xff42in\\decoy.txt",
               L"\x15b\x107.txt"});
  MakeTree(dir.path(), {L"bin\\keep.txt"});
  ASSERT_TRUE(Exists(f + L"\\\x15b\x107.txt"));
  EXPECT_TRUE(DeleteFolderTree(f, true));
  EXPECT_FALSE(Exists(f));
  EXPECT_TRUE(Exists(dir.Join(L"bin\\keep.txt")));
}

TEST(FolderWalkTest, IsListableFolder) {
  ScopedTempDir dir;
  MakeTree(dir.path(), {L"file.txt", L"empty\\"});
  EXPECT_TRUE(IsListableFolder(dir.path()));
  EXPECT_TRUE(IsListableFolder(dir.Join(L"empty")));
  EXPECT_FALSE(IsListableFolder(dir.Join(L"file.txt")));
  EXPECT_FALSE(IsListableFolder(dir.Join(L"none")));
  EXPECT_FALSE(IsListableFolder(std::wstring()));
}

}  // namespace
}  // namespace util
