#include "util/archive/seven_zip_extract.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "util/archive/seven_zip_timing.h"
#include "util/archive/testdata/two_blocks_at_once.h"
#include "util/error_note.h"
#include "util/file_util.h"
#include "util/testdata/test_support.h"

namespace util {
namespace {

using testing::Exists;
using testing::FixturePath;
using testing::ReadTextFile;
using testing::ScopedTempDir;
using testing::TreeManifest;
using testing::TwoBlocksAtOnce;

std::wstring CurrentDirectory() {
  wchar_t path[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, path);
  return path;
}

// Archives made by 7zz with each method and filter the payload may use must
// extract to exactly what 7zz itself extracts (names, bytes, read-only flags,
// empty files and folders, Unicode names), on one thread and with the blocks
// of lzma_nonsolid, lzma2_small_blocks, bcj_blocks and copy (a block per
// file) side by side (two of them in flight at once, shown).
// lzma_dict_256/0 store a dictionary below the decoder's 4096-byte minimum,
// with matches reaching beyond it; lzma2_big's entries of several MB are
// written from the reader's helper thread.
TEST(Extract7zTest, MatchesWhat7ZipExtracts) {
  for (const wchar_t* name :
       {L"lzma_nonsolid", L"lzma2_solid", L"lzma2_small_blocks", L"lzma2_small_dict",
        L"lzma_small_dict", L"lzma_dict_256", L"lzma_dict_0", L"lzma2_big", L"ppmd", L"bcj",
        L"bcj_blocks", L"bcj2", L"copy"}) {
    SCOPED_TRACE(testing::ChildCommand(name));
    const std::string manifest = ReadTextFile(FixturePath(std::wstring(name) + L".manifest"));
    ScopedTempDir dir;
    const std::wstring before = CurrentDirectory();
    int code = -1;
    ASSERT_TRUE(Decode7zArchive(FixturePath(std::wstring(name) + L".7z"), dir.path(), &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(CurrentDirectory(), before);
    EXPECT_EQ(TreeManifest(dir.path()), manifest);
    const std::wstring n = name;
    const bool several_blocks = n == L"lzma_nonsolid" || n == L"lzma2_small_blocks" ||
                                n == L"bcj_blocks" || n == L"copy";
    for (unsigned threads : {1u, 4u}) {
      ScopedTempDir other;
      Extract7zOptions options;
      options.threads = threads;
      TwoBlocksAtOnce two;
      EXPECT_EQ(Extract7z(FixturePath(std::wstring(name) + L".7z"), other.path(), options), 0);
      EXPECT_EQ(TreeManifest(other.path()), manifest) << threads << " threads";
      // One block, or one thread: the one-thread loop, no block thread.
      if (threads > 1 && several_blocks) {
        EXPECT_TRUE(two.Met()) << "no two blocks in flight at once";
      } else {
        EXPECT_EQ(two.taken(), 0) << threads << " threads";
      }
    }
  }
}

// The benchmark's breakdown counts what the block threads wrote through
// their lanes as well as the calling thread: every file and every byte.
TEST(Extract7zTest, TimesCountEveryFileAndByteOnEveryThread) {
  const std::string manifest = ReadTextFile(FixturePath(L"bcj_blocks.manifest"));
  uint64_t files = 0, bytes = 0;
  size_t at = 0;
  while (at < manifest.size()) {
    const size_t end = manifest.find('\n', at);
    const std::string line = manifest.substr(at, end - at);
    at = end == std::string::npos ? manifest.size() : end + 1;
    if (line.rfind("F\t", 0) != 0) continue;
    ++files;
    const size_t size_at = line.find('\t', 2) + 1;
    bytes += std::stoull(line.substr(size_at, line.find('\t', size_at) - size_at));
  }
  ASSERT_GT(files, 2u);
  ScopedTempDir dir;
  SevenZipOutputTimes times;
  Extract7zOptions options;
  options.threads = 4;
  options.times = &times;
  TwoBlocksAtOnce two;
  EXPECT_EQ(Extract7z(FixturePath(L"bcj_blocks.7z"), dir.path(), options), 0);
  EXPECT_TRUE(two.Met()) << "no two blocks in flight at once";
  EXPECT_EQ(TreeManifest(dir.path()), manifest);
  EXPECT_EQ(times.files.load(), files);
  EXPECT_EQ(times.written_bytes.load(), bytes);
  EXPECT_GT(times.open_ns.load(), 0u);
  EXPECT_GT(times.write_ns.load(), 0u);
  EXPECT_GT(times.close_ns.load(), 0u);
}

// Relative names are resolved before the target becomes current.
TEST(Extract7zTest, RelativeTargetAndArchiveResolveOnce) {
  ScopedTempDir dir;
  ASSERT_TRUE(CreateOneDirectory(dir.Join(L"target").c_str()));
  ASSERT_TRUE(::CopyFileW(FixturePath(L"copy.7z").c_str(), dir.Join(L"copy.7z").c_str(), FALSE));
  const std::wstring before = CurrentDirectory();
  ASSERT_TRUE(::SetCurrentDirectoryW(dir.path().c_str()));
  int code = -1;
  const bool ok = Decode7zArchive(L"copy.7z", L"target", &code);
  const std::wstring after = CurrentDirectory();
  ::SetCurrentDirectoryW(before.c_str());
  EXPECT_TRUE(ok);
  EXPECT_EQ(code, k7zOk);
  EXPECT_EQ(after, dir.path());
  EXPECT_EQ(TreeManifest(dir.Join(L"target")), ReadTextFile(FixturePath(L"copy.manifest")));
}

TEST(Extract7zTest, MissingTargetThenMissingArchive) {
  ScopedTempDir dir;
  EXPECT_EQ(Extract7z(dir.Join(L"no-archive.7z"), dir.Join(L"no-folder")), k7zTargetMissing);
  EXPECT_EQ(Extract7z(FixturePath(L"copy.7z"), dir.Join(L"no-folder")), k7zTargetMissing);
  EXPECT_EQ(Extract7z(dir.Join(L"no-archive.7z"), dir.path()), k7zArchiveMissing);
  int code = 0;
  EXPECT_FALSE(Decode7zArchive(dir.Join(L"no-archive.7z"), dir.path(), &code));
  EXPECT_EQ(code, k7zArchiveMissing);
}

// Corrupt, truncated, unsupported and hostile archives end with their code,
// and nothing lands outside the target.
TEST(Extract7zTest, BadArchivesEndWithTheirCode) {
  struct Case {
    const wchar_t* name;
    int code;
  } cases[] = {
      {L"bad_crc.7z", k7zCrcError},
      {L"bad_crc_lzma2.7z", k7zCrcError},  // found while streaming
      {L"corrupt_data.7z", 1},       // the decoder's "data error"
      {L"truncated.7z", 6},          // unexpected end of input
      {L"truncated_start.7z", 17},   // too short to be an archive
      {L"not_archive.7z", 17},
      {L"bzip2.7z", k7zUnsupported},
      {L"aes.7z", k7zUnsupported},
      {L"aes_header.7z", k7zUnsupported},
      {L"absurd_size.7z", 16},       // headers the decoder rejects
      {L"dotdot.7z", k7zUnsafeEntryName},
      {L"absolute_root.7z", k7zUnsafeEntryName},
      {L"absolute_drive.7z", k7zUnsafeEntryName},
      // A stream, a device (also as a folder), a trailing dot.
      {L"stream_name.7z", k7zUnsafeEntryName},
      {L"device_name.7z", k7zUnsafeEntryName},
      {L"device_folder.7z", k7zUnsafeEntryName},
      {L"trailing_dot.7z", k7zUnsafeEntryName},
  };
  for (const Case& c : cases) {
    ScopedTempDir dir;
    const std::wstring target = dir.Join(L"target");
    ASSERT_TRUE(CreateOneDirectory(target.c_str()));
    EXPECT_EQ(Extract7z(FixturePath(c.name), target), c.code) << c.name;
    EXPECT_EQ(TreeManifest(dir.path()).find("evil"), std::string::npos) << c.name;
  }
  EXPECT_FALSE(Exists(L"C:\\evil.txt"));
  EXPECT_FALSE(Exists(L"C:\\Q"));
}

// Runs Extract7z with standard output sent to a file; returns what it printed.
std::string PrintedBy(const std::wstring& archive, const std::wstring& target,
                      const Extract7zOptions& options = {}) {
  ScopedTempDir dir;
  const std::wstring capture = dir.Join(L"stdout.txt");
  fflush(stdout);
  int saved = _dup(_fileno(stdout));
  int file = _wopen(capture.c_str(), _O_CREAT | _O_TRUNC | _O_WRONLY | _O_BINARY, 0600);
  _dup2(file, _fileno(stdout));
  (void)Extract7z(archive, target, options);
  fflush(stdout);
  _dup2(saved, _fileno(stdout));
  _close(file);
  _close(saved);
  return ReadTextFile(capture);
}

TEST(Extract7zTest, PrintsTheMessageOfEachFailure) {
  ScopedTempDir dir;
  struct Case {
    std::wstring archive, target;
    const char* printed;
  } cases[] = {
      {FixturePath(L"copy.7z"), dir.Join(L"none"), "Install path not existed\n"},
      {dir.Join(L"none.7z"), dir.path(), "Source path not existed\n"},
      {FixturePath(L"bad_crc.7z"), dir.path(), "\nERROR: CRC error\nnum 0\n"},
      {FixturePath(L"bzip2.7z"), dir.path(),
       "\nERROR: decoder doesn't support this archive\nnum 0\n"},
      {FixturePath(L"not_archive.7z"), dir.path(), "\nERROR #17\nnum 0\n"},
      {FixturePath(L"dotdot.7z"), dir.path(),
       "\nERROR: archive entry name leaves the target folder\nnum 0\n"},
      {FixturePath(L"device_name.7z"), dir.path(),
       "\nERROR: archive entry name is a stream, a device or not a plain file name\nnum 0\n"},
      {FixturePath(L"copy.7z"), dir.path(), ""},
  };
  // On one thread: bad_crc.7z has two blocks, and with them side by side the
  // second one's file may be whole before the first one's CRC fails, which
  // changes the byte count printed.
  Extract7zOptions one_thread;
  one_thread.threads = 1;
  for (const Case& c : cases) EXPECT_EQ(PrintedBy(c.archive, c.target, one_thread), c.printed);
}

// The second of two blocks is damaged: with the blocks side by side (both
// in flight at once) the run ends as on one thread, with the same code,
// message, byte count and tree (the first block whole, the second one's
// entry cut where the data broke).
TEST(Extract7zTest, DamagedSecondBlockEndsAsOnOneThread) {
  std::string printed[2], tree[2];
  for (unsigned threads : {1u, 4u}) {
    ScopedTempDir dir;
    Extract7zOptions options;
    options.threads = threads;
    TwoBlocksAtOnce two;
    printed[threads > 1] = PrintedBy(FixturePath(L"blocks_damaged.7z"), dir.path(), options);
    tree[threads > 1] = TreeManifest(dir.path());
    if (threads > 1) {
      EXPECT_TRUE(two.Met()) << "no two blocks in flight at once";
    }
  }
  EXPECT_EQ(printed[1], printed[0]);
  EXPECT_EQ(printed[0].rfind("\nERROR #1\nnum ", 0), 0u) << printed[0];
  EXPECT_EQ(tree[1], tree[0]);
  EXPECT_NE(tree[0].find("a1.txt"), std::string::npos) << tree[0];
}

// A cancel set before the run stops it before any entry (what a cancel
// mid-way does, block by block, the native tests show with an output that
// cancels while a block writes).
TEST(Extract7zTest, CancelEndsWithItsCode) {
  for (unsigned threads : {1u, 4u}) {
    ScopedTempDir dir;
    std::atomic<bool> cancel{true};
    Extract7zOptions options;
    options.threads = threads;
    options.cancel = &cancel;
    EXPECT_EQ(PrintedBy(FixturePath(L"bcj_blocks.7z"), dir.path(), options),
              "\nERROR: cancelled\nnum 0\n");
    EXPECT_EQ(TreeManifest(dir.path()), "") << threads;
  }
}

// Big output files get their length reserved before the writes; one whose
// data fails part-way keeps exactly the bytes written, no reserved zeros.
TEST(Extract7zTest, AFailedEntryKeepsOnlyTheBytesWritten) {
  ScopedTempDir dir;
  const std::string printed = PrintedBy(FixturePath(L"corrupt_data.7z"), dir.path());
  const size_t at = printed.find("num ");
  ASSERT_NE(at, std::string::npos) << printed;
  const long long written = std::stoll(printed.substr(at + 4));
  const std::string tree = TreeManifest(dir.path());
  long long on_disk = 0, files = 0;
  for (size_t line = 0; line < tree.size(); line = tree.find('\n', line) + 1) {
    if (tree[line] != 'F') continue;
    // F <crc> <size> ...
    const size_t size_at = tree.find('\t', tree.find('\t', line) + 1) + 1;
    on_disk += std::stoll(tree.substr(size_at));
    ++files;
  }
  EXPECT_GE(files, 1) << tree;
  EXPECT_EQ(on_disk, written) << tree;
}

TEST(Extract7zTest, UnsafeNameRefusesTheWholeArchive) {
  ScopedTempDir dir;
  const std::wstring target = dir.Join(L"a\\b");
  ASSERT_TRUE(CreateDirectoryTree((target + L"\\").c_str()));
  EXPECT_EQ(Extract7z(FixturePath(L"dotdot.7z"), target), k7zUnsafeEntryName);
  EXPECT_EQ(TreeManifest(dir.path()), "D\t0\t0\t-\ta\nD\t0\t0\t-\ta/b\n");
}

// Two blocks whose entries name one file ("aa.bin", then "AA.bin"): with
// the blocks side by side the later entry still waits for the earlier one,
// so the file holds the later entry's bytes, as on one thread, and no
// thread meets the other's open file. Several runs: without the wait the
// outcome depends on which thread comes first.
TEST(Extract7zTest, EntriesNamingOneFileEndAsOnOneThread) {
  constexpr char kLaterCrc[] = "8e25660d";  // "the later entry wins\n"
  const std::string one_thread =
      "F\t" + std::string(kLaterCrc) + "\t21\t-\taa.bin\n";
  for (unsigned threads : {1u, 2u, 2u, 4u, 4u, 4u}) {
    ScopedTempDir dir;
    Extract7zOptions options;
    options.threads = threads;
    EXPECT_EQ(Extract7z(FixturePath(L"same_path_blocks.7z"), dir.path(), options), k7zOk)
        << threads;
    EXPECT_EQ(TreeManifest(dir.path()), one_thread) << threads;
  }
}

TEST(Extract7zTest, NamesBeyondTheOldPathBufferExtract) {
  ScopedTempDir dir;
  EXPECT_EQ(Extract7z(FixturePath(L"long_names.7z"), dir.path()), k7zOk);
  EXPECT_NE(TreeManifest(dir.path()).find(std::string(120, 'f') + ".txt"), std::string::npos);
}

// The same archives decoded from bytes in memory (the installer's own
// resource) give the same trees and codes, on one thread and several; the
// current directory comes back; no bytes is a missing archive.
TEST(Extract7zTest, FromMemoryAsFromTheFile) {
  for (const wchar_t* name : {L"lzma2_solid", L"lzma2_small_blocks", L"bcj_blocks", L"ppmd"}) {
    SCOPED_TRACE(testing::ChildCommand(name));
    const std::string bytes = ReadTextFile(FixturePath(std::wstring(name) + L".7z"));
    const std::string manifest = ReadTextFile(FixturePath(std::wstring(name) + L".manifest"));
    for (unsigned threads : {1u, 4u}) {
      ScopedTempDir dir;
      const std::wstring before = CurrentDirectory();
      Extract7zOptions options;
      options.threads = threads;
      int code = -1;
      EXPECT_TRUE(Decode7zArchive(bytes.data(), bytes.size(), dir.path(), &code, options));
      EXPECT_EQ(code, k7zOk);
      EXPECT_EQ(CurrentDirectory(), before);
      EXPECT_EQ(TreeManifest(dir.path()), manifest) << threads << " threads";
    }
  }
  ScopedTempDir dir;
  const std::string bzip2 = ReadTextFile(FixturePath(L"bzip2.7z"));
  EXPECT_EQ(Extract7z(bzip2.data(), bzip2.size(), dir.path()), k7zUnsupported);
  EXPECT_EQ(Extract7z(bzip2.data(), bzip2.size(), dir.Join(L"no-folder")), k7zTargetMissing);
  int code = 0;
  EXPECT_FALSE(Decode7zArchive(nullptr, 0, dir.path(), &code));
  EXPECT_EQ(code, k7zArchiveMissing);
}

}  // namespace
}  // namespace util
