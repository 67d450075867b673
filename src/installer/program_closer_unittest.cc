/*
 * Tests the quit-tool path for each word size. With real processes it also checks three things:
 * QuitProgramsNamed does nothing without the tool, ends only the copy inside the product's bin
 * when filtering, and ends the other copy once the filter is off.
 */
#include "installer/program_closer.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include "util/scoped_handle.h"
#include "util/testdata/test_support.h"

namespace installer {
namespace {

using util::testing::SiblingPath;

// A wait of 0 only polls, so Ended(p, 0) is false for a process that is still running.
bool Ended(const util::ScopedHandle& process, DWORD wait_ms) {
  return ::WaitForSingleObject(process.get(), wait_ms) == WAIT_OBJECT_0;
}

TEST(ProgramCloserTest, QuitToolPathPerWordSize) {
  EXPECT_EQ(QuitToolPath({L"C:\\P F\\Vyn", L"Vyn", true}), L"C:\\P F\\Vyn\\bin\\vtquit64.exe");
  EXPECT_EQ(QuitToolPath({L"C:\\P F\\Vyn", L"Vyn", false}), L"C:\\P F\\Vyn\\bin\\vtquit32.exe");
}

// Real stand-in processes: a player inside the product's bin folder and one
// elsewhere, ended through the product's quit tool.
TEST(ProgramCloserTest, QuitsOnlyTheProductsOwnProgramsWhenAskedTo) {
  util::testing::ScopedTempDir temp;
  const std::wstring install = temp.Join(L"Program Files\\Vyn");
  const std::wstring other = temp.Join(L"Other Place");
  ASSERT_EQ(::SHCreateDirectoryExW(nullptr, (install + L"\\bin").c_str(), nullptr), ERROR_SUCCESS);
  ASSERT_TRUE(::CreateDirectoryW(other.c_str(), nullptr));
  ASSERT_TRUE(::CopyFileW(SiblingPath(L"Vyn.exe").c_str(), (install + L"\\bin\\Vyn.exe").c_str(),
                          FALSE));
  ASSERT_TRUE(::CopyFileW(SiblingPath(L"Vyn.exe").c_str(), (other + L"\\Vyn.exe").c_str(), FALSE));

  ::SetEnvironmentVariableW(L"VYN_STANDIN_VYN_RUN_MS", L"60000");
  // The variable is set just before the two children start and cleared right after, so nothing
  // later in the test sees it.
  util::ScopedHandle inside = util::testing::StartProgram(L"\"" + install + L"\\bin\\Vyn.exe\" -s");
  util::ScopedHandle outside = util::testing::StartProgram(L"\"" + other + L"\\Vyn.exe\" -s");
  ::SetEnvironmentVariableW(L"VYN_STANDIN_VYN_RUN_MS", nullptr);
  ASSERT_TRUE(inside);
  ASSERT_TRUE(outside);

  const ProgramCloser closer{install, L"Vyn", true};
  // Without the quit tool nothing is done.
  EXPECT_EQ(QuitProgramsNamed(closer, L"Vyn.exe", false), 0);
  EXPECT_FALSE(Ended(inside, 0));

  ASSERT_TRUE(::CopyFileW(SiblingPath(L"vtquit64.exe").c_str(),
                          (install + L"\\bin\\vtquit64.exe").c_str(), FALSE));
  // The check is at least 1 rather than exactly 1, which leaves room for other processes of that
  // name in a matching folder.
  EXPECT_GE(QuitProgramsNamed(closer, L"VYN.EXE", true), 1);  // names compare ignoring case
  EXPECT_TRUE(Ended(inside, 5000));
  EXPECT_FALSE(Ended(outside, 0));

  EXPECT_GE(QuitProgramsNamed(closer, L"Vyn.exe", false), 1);
  EXPECT_TRUE(Ended(outside, 5000));
  // Cleanup for both children, whatever the checks above found.
  util::testing::EndChild(outside);
  util::testing::EndChild(inside);
}

}  // namespace
}  // namespace installer
