#include "installer/stages/launch_stage.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/app_config.h"
#include "installer/stages/engine_stage.h"
#include "installer/stages/image_update_stage.h"
#include "installer/stages/install_stages_test_support.h"
#include "installer/stages/testdata/earlier_installation.h"
#include "util/process_util.h"
#include "util/scoped_handle.h"
#include "util/special_folder.h"
#include "util/testdata/link_entries.h"
#include "util/testdata/test_support.h"
#include "util/text_convert.h"

namespace stages {
namespace {

using util::testing::Exists;
using util::testing::ReadTextFile;

class LaunchStageTest : public testing::InstallStageTest {
 protected:
  void SetUp() override {
    InstallDemoTree();
    record_ = temp_.Join(L"record.txt");
  }
  // A failure says what happened: the stages' log lines and the stand-ins'
  // record of their starts (no record: the program never ran).
  void TearDown() override {
    if (!HasFailure()) return;
    const std::wstring engine = settings_.install_folder + services_.profile->VmEngineSetupPath();
    std::printf("--- the stages' log ---\n%s--- the stand-ins' record (%s) ---\n%s---\n"
                "engine installer %s: %s\n",
                LogText().c_str(), util::WideToUtf8(record_).c_str(),
                Exists(record_) ? ReadTextFile(record_).c_str() : "(no record)\n",
                util::WideToUtf8(engine).c_str(), Exists(engine) ? "present" : "missing");
    std::fflush(stdout);
  }
  std::wstring record_;
};

TEST_F(LaunchStageTest, EngineExitCodes) {
  hooks_.engine_step_ms = 50;
  struct Case {
    const wchar_t* exit_code;
    bool reboot;
  } cases[] = {{L"0", false}, {L"2", true}, {L"3", true}, {L"1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exit_code);
    state_.reboot_needed = false;
    progress_.clear();
    SetStandin(L"VYNVM", L"exit_code", c.exit_code);
    SetStandin(L"VYNVM", L"run_ms", L"300");
    SetStandin(L"VYNVM", L"record", record_);
    EngineOutcome outcome = RunEngineInstaller(state_, services_, hooks_);
    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(static_cast<uint32_t>(_wtoi(c.exit_code)), outcome.exit_code);
    EXPECT_EQ(c.reboot, state_.reboot_needed);
    EXPECT_TRUE(Logged("vbox install  return:" + std::to_string(_wtoi(c.exit_code))));
    // 0.82 + 0.001 per step while it runs, then 0.93.
    ASSERT_GE(progress_.size(), 2u);
    EXPECT_NEAR(0.821, progress_.front(), 1e-9);
    EXPECT_EQ(0.93, progress_.back());
    for (size_t i = 1; i + 1 < progress_.size(); ++i) EXPECT_NEAR(0.001, progress_[i] - progress_[i - 1], 1e-9);
  }
}

// A hung engine installer (shortened limit: 6 steps of 50 ms) is ended, and
// the session goes on as after exit code 3, without calling it installed.
TEST_F(LaunchStageTest, HungEngineInstallerIsEndedAtTheLimit) {
  hooks_.engine_step_ms = 50;
  hooks_.engine_max_steps = 6;
  SetStandin(L"VYNVM", L"run_ms", L"120000");
  EngineOutcome outcome = RunEngineInstaller(state_, services_, hooks_);
  EXPECT_TRUE(outcome.started);
  EXPECT_TRUE(outcome.timed_out);
  EXPECT_FALSE(outcome.succeeded());
  EXPECT_TRUE(state_.reboot_needed);
  EXPECT_TRUE(Logged("vbox install timeout!")) << LogText();
  ASSERT_FALSE(progress_.empty());
  EXPECT_EQ(0.93, progress_.back());
  // The program was ended, not left running.
  EXPECT_TRUE(util::FindProcessesByName(L"VYNVM.exe").empty());
}

TEST_F(LaunchStageTest, MissingEngineInstallerIsLoggedOnly) {
  ASSERT_TRUE(::DeleteFileW((settings_.install_folder + L"\\vynvm\\VYNVM.exe").c_str()));
  EngineOutcome outcome = RunEngineInstaller(state_, services_, hooks_);
  EXPECT_FALSE(outcome.started);
  EXPECT_FALSE(state_.reboot_needed);
  EXPECT_TRUE(Logged("install vbox failed"));
  EXPECT_TRUE(progress_.empty());
}

// Each start is recorded on its own: a fresh install builds the machine
// ("-loadVm"), keeping the data loads it ("-loadAllSaveData"), never both.
TEST_F(LaunchStageTest, FirstStartArgumentsAndEnd) {
  settings_.silent = true;  // no service folder move here
  struct Case {
    bool keep_data;
    const char* argument;
  } cases[] = {{false, "-loadVm"}, {true, "-loadAllSaveData"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const std::wstring record = temp_.Join(c.keep_data ? L"keep.txt" : L"fresh.txt");
    SetStandin(L"Vyn", L"record", record);
    state_.keep_data = c.keep_data;
    progress_.clear();
    FirstPlayerStart(state_, services_, hooks_);
    const std::string recorded = ReadTextFile(record);
    ASSERT_EQ(1, std::count(recorded.begin(), recorded.end(), '\n')) << recorded;
    const std::string line = recorded.substr(0, recorded.find_last_not_of("\r\n") + 1);
    const std::string last_argument = line.substr(line.find_last_of(' ') + 1);
    EXPECT_EQ(c.argument, last_argument) << line;
    EXPECT_FALSE(state_.init_timed_out);
    ASSERT_FALSE(progress_.empty());
    EXPECT_EQ(0.999, progress_.back());
  }
}

// A player that never gets ready (shortened limit: 5 polls of 50 ms) is
// given up on and ended before the stage goes on; another player from the
// same folder, which the stage did not start, keeps running.
TEST_F(LaunchStageTest, FirstStartTimesOutAndEndsOnlyItsPlayer) {
  settings_.silent = true;
  hooks_.first_start_poll_ms = 50;
  hooks_.first_start_max_polls = 5;
  SetStandin(L"Vyn", L"delay_ms", L"600000");  // "-loadVm" ends at once otherwise
  const std::wstring player = settings_.install_folder + L"\\bin\\Vyn.exe";
  std::wstring other_command = L"\"" + player + L"\" -other";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION other = {};
  ASSERT_TRUE(::CreateProcessW(nullptr, other_command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &other));
  util::ScopedHandle other_process(other.hProcess);
  ::CloseHandle(other.hThread);

  FirstPlayerStart(state_, services_, hooks_);
  EXPECT_TRUE(state_.init_timed_out);
  EXPECT_TRUE(state_.reboot_needed);
  EXPECT_TRUE(Logged("wait for InitDevice time out!"));
  ASSERT_FALSE(progress_.empty());
  EXPECT_EQ(0.999, progress_.back());
  for (double p : progress_) EXPECT_LE(p, 0.999);
  EXPECT_NEAR(0.934, progress_[progress_.size() - 2], 1e-9);

  // Of this folder's players only the one the stage did not start is left.
  std::vector<uint32_t> running;
  for (uint32_t pid : util::FindProcessesByName(L"Vyn.exe")) {
    std::wstring image;
    if (util::GetProcessImagePath(pid, &image) && _wcsicmp(image.c_str(), player.c_str()) == 0)
      running.push_back(pid);
  }
  EXPECT_EQ(std::vector<uint32_t>{other.dwProcessId}, running);
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), ::WaitForSingleObject(other_process.get(), 0));
  (void)util::EndProcessAndWait(other_process.get());
}

TEST_F(LaunchStageTest, InstancesThroughTheConsole) {
  std::string first = AddEmulatorInstance(state_, services_, "7", true);
  EXPECT_EQ("Vyn", first);
  std::string second = AddEmulatorInstance(state_, services_, "9", true);
  EXPECT_EQ("Vyn_1", second);
  EXPECT_TRUE(Logged("get vm name::Vyn_1"));
  EXPECT_EQ("Vyn_1", FindInstanceBySystemType(state_, services_, "9"));
  EXPECT_EQ("", FindInstanceBySystemType(state_, services_, "5"));
  EXPECT_EQ("", AddEmulatorInstance(state_, services_, "7", false));

  // Console output cases: a last line without CRLF keeps its letters; a
  // failing console is logged; an empty output names nothing.
  SetStandin(L"VynConsole", L"output", L"noise\\r\\nadd emulator successful:Vyn_9");
  EXPECT_EQ("Vyn_9", AddEmulatorInstance(state_, services_, "7", true));
  SetStandin(L"VynConsole", L"output", L"");
  SetStandin(L"VynConsole", L"exit_code", L"3");
  EXPECT_EQ("", AddEmulatorInstance(state_, services_, "7", true));
  EXPECT_TRUE(Logged("add emulator failed!"));
}

TEST_F(LaunchStageTest, StartPackageUsesAnExistingInstanceOrAddsOne) {
  settings_.start_package = L"com.example.game";
  SetStandin(L"VynConsole", L"record", record_);
  PrepareStartPackage(state_, services_);  // none yet: the console adds "Vyn"
  EXPECT_NE(std::wstring::npos, state_.start_command.find(L" -clone:\"Vyn\" -closeGuideHelper"));
  EXPECT_NE(std::wstring::npos, state_.start_command.find(L"\\\"packageName\\\":\\\"com.example.game\\\""));
  std::string before = ReadTextFile(record_);
  state_.start_command = L"-startcmd-value";
  PrepareStartPackage(state_, services_);  // "Vyn" has system_type 7 now
  EXPECT_EQ(before, ReadTextFile(record_));  // no second "add"
  EXPECT_NE(std::wstring::npos, state_.start_command.find(L" -clone:\"Vyn\" -closeGuideHelper"));
}

TEST_F(LaunchStageTest, NameParametersFromTheOwnFileName) {
  hooks_.own_executable = L"C:\\Downloads\\VynPack_com.example.game.exe";
  ReadInstallerNameParameters(state_, services_, hooks_);
  EXPECT_TRUE(state_.named_installer);
  EXPECT_EQ(L"-installerName:\"VynPack_com.example.game.exe\" -gameSource:\"\" -packageName:\"com.example.game\"",
            state_.start_parameters);
  EXPECT_TRUE(Logged("ver_computer Install Param："));
}

TEST_F(LaunchStageTest, InstalledImageVersionFromThePlayer) {
  settings_.image_version.clear();
  SetStandin(L"Vyn", L"rom_ver", L"5");
  ReadInstalledImageVersion(state_, services_);
  EXPECT_EQ("5", settings_.image_version);
  // rom_ver.ini is the user's to write: anything but digits is refused.
  for (const wchar_t* hostile : {L"7 -systemtype:9", L"..\\..\\x", L"7\"", L"-1", L"12345"}) {
    SCOPED_TRACE(util::WideToUtf8(hostile));
    settings_.image_version.clear();
    SetStandin(L"Vyn", L"rom_ver", hostile);
    ReadInstalledImageVersion(state_, services_);
    EXPECT_EQ("", settings_.image_version);
    EXPECT_TRUE(Logged("rom version refused:"));
  }
}

// The service folder is copied into the user's roaming folder, where the
// user may have put links. The copy replaces what is there (a read-only
// file included); a link in place of the service folder (a junction on
// Windows, a Unix symbolic link under Wine) or of one of its files is never
// written through, and what it leads to stays as it was.
TEST_F(LaunchStageTest, ServiceFolderCopyNeverGoesThroughALink) {
  const std::wstring source = settings_.install_folder + L"\\bin\\VynSrv";
  const std::string service = ReadTextFile(source + L"\\service.ini");
  const std::string readme = ReadTextFile(source + L"\\readme.txt");
  ASSERT_FALSE(service.empty());
  const std::wstring outside = temp_.Join(L"System32");
  ASSERT_TRUE(::CreateDirectoryW(outside.c_str(), nullptr));
  ASSERT_TRUE(util::testing::WriteTextFile(outside + L"\\service.ini", "system file"));
  ASSERT_TRUE(util::testing::WriteTextFile(outside + L"\\readme.txt", "system file"));

  struct Case {
    const wchar_t* roaming;
    const char* plant;  // "none", "folder link", "file link"
  } cases[] = {{L"Roaming1", "none"}, {L"Roaming2", "folder link"}, {L"Roaming3", "file link"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plant);
    const std::wstring roaming = temp_.Join(c.roaming);
    const std::wstring target = roaming + L"\\VynSrv";
    ASSERT_TRUE(::CreateDirectoryW(roaming.c_str(), nullptr));
    testing::ScopedShellFolder appdata(L"AppData", roaming);
    ASSERT_EQ(roaming, util::SpecialFolderPath(CSIDL_APPDATA, false));
    const std::string plant = c.plant;
    if (plant == "none") {
      ASSERT_TRUE(::CreateDirectoryW(target.c_str(), nullptr));
      ASSERT_TRUE(util::testing::WriteTextFile(target + L"\\service.ini", "stale"));
      ASSERT_TRUE(::SetFileAttributesW((target + L"\\service.ini").c_str(), FILE_ATTRIBUTE_READONLY));
    } else if (plant == "folder link") {
      ASSERT_TRUE(util::testing::MakeFolderLink(target, outside));
    } else {
      ASSERT_TRUE(::CreateDirectoryW(target.c_str(), nullptr));
      ASSERT_TRUE(util::testing::MakeFileLink(target + L"\\service.ini", outside + L"\\service.ini"));
    }
    MoveServiceFolder(state_, services_);
    EXPECT_EQ("system file", ReadTextFile(outside + L"\\service.ini"));
    EXPECT_EQ("system file", ReadTextFile(outside + L"\\readme.txt"));
    if (plant == "none") {
      EXPECT_EQ(service, ReadTextFile(target + L"\\service.ini"));
      EXPECT_EQ(readme, ReadTextFile(target + L"\\readme.txt"));
    } else if (plant == "folder link") {
      EXPECT_TRUE(Logged("service folder refused:")) << LogText();
    } else {
      EXPECT_EQ(readme, ReadTextFile(target + L"\\readme.txt")) << "the rest is copied";
    }
  }
}

}  // namespace
}  // namespace stages
