#include "util/protected_work_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "util/scoped_handle.h"
#include "util/testdata/test_support.h"

namespace util {
namespace {

using testing::Exists;
using testing::ReadTextFile;
using testing::ScopedTempDir;

// What another program of the user could try on a file or folder it can
// name: every attempt must fail while the folder holds it.
struct Attempts {
  bool written = false, renamed = false, deleted = false;
};

Attempts TryToChange(const std::wstring& path) {
  Attempts done;
  ScopedFileHandle writer(::CreateFileW(path.c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  done.written = writer.is_valid();
  writer.reset();
  done.renamed = ::MoveFileW(path.c_str(), (path + L".away").c_str()) != FALSE;
  if (done.renamed) ::MoveFileW((path + L".away").c_str(), path.c_str());
  done.deleted = ::DeleteFileW(path.c_str()) != FALSE;
  return done;
}

// The folder is made on first use with a fresh name; each file is new, read
// back as written, and can be neither written, renamed nor deleted while
// held; the folder itself cannot be renamed. Release takes everything away
// and makes nothing again.
TEST(ProtectedWorkFolderTest, HoldsWhatItWroteUntilReleased) {
  ScopedTempDir dir;
  ProtectedWorkFolder folder(dir.path());
  const std::wstring path = folder.Path();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.rfind(dir.path() + L"\\VynWork.", 0), 0u) << path;
  EXPECT_EQ(folder.Path(), path);  // made once

  const std::string bytes = "MZ carried program";
  const std::wstring file = folder.WriteNewFile(L"tool.exe", bytes.data(), bytes.size());
  ASSERT_EQ(file, path + L"\\tool.exe");
  EXPECT_EQ(ReadTextFile(file), bytes);  // others may read (and run) it
  EXPECT_TRUE(folder.Holds(file));
  EXPECT_EQ(folder.HeldFile(L"tool.exe"), file);
  EXPECT_FALSE(folder.Holds(dir.Join(L"tool.exe")));
  EXPECT_EQ(folder.WriteNewFile(L"tool.exe", "other", 5), file);  // held: unchanged
  EXPECT_EQ(ReadTextFile(file), bytes);

  Attempts on_file = TryToChange(file);
  EXPECT_FALSE(on_file.written);
  EXPECT_FALSE(on_file.renamed);
  EXPECT_FALSE(on_file.deleted);
  EXPECT_FALSE(::MoveFileW(path.c_str(), (path + L".away").c_str()));
  EXPECT_FALSE(::RemoveDirectoryW(path.c_str()));
  EXPECT_EQ(ReadTextFile(file), bytes);

  // Names that would leave the folder are refused.
  for (const wchar_t* name : {L"..\\x.exe", L"a/b", L"", L"..", L"c:x"})
    EXPECT_EQ(folder.WriteNewFile(name, "x", 1), L"") << name;

  folder.DeleteHeldFile(L"tool.exe");
  EXPECT_FALSE(Exists(file));
  EXPECT_EQ(folder.HeldFile(L"tool.exe"), L"");
  ASSERT_NE(folder.WriteNewFile(L"probe.exe", "p", 1), L"");
  folder.Release();
  EXPECT_FALSE(Exists(path));
  EXPECT_EQ(folder.Path(), L"");
  EXPECT_EQ(folder.WriteNewFile(L"late.exe", "l", 1), L"");
}

// A file someone put at the name first is never taken for the folder's own:
// the write needs a new file.
TEST(ProtectedWorkFolderTest, NeverUsesAFileThatWasThere) {
  ScopedTempDir dir;
  ProtectedWorkFolder folder(dir.path());
  const std::wstring path = folder.Path();
  ASSERT_FALSE(path.empty());
  ASSERT_TRUE(testing::WriteTextFile(path + L"\\7za.exe", "planted"));
  EXPECT_EQ(folder.WriteNewFile(L"7za.exe", "real", 4), L"");
  EXPECT_EQ(folder.HeldFile(L"7za.exe"), L"");
  EXPECT_EQ(ReadTextFile(path + L"\\7za.exe"), "planted");
  ::DeleteFileW((path + L"\\7za.exe").c_str());
}

// Under the Windows folder's Temp by default.
TEST(ProtectedWorkFolderTest, DefaultsToTheSystemTemp) {
  ProtectedWorkFolder folder;
  const std::wstring path = folder.Path();
  ASSERT_FALSE(path.empty());
  wchar_t windows[MAX_PATH] = {};
  ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
  EXPECT_EQ(::CompareStringOrdinal(path.c_str(), int(wcslen(windows)), windows, -1, TRUE), CSTR_EQUAL)
      << path;
  folder.Release();
  EXPECT_FALSE(Exists(path));
}

}  // namespace
}  // namespace util
