/*
 * Tests RunElevatedHelper with copies of the test's sibling elvrun.exe and VynVMHandle.exe placed
 * in a temporary install folder and runtime folder. Each program appends a line to the file named
 * by its environment variable, so the test reads that file to see that the runner ran and that it
 * was given the handle program's quoted full path.
 */
#include "installer/elevated_helper.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include "util/testdata/test_support.h"
#include "util/text_convert.h"

namespace installer {
namespace {

using util::testing::ReadTextFile;
using util::testing::SiblingPath;

TEST(ElevatedHelperTest, StartsTheVmHandleProgramOfTheRuntimeFolder) {
  util::testing::ScopedTempDir temp;
  const std::wstring install = temp.Join(L"Program Files\\Vyn");
  const std::wstring runtime = temp.Join(L"Program Files\\Bigvyn\\BigVynVM\\RT");
  ASSERT_EQ(::SHCreateDirectoryExW(nullptr, (install + L"\\bin").c_str(), nullptr), ERROR_SUCCESS);
  ASSERT_EQ(::SHCreateDirectoryExW(nullptr, runtime.c_str(), nullptr), ERROR_SUCCESS);
  ASSERT_TRUE(::CopyFileW(SiblingPath(L"elvrun.exe").c_str(),
                          (install + L"\\bin\\elvrun.exe").c_str(), FALSE));
  ASSERT_TRUE(::CopyFileW(SiblingPath(L"VynVMHandle.exe").c_str(),
                          (runtime + L"\\VynVMHandle.exe").c_str(), FALSE));

  // Both programs write to one file. The variables are cleared right after the call, so they must
  // be in place before it.
  const std::wstring record = temp.Join(L"calls.txt");
  ::SetEnvironmentVariableW(L"VYN_STANDIN_ELVRUN_RECORD", record.c_str());
  ::SetEnvironmentVariableW(L"VYN_STANDIN_VYNVMHANDLE_RECORD", record.c_str());
  bool started = RunElevatedHelper(install, runtime, L"VynVMHandle.exe");
  ::SetEnvironmentVariableW(L"VYN_STANDIN_ELVRUN_RECORD", nullptr);
  ::SetEnvironmentVariableW(L"VYN_STANDIN_VYNVMHANDLE_RECORD", nullptr);
  // The call does not wait, so the loop below polls up to 100 times at 100 ms, about ten seconds,
  // until a line ends with the handle program's quoted name.
  ASSERT_TRUE(started);
  // Not waited for: the helper and then the handle program record themselves.
  for (int i = 0; i < 100 && ReadTextFile(record).find("VynVMHandle.exe\"\n") == std::string::npos;
       ++i)
    ::Sleep(100);
  // Read once more after the loop, since the loop may have stopped on its time limit.
  const std::string calls = ReadTextFile(record);
  EXPECT_NE(calls.find("elvrun.exe"), std::string::npos) << calls;
  // The runner got the handle program's whole path, quoted, as its argument.
  EXPECT_NE(calls.find(" \"" + util::WideToUtf8(runtime) + "\\VynVMHandle.exe\"\n"),
            std::string::npos)
      << calls;

  // No elvrun.exe exists below a missing install folder, so the shell starts nothing and false
  // comes back.
  EXPECT_FALSE(RunElevatedHelper(temp.Join(L"nowhere"), runtime, L"VynVMHandle.exe"));
}

}  // namespace
}  // namespace installer
