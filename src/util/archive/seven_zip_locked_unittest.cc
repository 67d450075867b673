// Extraction over files another program holds open. The note of the locked
// file goes to the installer's log folder (the error note), which other tests
// write too: these run under the same ctest lock as they do.
#include "util/archive/seven_zip_extract.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "util/archive/testdata/two_blocks_at_once.h"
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

// adb_blocks has a block per file; data/big.bin (3 MB, the last block) is
// being written by one thread while another meets the locked files (two
// blocks in flight at once, shown).
std::string ManifestLine(const std::string& manifest, const std::string& path) {
  const size_t at = manifest.find("\t" + path + "\n");
  if (at == std::string::npos) return "";
  const size_t start = manifest.rfind('\n', at) + 1;  // npos + 1: the first line
  return manifest.substr(start, at + 1 + path.size() - start);
}

TEST_F(Extract7zLockedTest, RunningAdbToolsAreSkippedWhileAnotherBlockWrites) {
  const std::string manifest = testing::ReadTextFile(testing::FixturePath(L"adb_blocks.manifest"));
  ScopedHandle adb = testing::StartLockingChild(dir_.Join(L"bin\\vyn_adb.exe"));
  ScopedHandle api = testing::StartLockingChild(dir_.Join(L"bin\\AdbWinApi.dll"));
  ASSERT_TRUE(adb && api);
  testing::WriteTextFile(dir_.Join(L"bin\\other.dll"), "stale");
  Extract7zOptions options;
  options.threads = 4;
  testing::TwoBlocksAtOnce two;
  EXPECT_EQ(Extract7z(testing::FixturePath(L"adb_blocks.7z"), dir_.path(), options), k7zOk);
  EXPECT_TRUE(two.Met()) << "no two blocks in flight at once";
  const std::string tree = testing::TreeManifest(dir_.path());
  EXPECT_EQ(ManifestLine(tree, "data/big.bin"), ManifestLine(manifest, "data/big.bin"));
  EXPECT_EQ(testing::ReadTextFile(dir_.Join(L"bin\\other.dll")), "other\n");
  EXPECT_FALSE(testing::Exists(note_));
  testing::EndChild(adb);
  testing::EndChild(api);
}

// The locked bin/other.dll fails its block on one thread and on several
// alike: 11, one note naming it; big.bin of a later block is written whole
// or not at all, never left half-written.
TEST_F(Extract7zLockedTest, LockedFileInOneBlockEndsAsOnOneThread) {
  const std::string manifest = testing::ReadTextFile(testing::FixturePath(L"adb_blocks.manifest"));
  const std::wstring locked = dir_.Join(L"bin\\other.dll");
  ScopedHandle holder = testing::StartLockingChild(locked);
  ASSERT_TRUE(holder);
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    ::DeleteFileW(note_.c_str());
    ::DeleteFileW(dir_.Join(L"data\\big.bin").c_str());
    Extract7zOptions options;
    options.threads = threads;
    testing::TwoBlocksAtOnce two;
    EXPECT_EQ(Extract7z(testing::FixturePath(L"adb_blocks.7z"), dir_.path(), options),
              k7zOutputError);
    if (threads > 1) {
      EXPECT_TRUE(two.Met()) << "no two blocks in flight at once";
    }
    const std::string note = testing::ReadTextFile(note_);
    EXPECT_NE(note.find("bin\\other.dll"), std::string::npos) << note;
    const size_t first = note.find("file name is:");
    EXPECT_NE(first, std::string::npos) << note;
    EXPECT_EQ(note.find("file name is:", first + 1), std::string::npos) << note;
    const std::string big = ManifestLine(testing::TreeManifest(dir_.path()), "data/big.bin");
    if (!big.empty()) {
      EXPECT_EQ(big, ManifestLine(manifest, "data/big.bin"));
    }
  }
  testing::EndChild(holder);
}

}  // namespace
}  // namespace util
