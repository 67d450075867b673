/*
 * Checks each command builder against exact expected strings, covering paths with blanks, a drive
 * root and a size at the 32-bit maximum. It then runs a table of download addresses through
 * IsAcceptableDownloadAddress to fix which schemes, characters and endings are accepted.
 */
#include "installer/companion_commands.h"

#include "gtest/gtest.h"

namespace installer {
namespace {

TEST(CompanionCommandsTest, CommandLines) {
  const std::wstring bin = BinPath(L"C:\\Program Files\\Vyn", L"Vyn.exe");
  EXPECT_EQ(L"C:\\Program Files\\Vyn\\bin\\Vyn.exe", bin);
  EXPECT_EQ(L"\"C:\\Program Files\\Vyn\\bin\\Vyn.exe\" -loadVm", FirstStartCommand(bin, false));
  EXPECT_EQ(L"\"C:\\Program Files\\Vyn\\bin\\Vyn.exe\" -loadAllSaveData", FirstStartCommand(bin, true));
  EXPECT_EQ(L"\"C:\\Program Files\\Vyn\\bin\\Vyn.exe\" -getRomVer", RomVersionCommand(bin));
  EXPECT_EQ(L"\"C:\\V\\bin\\VynConsole.exe\" add -systemtype:7",
            ConsoleAddCommand(L"C:\\V\\bin\\VynConsole.exe", L"7"));
  EXPECT_EQ(L"\"C:\\V\\bin\\VynConsole.exe\" plus", ConsolePlusCommand(L"C:\\V\\bin\\VynConsole.exe"));
  // The query text "?a=1" stays inside the quoted -url value, and 4294967295 passes through the
  // uint64_t size unchanged.
  EXPECT_EQ(L"\"C:\\V\\bin\\VynPack.exe\" -url:\"http://h/f?a=1\" -size:4294967295 -silence "
            L"-downloadpath:\"C:\\U\\rom_update\\base7-disk_temp\"",
            DownloaderCommand(L"C:\\V\\bin\\VynPack.exe", L"http://h/f?a=1", 4294967295u,
                              L"C:\\U\\rom_update\\base7-disk_temp"));
  EXPECT_EQ(L"\"C:\\V\\bin\\vtquit64.exe\" -c q -p 4242", QuitToolCommand(L"C:\\V\\bin\\vtquit64.exe", 4242));
  // ElevatedRunnerParameters does not go through ProgramCommand, so the expected text is the
  // quoted path alone, with no trailing blank.
  EXPECT_EQ(L"\"C:\\PF\\RT\\VynVMHandle.exe\"",
            ElevatedRunnerParameters(VmHandlePath(L"C:\\PF\\RT", L"VynVMHandle.exe")));
  // A folder at a drive root keeps its backslash without escaping the quote.
  EXPECT_EQ(L"\"D:\\\\\" -loadVm", FirstStartCommand(L"D:\\", false));
  // QuitToolName returns a literal pointer; wrapping the expected value in std::wstring makes
  // EXPECT_EQ compare text rather than addresses.
  EXPECT_EQ(std::wstring(L"vtquit64.exe"), QuitToolName(true));
  EXPECT_EQ(std::wstring(L"vtquit32.exe"), QuitToolName(false));
}

TEST(CompanionCommandsTest, DownloadAddressCheck) {
  struct Case {
    const wchar_t* url;
    bool ok;
  } cases[] = {
      {L"http://h/f?a=1&b=%22", true},
      {L"HTTPS://cdn.example.com:8443/rom/base7-disk", true},
      {L"http://h/x\" -downloadpath:C:\\Windows\\x.dll -size:5 z", false},
      {L"http://h/x\"", false},
      {L"http://h/a b", false},
      {L"http://h/a\tb", false},
      {L"http://h/a\nb", false},
      {L"http://h/a\x7f", false},
      {L"http://h/a\\", false},
      {L"http://h/a\\b", true},  // only a trailing one escapes the closing quote
      {L"ftp://h/f", false},
      {L"file:///C:/x", false},
      {L"//h/f", false},
      {L"h/f", false},
      {L"http://", false},
      {L"http:///f", false},
      {L"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.ok, IsAcceptableDownloadAddress(c.url)) << c.url;
}

}  // namespace
}  // namespace installer
