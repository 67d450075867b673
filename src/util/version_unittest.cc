/*
 * Checks the version mapping table and the process-wide cached query, then the file version reader
 * against the installer beside the test and against files with no version block.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "util/file_version.h"
#include "util/windows_version.h"

namespace util {
namespace {

TEST(WindowsVersionTest, CodeTable) {
  struct Case {
    OsVersionReport report;
    int code;
    const char* name;
  } cases[] = {
      {{true, true, 10, 0, L""}, kWindows10, "Windows10"},
      {{true, true, 6, 3, L""}, kWindows81, "Windows8.1"},
      {{true, true, 6, 2, L""}, kWindows8, "Windows8"},
      {{true, true, 6, 1, L"Service Pack 1"}, kWindows7, "Windows7"},
      {{true, true, 6, 0, L""}, kWindowsVista, "WindowsVista"},
      {{true, true, 6, 0, L"service pack 2"}, kWindowsVistaSp, "WindowsVista"},
      {{true, true, 6, 0, L"Service Pack 3"}, kWindowsVista, "WindowsVista"},
      {{true, true, 5, 1, L"Service Pack 3"}, kWindowsTooOld, "unknown"},  // XP
      {{true, true, 5, 2, L""}, kWindowsTooOld, "unknown"},
      {{true, true, 4, 0, L""}, kWindowsTooOld, "unknown"},
      {{true, true, 5, 3, L""}, kWindowsUnknown, "unknown"},
      {{true, true, 6, 4, L""}, kWindowsUnknown, "unknown"},
      {{true, true, 7, 0, L""}, kWindowsUnknown, "unknown"},
      {{true, false, 10, 0, L""}, kWindowsUnknown, "unknown"},  // not NT
      {{false, true, 10, 0, L""}, kWindowsUnknown, "unknown"},  // query failed
  };
  // Each row is checked twice: the report maps to its code, and that code maps to its name, so
  // Vista with or without a service pack shares one name.
  for (const Case& c : cases) {
    EXPECT_EQ(WindowsVersionCodeFor(c.report), c.code)
        << c.report.major << "." << c.report.minor;
    EXPECT_STREQ(PlatformNameForCode(c.code), c.name);
  }
  // 42 lies outside every listed code, so it falls to the default name.
  EXPECT_STREQ(PlatformNameForCode(42), "unknown");
}

TEST(WindowsVersionTest, ThePrefixReportsWindows10AndTheCodeIsCached) {
  // The test prefix is set to Windows 10 and the test manifest lists it.
  EXPECT_EQ(GetWindowsVersionCode(), kWindows10);
  // The second call must read the cache and give the same code as the first.
  EXPECT_EQ(GetWindowsVersionCode(), kWindows10);
  EXPECT_EQ(GetPlatformName(), "Windows10");
}

// Cuts the module path after its last backslash and appends |name|, so files are looked up beside
// this executable whatever the working folder.
std::wstring BesideThisTest(const wchar_t* name) {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir(path);
  return dir.substr(0, dir.find_last_of(L'\\') + 1) + name;
}

TEST(FileVersionTest, ReadsTheInstallersVersionBlock) {
  wchar_t text[64];
  ASSERT_TRUE(GetFileVersionText(BesideThisTest(L"VynPack.exe").c_str(), text, 64));
  // Exact text, so the four version parts are read in order and joined with dots.
  EXPECT_STREQ(text, L"7.0.6.2000");
}

TEST(FileVersionTest, NoVersionBlockGivesNothing) {
  wchar_t text[64] = L"junk";
  // Test executables carry no version block.
  EXPECT_FALSE(GetFileVersionText(BesideThisTest(L"util_unittests.exe").c_str(), text, 64));
  // A failed read still sets the caller's buffer to the empty text, replacing "junk".
  EXPECT_STREQ(text, L"");
  EXPECT_FALSE(GetFileVersionText(L"C:\\no\\such\\file.exe", text, 64));
  EXPECT_EQ(GetModuleVersionText(nullptr), L"");
  // The test executable's own module has no version block, like the null module.
  EXPECT_EQ(GetModuleVersionText(::GetModuleHandleW(nullptr)), L"");
}

TEST(FileVersionTest, ShortBufferIsTerminated) {
  wchar_t text[5];
  ASSERT_TRUE(GetFileVersionText(BesideThisTest(L"VynPack.exe").c_str(), text, 5));
  // A capacity of 5 holds four characters and the terminator, so the text is cut short rather than
  // refused.
  EXPECT_EQ(wcslen(text), 4u);
}

}  // namespace
}  // namespace util
