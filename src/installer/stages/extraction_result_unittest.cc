/*
 * Checks ReadLockedFiles against sample 7-Zip error outputs, one table row per case, comparing
 * both the verdict and the names as JoinNames joins them.
 */
#include "installer/stages/extraction_result.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace stages {
namespace {

TEST(LockedFilesTest, ToolErrorOutput) {
  // Given in mixed case, so the row with vyncommon.DLL proves the match ignores letter case.
  const std::vector<std::string> own = {"VynCommon.dll", "VynPack.exe", "Vyn.exe"};
  // One row: the tool's output, the expected verdict and the expected names as JoinNames writes
  // them.
  struct Case {
    const char* output;
    LockedFilesVerdict verdict;
    const char* names;
  } cases[] = {
      {"", LockedFilesVerdict::kNoOutput, ""},
      {"ERROR: Data Error : bin\\Vyn.exe\r\n", LockedFilesVerdict::kNoLockedFiles, ""},
      {"ERROR: Can not delete output file : C:\\V\\bin\\help.chm\r\n"
       "ERROR: Can not delete output file : C:\\V\\bin\\skin.dat\r\n",
       LockedFilesVerdict::kOtherFiles, "help.chm,skin.dat"},
      // 7-Zip 22's wording.
      {"ERROR: Cannot delete output file : Sharing violation. : C:\\lk\\bin\\language.ini\r\n",
       LockedFilesVerdict::kOtherFiles, "language.ini"},
      // The last line without CRLF keeps its last letter.
      {"ERROR: Can not delete output file : C:\\V\\bin\\help.chm", LockedFilesVerdict::kOtherFiles,
       "help.chm"},
      // The ADB tools of a running ADB server, alone, are left as they are.
      {"ERROR: Can not delete output file : C:\\V\\bin\\vyn_adb.exe\r\n"
       "ERROR: Can not delete output file : C:\\V\\bin\\AdbWinApi.dll\r\n",
       LockedFilesVerdict::kOnlyAdbTools, "vyn_adb.exe,AdbWinApi.dll"},
      {"ERROR: Can not delete output file : C:\\V\\bin\\vyn_adb.exe\r\n"
       "ERROR: Can not delete output file : C:\\V\\bin\\help.chm\r\n",
       LockedFilesVerdict::kOtherFiles, "vyn_adb.exe,help.chm"},
      {"ERROR: Can not delete output file : C:\\V\\bin\\help.chm\r\n"
       "ERROR: Can not delete output file : C:\\V\\bin\\vyncommon.DLL\r\n",
       LockedFilesVerdict::kOwnFileLocked, "help.chm,vyncommon.DLL"},
  };
  for (const Case& c : cases) {
    // Labels a failure with the row's output, since the loop alone would not tell which case
    // broke.
    SCOPED_TRACE(c.output);
    // The same own list serves every row.
    LockedFiles files = ReadLockedFiles(c.output, own);
    EXPECT_EQ(c.verdict, files.verdict);
    // An empty expected string checks that no name was collected at all.
    EXPECT_EQ(c.names, JoinNames(files.names));
  }
}

}  // namespace
}  // namespace stages
