#include "util/archive/zip_extract.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <zlib.h>

#include <cstdio>
#include <string_view>

#include "util/file_util.h"
#include "util/testdata/test_support.h"

namespace util {
namespace {

using testing::Exists;
using testing::FixturePath;
using testing::ReadTextFile;
using testing::ScopedTempDir;
using testing::TreeManifest;

std::string Crc32Hex(std::string_view bytes) {
  char hex[9];
  snprintf(hex, sizeof(hex), "%08lx",
           crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
  return hex;
}

ULONGLONG WriteTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
}

ULONGLONG FileTimeOfUnix(ULONGLONG seconds) { return (seconds + 11644473600ULL) * 10000000ULL; }

TEST(UnzipToFolderTest, StoredDeflatedFoldersTimesAndReadOnlyTargets) {
  ScopedTempDir dir;
  // An existing read-only file of an entry's name is replaced.
  const std::wstring ro = dir.Join(L"ro.txt");
  testing::WriteTextFile(ro, "old");
  ::SetFileAttributesW(ro.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);

  wchar_t before[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, before);
  ASSERT_TRUE(UnzipToFolder(FixturePath(L"good.zip"), dir.path()));
  wchar_t after[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, after);
  EXPECT_STREQ(after, before);

  EXPECT_EQ(ReadTextFile(ro), "new content\n");
  // Normal attributes (Wine reports every plain file as "archive").
  EXPECT_EQ(::GetFileAttributesW(ro.c_str()) & ~DWORD(FILE_ATTRIBUTE_ARCHIVE), 0u);
  std::string readme;
  for (int i = 0; i < 1000; ++i) readme += "readme ";
  EXPECT_EQ(ReadTextFile(dir.Join(L"docs\\readme.txt")), readme);
  std::string data;
  for (int i = 0; i < 100; ++i)
    for (int b = 0; b < 256; ++b) data += char(b);
  EXPECT_EQ(ReadTextFile(dir.Join(L"data.bin")), data);
  EXPECT_EQ(ReadTextFile(dir.Join(L"nested\\deep\\file.txt")), "nested\n");
  EXPECT_EQ(ReadTextFile(dir.Join(L"\u00dcn\u00efc\u00f8d\u00e9.txt")),
            "\xc3\xbcn\xc3\xaf" "c\xc3\xb8" "d\xc3\xa9\n");  // UTF-8-flagged name
  EXPECT_EQ(ReadTextFile(dir.Join(L"big.txt")).size(), 100000u);

  // The "UT" field's time, exactly; else the DOS time (local, 2 s steps).
  EXPECT_EQ(WriteTime(dir.Join(L"docs\\readme.txt")), FileTimeOfUnix(1577934245));
  SYSTEMTIME local = {2021, 5, 0, 6, 7, 8, 10, 0};
  FILETIME lft, ft;
  ASSERT_TRUE(::SystemTimeToFileTime(&local, &lft) && ::LocalFileTimeToFileTime(&lft, &ft));
  EXPECT_EQ(WriteTime(dir.Join(L"data.bin")), ULONGLONG(ft.dwHighDateTime) << 32 | ft.dwLowDateTime);
}

// A relative target (and zip) name the folders they name when the call is
// made, not folders inside the target once it has become current.
TEST(UnzipToFolderTest, RelativeTargetAndZipResolveOnce) {
  ScopedTempDir dir;
  ASSERT_TRUE(CreateOneDirectory(dir.Join(L"target").c_str()));
  ASSERT_TRUE(::CopyFileW(FixturePath(L"good.zip").c_str(), dir.Join(L"good.zip").c_str(), FALSE));
  wchar_t before[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, before);
  ASSERT_TRUE(::SetCurrentDirectoryW(dir.path().c_str()));
  const bool ok = UnzipToFolder(L"good.zip", L"target");
  wchar_t after[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, after);
  ::SetCurrentDirectoryW(before);
  EXPECT_TRUE(ok);
  EXPECT_STREQ(after, dir.path().c_str());
  EXPECT_EQ(ReadTextFile(dir.Join(L"target\\nested\\deep\\file.txt")), "nested\n");
  EXPECT_FALSE(Exists(dir.Join(L"target\\target")));
}

TEST(UnzipToFolderTest, EmptyZipIsSuccess) {
  ScopedTempDir dir;
  EXPECT_TRUE(UnzipToFolder(FixturePath(L"empty.zip"), dir.path()));
}

TEST(UnzipToFolderTest, UnreachableTargetOrZipFails) {
  ScopedTempDir dir;
  EXPECT_FALSE(UnzipToFolder(FixturePath(L"good.zip"), dir.Join(L"none")));
  EXPECT_FALSE(UnzipToFolder(dir.Join(L"none.zip"), dir.path()));
  EXPECT_FALSE(UnzipToFolder(FixturePath(L"truncated.zip"), dir.path()));
}

// Hostile and unsupported entries fail the extraction at that entry: what
// came before stays, nothing after is written, nothing lands outside.
TEST(UnzipToFolderTest, BadEntriesStopTheExtraction) {
  struct Case {
    const wchar_t* zip;
    bool first_written;
  } cases[] = {
      {L"dotdot.zip", true},     {L"dotdot_inner.zip", true}, {L"absolute.zip", true},
      {L"drive.zip", true},      {L"backslash.zip", true},    {L"bzip2.zip", false},
      {L"encrypted.zip", false}, {L"bad_crc.zip", false},     {L"lying_size.zip", false},
      {L"long_name.zip", true},  {L"stream.zip", true},      {L"device.zip", true},
      {L"device_folder.zip", true}, {L"trailing_dot.zip", true},
  };
  for (const Case& c : cases) {
    ScopedTempDir dir;
    const std::wstring target = dir.Join(L"target");
    ASSERT_TRUE(CreateOneDirectory(target.c_str()));
    EXPECT_FALSE(UnzipToFolder(FixturePath(c.zip), target)) << c.zip;
    // Exactly "first.txt", or nothing at all: not even a partial file of the
    // entry that failed.
    EXPECT_EQ(TreeManifest(target),
              c.first_written ? "F\t" + Crc32Hex("first\n") + "\t6\t-\tfirst.txt\n" : "")
        << c.zip;
    EXPECT_FALSE(Exists(dir.Join(L"evil.txt"))) << c.zip;
  }
  EXPECT_FALSE(Exists(L"C:\\evil.txt"));
}

}  // namespace
}  // namespace util
