// The archive readers over a target that holds links leading out of it (a
// junction on Windows, a Unix symbolic link under Wine): on an upgrade the
// target is the install folder, which any user may change while the
// installer writes into it elevated. Nothing outside may be written,
// truncated or removed; the run fails at that entry instead, with its note.
// The 7z reader writes the error note: these run under its ctest lock.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "util/archive/seven_zip_extract.h"
#include "util/archive/seven_zip_folder_output.h"
#include "util/archive/zip_extract.h"
#include "util/error_note.h"
#include "util/file_util.h"
#include "util/testdata/link_entries.h"
#include "util/testdata/test_support.h"

namespace util {
namespace {

using testing::Exists;
using testing::FixturePath;
using testing::ReadTextFile;
using testing::ScopedTempDir;
using testing::TreeManifest;
using testing::WriteTextFile;

class OutputLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    note_ = ErrorNotePath();
    (void)CreateDirectoryTree(note_.c_str());
    ::DeleteFileW(note_.c_str());
    outside_ = dir_.Join(L"outside");
    target_ = dir_.Join(L"install");
    ASSERT_TRUE(CreateOneDirectory(outside_.c_str()));
    ASSERT_TRUE(CreateOneDirectory(target_.c_str()));
    ASSERT_TRUE(WriteTextFile(outside_ + L"\\other.dll", "precious"));
    ASSERT_TRUE(WriteTextFile(outside_ + L"\\readme.txt", "precious"));
  }
  void TearDown() override { ::DeleteFileW(note_.c_str()); }

  std::string Outside() const { return TreeManifest(outside_); }

  std::wstring note_, outside_, target_;
  ScopedTempDir dir_;
};

// adb.7z holds bin\vyn_adb.exe, bin\AdbWinApi.dll and bin\other.dll; the
// target's "bin" leads outside. On one thread and on several, the run ends
// with 11 and a note of its own, and the outside folder is as it was: no
// file written into it, none replaced. (The ADB files, skipped in silence
// when they cannot be opened, are not skipped through a link.)
TEST_F(OutputLinkTest, SevenZipRefusesAFolderLinkInsideTheTarget) {
  ASSERT_TRUE(testing::MakeFolderLink(target_ + L"\\bin", outside_));
  const std::string before = Outside();
  for (unsigned threads : {1u, 4u}) {
    Extract7zOptions options;
    options.threads = threads;
    EXPECT_EQ(Extract7z(FixturePath(L"adb.7z"), target_, options), k7zOutputError) << threads;
    EXPECT_EQ(Outside(), before) << threads;
  }
  const std::string note = ReadTextFile(note_);
  EXPECT_NE(note.find("install\\bin"), std::string::npos) << note;
  EXPECT_NE(note.find("leads through a link"), std::string::npos) << note;
}

// A file of the payload's name that is a link to a file outside: not
// opened for writing through, not truncated.
TEST_F(OutputLinkTest, SevenZipRefusesAFileLinkInsideTheTarget) {
  ASSERT_TRUE(CreateOneDirectory((target_ + L"\\bin").c_str()));
  ASSERT_TRUE(testing::MakeFileLink(target_ + L"\\bin\\other.dll", outside_ + L"\\other.dll"));
  EXPECT_EQ(Extract7z(FixturePath(L"adb.7z"), target_), k7zOutputError);
  EXPECT_EQ(ReadTextFile(outside_ + L"\\other.dll"), "precious");
  EXPECT_NE(ReadTextFile(note_).find("bin\\other.dll"), std::string::npos);
}

// The zip reader makes missing folders itself: a link where one of them
// stands ("docs") fails the entry; nothing lands outside.
TEST_F(OutputLinkTest, ZipRefusesFolderAndFileLinksInsideTheTarget) {
  ASSERT_TRUE(testing::MakeFolderLink(target_ + L"\\docs", outside_));
  const std::string before = Outside();
  EXPECT_FALSE(UnzipToFolder(FixturePath(L"good.zip"), target_));
  EXPECT_EQ(Outside(), before);

  ScopedTempDir other;
  ASSERT_TRUE(testing::MakeFileLink(other.Join(L"data.bin"), outside_ + L"\\readme.txt"));
  EXPECT_FALSE(UnzipToFolder(FixturePath(L"good.zip"), other.path()));
  EXPECT_EQ(Outside(), before);
}

// The same archives into a plain target still extract (the checks refuse
// only what leads elsewhere), also over an earlier installation.
TEST_F(OutputLinkTest, PlainTargetsStillExtract) {
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(Extract7z(FixturePath(L"adb_blocks.7z"), target_), k7zOk);
    EXPECT_EQ(TreeManifest(target_), ReadTextFile(FixturePath(L"adb_blocks.manifest")));
  }
  EXPECT_FALSE(Exists(note_));
}

bool UnderWine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// A file cut short by a stop is removed through its own handle, never by its
// path: whatever has that path by then stays. On Windows the entry's folder
// is held while the file is open, so it cannot even be renamed away for
// another file to take the entry's place; Wine does not refuse that rename,
// which lets the test make the swap a removal by path would fall for.
TEST_F(OutputLinkTest, DiscardRemovesTheEntryItselfOnly) {
  SevenZipFolderOutput output(target_);
  ASSERT_EQ(output.CreateFolder(L"bin"), SevenZipOutput::Open::kOpened);
  ASSERT_EQ(output.OpenFile(L"bin/part.bin", 4), SevenZipOutput::Open::kOpened);
  ASSERT_TRUE(output.Write(reinterpret_cast<const Byte*>("half"), 4));
  const bool moved = ::MoveFileW((target_ + L"\\bin").c_str(), (target_ + L"\\moved").c_str());
  if (moved) {
    // The swap: a file of the user's now has the entry's path.
    ASSERT_TRUE(CreateOneDirectory((target_ + L"\\bin").c_str()));
    ASSERT_TRUE(WriteTextFile(target_ + L"\\bin\\part.bin", "precious"));
  }
  output.DiscardFile();
  EXPECT_EQ(output.written(), 0);
  if (moved) {
    EXPECT_EQ(ReadTextFile(target_ + L"\\bin\\part.bin"), "precious");
  } else {
    EXPECT_FALSE(Exists(target_ + L"\\bin\\part.bin"));
  }
  if (!UnderWine()) {
    EXPECT_FALSE(moved) << "the folder of an open entry was renamed";
  }
}

}  // namespace
}  // namespace util
