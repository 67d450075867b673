/*
 * Exercises the file and folder helpers against a real temporary folder and checks the results on
 * disk, not only the return values. A file in use is produced by copying the test child executable
 * and running it, so the loader keeps its image mapped. Files moved aside for a restart are then
 * confirmed through the system's pending rename list in the registry. Each test works inside its
 * own ScopedTempDir. The resource tests expect resources named UTILTEST and UTILPACKED in the test
 * executable.
 */
#include "util/file_util.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "util/resource_file.h"
#include "util/scoped_handle.h"
#include "util/testdata/link_entries.h"
#include "util/testdata/test_support.h"

namespace util {
namespace {

using testing::Exists;
using testing::ReadTextFile;
using testing::ScopedTempDir;
using testing::WriteTextFile;

// Exists cannot tell a folder from a file; the INVALID_FILE_ATTRIBUTES check comes first because
// that value has every bit set, the directory bit included.
bool IsDir(const std::wstring& path) {
  DWORD a = ::GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// A running copy of the test child: its image is mapped, so Windows (and
// Wine) refuse to delete the file but let it be renamed.
struct RunningImage {
  // The copy runs with a 30000 ms sleep so it outlives the delete and overwrite attempts; tests
  // check the process handle before relying on it.
  explicit RunningImage(const std::wstring& path) : path(path) {
    ::CopyFileW(testing::SiblingPath(L"vyn_test_child.exe").c_str(), path.c_str(), FALSE);
    process = testing::StartProgram(L"\"" + path + L"\" sleep 30000");
    ::Sleep(300);  // let the loader map the image
  }
  ~RunningImage() { testing::EndChild(process); }
  std::wstring path;
  ScopedHandle process;
};

// Reads the list that MoveFileEx fills for MOVEFILE_DELAY_UNTIL_REBOOT and returns it as one
// string with each NUL turned into '|', so a plain find can look for a name; empty when the key or
// value cannot be read.
std::wstring PendingRenames() {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                      0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return {};
  ScopedRegKey owner(key);
  DWORD bytes = 0;
  if (::RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, nullptr,
                         &bytes) != ERROR_SUCCESS)
    return {};
  // The first query only asked for the size in bytes; one extra character leaves room for a
  // terminator.
  std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
  ::RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr,
                     reinterpret_cast<BYTE*>(value.data()), &bytes);
  for (wchar_t& c : value)
    if (c == L'\0') c = L'|';
  return value;
}

TEST(CreateDirectoryTreeTest, CreatesUpToTheLastSeparator) {
  ScopedTempDir dir;
  // Only a is made: the text after the last separator is never created.
  EXPECT_TRUE(CreateDirectoryTree(dir.Join(L"a\\b").c_str()));
  EXPECT_TRUE(IsDir(dir.Join(L"a")));
  EXPECT_FALSE(Exists(dir.Join(L"a\\b")));

  EXPECT_TRUE(CreateDirectoryTree(dir.Join(L"c\\d\\").c_str()));
  EXPECT_TRUE(IsDir(dir.Join(L"c\\d")));

  EXPECT_TRUE(CreateDirectoryTree(L"C:\\"));
  EXPECT_FALSE(CreateDirectoryTree(nullptr));
  EXPECT_FALSE(CreateDirectoryTree(L""));
  EXPECT_FALSE(CreateDirectoryTree(L"nofolder"));  // nothing tried

  // The folder path plus "long\" is padded with x to 261 characters, one over the 260 limit, so
  // nothing is tried and not even the long folder appears.
  std::wstring long_path = dir.Join(L"long\\");
  long_path += std::wstring(261 - long_path.size(), L'x');
  ASSERT_EQ(long_path.size(), 261u);
  EXPECT_FALSE(CreateDirectoryTree(long_path.c_str()));
  EXPECT_FALSE(Exists(dir.Join(L"long")));
}

TEST(CreateOneDirectoryTest, ExistingCountsAsCreated) {
  ScopedTempDir dir;
  EXPECT_TRUE(CreateOneDirectory(dir.Join(L"x").c_str()));
  EXPECT_TRUE(CreateOneDirectory(dir.Join(L"x").c_str()));
  // CreateDirectoryW makes no missing parents, so a missing parent means failure.
  EXPECT_FALSE(CreateOneDirectory(dir.Join(L"missing\\x").c_str()));
  EXPECT_FALSE(CreateOneDirectory(L""));
}

TEST(ForceDeleteFileTest, NothingToDeleteIsSuccess) {
  ScopedTempDir dir;
  EXPECT_TRUE(ForceDeleteFile(dir.Join(L"missing.txt").c_str()));
  ASSERT_TRUE(CreateOneDirectory(dir.Join(L"folder").c_str()));
  // A folder counts as nothing to delete and is left in place.
  EXPECT_TRUE(ForceDeleteFile(dir.Join(L"folder").c_str()));
  EXPECT_TRUE(IsDir(dir.Join(L"folder")));
}

TEST(ForceDeleteFileTest, DeletesReadOnlyFile) {
  ScopedTempDir dir;
  const std::wstring file = dir.Join(L"ro.txt");
  ASSERT_TRUE(WriteTextFile(file, "x"));
  ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(ForceDeleteFile(file.c_str()));
  EXPECT_FALSE(Exists(file));
}

TEST(ForceDeleteFileTest, FileInUseIsMovedAsideAndMarkedForRestart) {
  ScopedTempDir dir;
  RunningImage running(dir.Join(L"inuse.exe"));
  ASSERT_TRUE(running.process);
  // False because the first delete failed, even though the move frees the name.
  EXPECT_FALSE(ForceDeleteFile(running.path.c_str()));
  EXPECT_FALSE(Exists(running.path)) << "the name must be free";
  EXPECT_TRUE(Exists(running.path + L".tmp"));
  // Deleting the moved-aside copy fails too while the child runs, so its .tmp name has to be in
  // the restart list.
  EXPECT_NE(PendingRenames().find(L"inuse.exe.tmp"), std::wstring::npos);
}

TEST(OverwriteFileTest, RefusesSamePathAndMissingSource) {
  ScopedTempDir dir;
  const std::wstring file = dir.Join(L"Same.txt");
  ASSERT_TRUE(WriteTextFile(file, "keep"));
  // The two paths differ only in case, which lstrcmpiW treats as the same file, so nothing is
  // copied and the content stays.
  EXPECT_FALSE(OverwriteFile(file.c_str(), dir.Join(L"SAME.TXT").c_str()));
  EXPECT_EQ(ReadTextFile(file), "keep");
  EXPECT_FALSE(OverwriteFile(dir.Join(L"none").c_str(), dir.Join(L"t").c_str()));
  EXPECT_FALSE(Exists(dir.Join(L"t")));
}

TEST(OverwriteFileTest, ReplacesReadOnlyAndInUseTargetsAndCreatesFolders) {
  ScopedTempDir dir;
  const std::wstring source = dir.Join(L"new.bin");
  ASSERT_TRUE(WriteTextFile(source, "new"));

  const std::wstring nested = dir.Join(L"x\\y\\copy.bin");
  // The folders x and x\y are created from the part of the target up to its last separator.
  EXPECT_TRUE(OverwriteFile(source.c_str(), nested.c_str()));
  EXPECT_EQ(ReadTextFile(nested), "new");

  const std::wstring ro = dir.Join(L"ro.bin");
  ASSERT_TRUE(WriteTextFile(ro, "old"));
  ::SetFileAttributesW(ro.c_str(), FILE_ATTRIBUTE_READONLY);
  // The read-only attribute is cleared first, otherwise the delete before the copy would fail.
  EXPECT_TRUE(OverwriteFile(source.c_str(), ro.c_str()));
  EXPECT_EQ(ReadTextFile(ro), "new");

  RunningImage running(dir.Join(L"busy.exe"));
  ASSERT_TRUE(running.process);
  // The running target cannot be deleted, so it is renamed to busy.exe.tmp and the copy lands
  // under the freed name.
  EXPECT_TRUE(OverwriteFile(source.c_str(), running.path.c_str()));
  EXPECT_EQ(ReadTextFile(running.path), "new");
  EXPECT_TRUE(Exists(running.path + L".tmp"));
}

TEST(CopyFolderTreeTest, CopiesTreeSkippingDotFoldersAndKeepingExistingFiles) {
  ScopedTempDir dir;
  const std::wstring src = dir.Join(L"src"), dst = dir.Join(L"dst");
  ASSERT_TRUE(CreateDirectoryTree((src + L"\\sub\\deeper\\").c_str()));
  ASSERT_TRUE(CreateDirectoryTree((src + L"\\.git\\").c_str()));
  WriteTextFile(src + L"\\a.txt", "a-new");
  // Only folders whose name begins with a dot are skipped; a dot file is still copied.
  WriteTextFile(src + L"\\.hidden.txt", "dot file, copied");
  WriteTextFile(src + L"\\sub\\deeper\\b.txt", "b");
  WriteTextFile(src + L"\\.git\\config", "skipped");
  // Into a target that does not exist yet: every level, top-level files too.
  const std::wstring fresh = dir.Join(L"fresh\\target");
  EXPECT_NE(CopyFolderTree(src.c_str(), fresh.c_str(), false), 0);
  EXPECT_EQ(ReadTextFile(fresh + L"\\a.txt"), "a-new");
  EXPECT_EQ(ReadTextFile(fresh + L"\\sub\\deeper\\b.txt"), "b");

  ASSERT_TRUE(CreateDirectoryTree((dst + L"\\").c_str()));
  WriteTextFile(dst + L"\\a.txt", "a-old");

  EXPECT_NE(CopyFolderTree(src.c_str(), dst.c_str(), false), 0);
  // Without overwrite, an existing target file keeps its old content.
  EXPECT_EQ(ReadTextFile(dst + L"\\a.txt"), "a-old");
  EXPECT_EQ(ReadTextFile(dst + L"\\.hidden.txt"), "dot file, copied");
  EXPECT_EQ(ReadTextFile(dst + L"\\sub\\deeper\\b.txt"), "b");
  EXPECT_FALSE(Exists(dst + L"\\.git"));

  EXPECT_NE(CopyFolderTree(src.c_str(), dst.c_str(), true), 0);
  EXPECT_EQ(ReadTextFile(dst + L"\\a.txt"), "a-new");

  ASSERT_TRUE(CreateDirectoryTree(dir.Join(L"empty\\").c_str()));
  // An empty source lists only its dot entries, so no entry sets the result and it stays 0; in
  // both calls the target is created before the source is checked.
  EXPECT_EQ(CopyFolderTree(dir.Join(L"empty").c_str(), dir.Join(L"out1").c_str(), true), 0);
  EXPECT_EQ(CopyFolderTree(dir.Join(L"none").c_str(), dir.Join(L"out2").c_str(), true), 0);
}

// Entries whose names begin with "link" count as links (test hook): neither
// their content nor the link is copied; everything else still is.
TEST(CopyFolderTreeTest, CopiesNothingThroughALink) {
  ScopedTempDir dir;
  testing::ScopedLinkNames links;
  const std::wstring src = dir.Join(L"src"), dst = dir.Join(L"dst");
  ASSERT_TRUE(CreateDirectoryTree((src + L"\\sub\\linked\\").c_str()));
  WriteTextFile(src + L"\\a.txt", "a");
  WriteTextFile(src + L"\\link_file.txt", "behind a file link");
  WriteTextFile(src + L"\\sub\\linked\\far.txt", "behind a folder link");
  WriteTextFile(src + L"\\sub\\z.txt", "z");
  EXPECT_NE(CopyFolderTree(src.c_str(), dst.c_str(), true), 0);
  EXPECT_EQ(ReadTextFile(dst + L"\\a.txt"), "a");
  EXPECT_EQ(ReadTextFile(dst + L"\\sub\\z.txt"), "z");
  EXPECT_FALSE(Exists(dst + L"\\link_file.txt"));
  // The skip also applies below the top level, while the sibling z.txt is still copied.
  EXPECT_FALSE(Exists(dst + L"\\sub\\linked"));
}

TEST(IsExistingFolderTest, TellsFoldersFromFilesAndNothing) {
  ScopedTempDir dir;
  WriteTextFile(dir.Join(L"f.txt"), "x");
  // A folder's listing starts with its "." entry, which is a directory; a file path with \*.*
  // appended does not list at all.
  EXPECT_TRUE(IsExistingFolder(dir.path().c_str()));
  EXPECT_FALSE(IsExistingFolder(dir.Join(L"f.txt").c_str()));
  EXPECT_FALSE(IsExistingFolder(dir.Join(L"none").c_str()));
}

TEST(DeleteFilesContainingTest, DeletesMatchingFilesOnly) {
  ScopedTempDir dir;
  WriteTextFile(dir.Join(L"preview_1.png"), "x");
  WriteTextFile(dir.Join(L"Preview_2.png"), "x");  // case-sensitive: kept
  WriteTextFile(dir.Join(L"other.txt"), "x");
  ASSERT_TRUE(CreateDirectoryTree(dir.Join(L"preview_dir\\").c_str()));
  // The match is case-sensitive and on the full path; preview_dir is skipped because it is a
  // folder.
  EXPECT_TRUE(DeleteFilesContaining(dir.path().c_str(), L"preview"));
  EXPECT_FALSE(Exists(dir.Join(L"preview_1.png")));
  EXPECT_TRUE(Exists(dir.Join(L"Preview_2.png")));
  EXPECT_TRUE(Exists(dir.Join(L"other.txt")));
  EXPECT_TRUE(IsDir(dir.Join(L"preview_dir")));
  // A folder that cannot be listed still gives true.
  EXPECT_TRUE(DeleteFilesContaining(dir.Join(L"none").c_str(), L"x"));
}

TEST(WriteResourceToFileTest, WritesResourceBytesAndFailsCleanly) {
  ScopedTempDir dir;
  const std::wstring out = dir.Join(L"res.bin");
  WriteTextFile(out, std::string(1000, 'z'));  // replaced, not merged
  ASSERT_TRUE(WriteResourceToFile(out.c_str(), L"APP", L"UTILTEST"));
  // The length comes from sizeof minus the literal's terminator, so the embedded zero bytes are
  // compared too.
  static const char kPayload[] = "resource payload \x00\x01\x02 bytes\n";
  EXPECT_EQ(ReadTextFile(out), std::string(kPayload, sizeof(kPayload) - 1));
  EXPECT_FALSE(WriteResourceToFile(out.c_str(), L"APP", L"NOSUCHRESOURCE"));
  EXPECT_FALSE(WriteResourceToFile(nullptr, L"APP", L"UTILTEST"));
  // The writer creates no missing folders, so a target in a missing folder fails.
  EXPECT_FALSE(WriteResourceToFile(dir.Join(L"missing\\res.bin").c_str(), L"APP", L"UTILTEST"));
  // Another module: the resource is looked up there, not in the executable.
  const std::wstring other = dir.Join(L"other.bin");
  EXPECT_TRUE(WriteResourceToFile(other.c_str(), L"APP", L"UTILTEST", ::GetModuleHandleW(nullptr)));
  EXPECT_EQ(ReadTextFile(other), std::string(kPayload, sizeof(kPayload) - 1));
  // The lookup uses the given module, and kernel32 has no such resource.
  EXPECT_FALSE(WriteResourceToFile(other.c_str(), L"APP", L"UTILTEST", ::GetModuleHandleW(L"kernel32.dll")));
  ScopedHandle locker = testing::StartLockingChild(out);
  ASSERT_TRUE(locker);
  // While the child started on the file runs, the write is expected to fail.
  EXPECT_FALSE(WriteResourceToFile(out.c_str(), L"APP", L"UTILTEST"));
  testing::EndChild(locker);
}

// The carried programs' form: the file gets the unpacked bytes; a resource
// that is not packed creates no file at all.
TEST(WriteResourceToFileTest, PackedResourceIsWrittenUnpacked) {
  ScopedTempDir dir;
  const std::wstring out = dir.Join(L"tool.exe");
  WriteTextFile(out, std::string(1000, 'z'));
  ASSERT_TRUE(WritePackedResourceToFile(out.c_str(), L"APP", L"UTILPACKED"));
  static const char kPayload[] = "resource payload \x00\x01\x02 bytes\n";
  EXPECT_EQ(ReadTextFile(out), std::string(kPayload, sizeof(kPayload) - 1));
  const std::wstring raw = dir.Join(L"raw.exe");
  // UTILTEST is stored unpacked, so the packed writer refuses it and leaves no file behind.
  EXPECT_FALSE(WritePackedResourceToFile(raw.c_str(), L"APP", L"UTILTEST"));
  EXPECT_FALSE(Exists(raw));
  EXPECT_FALSE(WritePackedResourceToFile(raw.c_str(), L"APP", L"NOSUCHRESOURCE"));
  EXPECT_FALSE(WritePackedResourceToFile(nullptr, L"APP", L"UTILPACKED"));
}

}  // namespace
}  // namespace util
