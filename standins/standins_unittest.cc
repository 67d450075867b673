// The stand-ins as real child processes, steered the way tests and demos
// steer them: environment variables and "standins.ini" beside them.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "standins/standin.h"
#include "util/process_util.h"
#include "util/scoped_handle.h"
#include "util/testdata/test_support.h"
#include "util/text_convert.h"

namespace standin {
namespace {

using util::testing::Exists;
using util::testing::ReadTextFile;
using util::testing::SiblingPath;
using util::testing::WriteTextFile;

// Sets an environment variable for the children started while it lives.
class ScopedEnv {
 public:
  // The variable is set on this test process itself, so the children that RunProgram starts while
  // the object lives can see it; nesting two objects for one name is not undone in order.
  ScopedEnv(std::wstring name, const std::wstring& value) : name_(std::move(name)) {
    ::SetEnvironmentVariableW(name_.c_str(), value.c_str());
  }
  // A null value deletes the variable rather than restoring an earlier value, so later tests start
  // their children without it.
  ~ScopedEnv() { ::SetEnvironmentVariableW(name_.c_str(), nullptr); }

 private:
  std::wstring name_;
};

struct ChildRun {
  bool ended = false;
  uint32_t exit_code = 0xFFFF;
  std::string output;
};
// The program path is quoted because the tree from SetUp has blanks in it ("Program Files").
// |ended| is false when the child outlives |timeout_ms|. Standard error is captured but dropped.
ChildRun RunProgram(const std::wstring& program, const std::wstring& args, int timeout_ms = 20000) {
  ChildRun r;
  std::string errors;
  r.ended = util::RunHiddenCaptured(L"\"" + program + L"\" " + args, timeout_ms, &r.exit_code,
                                    &r.output, &errors);
  return r;
}

// Gives an empty string when the file, section or key is missing; values of 256 or more characters
// come back cut to 255.
std::wstring Ini(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
  wchar_t value[256] = {};
  ::GetPrivateProfileStringW(section, key, L"", value, 256, file.c_str());
  return value;
}

// INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it must be ruled out first
// or a missing path would count as a folder.
bool IsFolder(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A product tree with blanks in its path: I\bin holds copies of the stand-ins.
class StandinsTest : public ::testing::Test {
 protected:
  // |user_data_| is only named here; nothing creates it, and the tests expect the children to
  // write their files into it.
  void SetUp() override {
    install_ = temp_.Join(L"Program Files\\Vyn");
    bin_ = install_ + L"\\bin";
    user_data_ = temp_.Join(L"Local\\Vyn");
    // ERROR_SUCCESS only when the folder is new, which a fresh temporary folder makes sure of; the
    // call creates the missing parent folders as well.
    ASSERT_EQ(::SHCreateDirectoryExW(nullptr, bin_.c_str(), nullptr), ERROR_SUCCESS);
    for (const wchar_t* file : {L"Vyn.exe", L"VynConsole.exe", L"vtquit64.exe", L"elvrun.exe",
                                L"VYNVM.exe", L"VynVMHandle.exe"})
      ASSERT_TRUE(::CopyFileW(SiblingPath(file).c_str(), (bin_ + L"\\" + file).c_str(), FALSE));
  }

  std::wstring Bin(const wchar_t* file) const { return bin_ + L"\\" + file; }

  util::testing::ScopedTempDir temp_;
  std::wstring install_, bin_, user_data_;
};

TEST(StandinSettingsTest, EnvironmentNamesAndEscapes) {
  // Every character other than A-Z and 0-9, such as "_" or ".", becomes "_" once the text is in
  // capitals.
  EXPECT_EQ(EnvironmentName(L"VynConsole", L"exit_code"), L"VYN_STANDIN_VYNCONSOLE_EXIT_CODE");
  EXPECT_EQ(EnvironmentName(L"Vyn_unload", L"delay_ms"), L"VYN_STANDIN_VYN_UNLOAD_DELAY_MS");
  EXPECT_EQ(EnvironmentName(L"MultiDeck.Manager", L"run_ms"), L"VYN_STANDIN_MULTIDECK_MANAGER_RUN_MS");
  // "\x" is no known escape, so its backslash stays as it is: "\\x" gives a backslash followed by
  // "x".
  EXPECT_EQ(Unescape(L"a\\r\\nb\\tc\\\\d\\x"), L"a\r\nb\tc\\d\\x");
}

TEST_F(StandinsTest, ConsoleAddsInstancesAndPrintsTheirNames) {
  ScopedEnv data(L"VYN_STANDIN_VYNCONSOLE_USER_DATA_FOLDER", user_data_);
  // The longer 90 s limit is used for the two adds.
  ChildRun first = RunProgram(Bin(L"VynConsole.exe"), L"add -systemtype:7", 90000);
  ASSERT_TRUE(first.ended);
  EXPECT_EQ(first.exit_code, 0u);
  EXPECT_EQ(first.output, "add emulator successful:Vyn\r\n");
  EXPECT_TRUE(IsFolder(bin_ + L"\\BigvynVMS\\Vyn"));
  EXPECT_EQ(Ini(user_data_ + L"\\conf.ini", L"setting", L"system_type"), L"7");

  // A second add on the same user data gets the suffix "_1", and its settings go to a file of its
  // own named after it.
  ChildRun second = RunProgram(Bin(L"VynConsole.exe"), L"add -systemtype:5", 90000);
  EXPECT_EQ(second.output, "add emulator successful:Vyn_1\r\n");
  EXPECT_TRUE(IsFolder(bin_ + L"\\BigvynVMS\\Vyn_1"));
  EXPECT_EQ(Ini(user_data_ + L"\\clone_Vyn_1_conf.ini", L"setting", L"system_type"), L"5");
  // The installer's reading: after the last ":", without the line's last character.
  std::string line = second.output.substr(0, second.output.find('\n'));
  std::string name = line.substr(line.rfind(':') + 1);
  EXPECT_EQ(name.substr(0, name.size() - 1), "Vyn_1");

  // "add" without -systemtype ends with 1, while "plus" ends with 0 and prints nothing.
  ChildRun missing = RunProgram(Bin(L"VynConsole.exe"), L"add");
  EXPECT_EQ(missing.exit_code, 1u);
  ChildRun plus = RunProgram(Bin(L"VynConsole.exe"), L"plus");
  EXPECT_EQ(plus.exit_code, 0u);
  EXPECT_EQ(plus.output, "");
}

TEST_F(StandinsTest, SettingsComeFromTheEnvironmentFirstThenTheIniBesideTheProgram) {
  // The "\r\n" inside the output value are escaped text for Unescape; the bare CRLF pairs end the
  // file's lines.
  ASSERT_TRUE(WriteTextFile(bin_ + L"\\standins.ini",
                            "[VynConsole]\r\nexit_code=3\r\noutput=add emulator failed\\r\\n\r\n"
                            "[VYNVM]\r\nexit_code=2\r\n"));
  ChildRun from_ini = RunProgram(Bin(L"VynConsole.exe"), L"plus");
  EXPECT_EQ(from_ini.exit_code, 3u);
  EXPECT_EQ(from_ini.output, "add emulator failed\r\n");
  {
    // Both variables outrank the ini's exit_code=3 and output, but only inside this block;
    // afterwards the ini applies again.
    ScopedEnv code(L"VYN_STANDIN_VYNCONSOLE_EXIT_CODE", L"0");
    ScopedEnv output(L"VYN_STANDIN_VYNCONSOLE_OUTPUT", L"line one\\nadd emulator successful:Vyn_9\\r\\n");
    ChildRun from_env = RunProgram(Bin(L"VynConsole.exe"), L"plus");
    EXPECT_EQ(from_env.exit_code, 0u);
    EXPECT_EQ(from_env.output, "line one\nadd emulator successful:Vyn_9\r\n");
  }
  // The engine installer's exit codes: 0, or 2 / 3 when a restart is needed.
  EXPECT_EQ(RunProgram(Bin(L"VYNVM.exe"), L"").exit_code, 2u);
  for (const wchar_t* code : {L"0", L"3"}) {
    // A new object each pass, so the variable is removed at the end of every iteration.
    ScopedEnv env(L"VYN_STANDIN_VYNVM_EXIT_CODE", code);
    EXPECT_EQ(RunProgram(Bin(L"VYNVM.exe"), L"").exit_code, uint32_t(_wtoi(code)));
  }
}

TEST_F(StandinsTest, PlayerWritesTheImageVersionAndRecordsItsCommandLine) {
  ScopedEnv data(L"VYN_STANDIN_VYN_USER_DATA_FOLDER", user_data_);
  ScopedEnv rom(L"VYN_STANDIN_VYN_ROM_VER", L"5");
  const std::wstring record = temp_.Join(L"calls.txt");
  ScopedEnv log(L"VYN_STANDIN_VYN_RECORD", record);
  ChildRun run = RunProgram(Bin(L"Vyn.exe"), L"-getRomVer");
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_EQ(Ini(user_data_ + L"\\rom_ver.ini", L"setting", L"romVer"), L"5");

  EXPECT_EQ(RunProgram(Bin(L"Vyn.exe"), L"-loadAllSaveData").exit_code, 0u);
  const std::string calls = ReadTextFile(record);
  // Only the tail of the recorded line is matched, because the line starts with the quoted full
  // path inside the temporary folder.
  EXPECT_NE(calls.find("Vyn.exe\" -getRomVer\n"), std::string::npos) << calls;
  EXPECT_NE(calls.find("Vyn.exe\" -loadAllSaveData\n"), std::string::npos) << calls;
}

TEST_F(StandinsTest, ASlowPlayerOutlivesAShortLimit) {
  // A 4000 ms delay against a 500 ms limit, so the run must not end in time.
  ScopedEnv slow(L"VYN_STANDIN_VYN_DELAY_MS", L"4000");
  ChildRun run = RunProgram(Bin(L"Vyn.exe"), L"-loadVm", 500);
  EXPECT_FALSE(run.ended);  // still building its machine when the limit ran out
}

TEST_F(StandinsTest, QuitToolEndsTheNamedProcess) {
  ScopedEnv running(L"VYN_STANDIN_VYN_RUN_MS", L"60000");
  util::ScopedHandle player = util::testing::StartProgram(L"\"" + Bin(L"Vyn.exe") + L"\" -s");
  ASSERT_TRUE(player);
  // The player must still be running after 300 ms, or the quit tool would have nothing to end.
  ASSERT_EQ(::WaitForSingleObject(player.get(), 300), DWORD(WAIT_TIMEOUT));
  ChildRun quit = RunProgram(Bin(L"vtquit64.exe"),
                        L"-c q -p " + std::to_wstring(::GetProcessId(player.get())), 3000);
  ASSERT_TRUE(quit.ended);
  EXPECT_EQ(quit.exit_code, 0u);
  EXPECT_EQ(::WaitForSingleObject(player.get(), 5000), DWORD(WAIT_OBJECT_0));

  // No process runs with that ID, which gives exit code 1; the unknown command "x" gives 2.
  EXPECT_EQ(RunProgram(Bin(L"vtquit64.exe"), L"-c q -p 4000000000").exit_code, 1u);
  EXPECT_EQ(RunProgram(Bin(L"vtquit64.exe"), L"-c x -p 12").exit_code, 2u);
}

TEST_F(StandinsTest, ElevatedRunnerStartsTheVmHandleProgram) {
  const std::wstring record = temp_.Join(L"handle.txt");
  ScopedEnv log(L"VYN_STANDIN_VYNVMHANDLE_RECORD", record);
  ChildRun run = RunProgram(Bin(L"elvrun.exe"), L"\"" + Bin(L"VynVMHandle.exe") + L"\"");
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exit_code, 0u);
  // The runner does not wait; the handle program records itself soon after.
  for (int i = 0; i < 100 && ReadTextFile(record).empty(); ++i) ::Sleep(100);
  EXPECT_NE(ReadTextFile(record).find("VynVMHandle.exe"), std::string::npos);

  // Without an argument the runner ends with 2; a program path that does not exist gives 1.
  EXPECT_EQ(RunProgram(Bin(L"elvrun.exe"), L"").exit_code, 2u);
  EXPECT_EQ(RunProgram(Bin(L"elvrun.exe"), L"\"" + temp_.Join(L"none.exe") + L"\"").exit_code, 1u);
}

}  // namespace
}  // namespace standin
