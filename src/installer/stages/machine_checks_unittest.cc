#include "installer/stages/machine_checks.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>

#include "app/app_config.h"
#include "app/config_file.h"
#include "app/install_settings.h"
#include "installer/stages/testdata/fake_machine.h"
#include "installer/testdata/installer_test_support.h"
#include "util/testdata/test_support.h"
#include "util/folder_walk.h"
#include "util/text_convert.h"

namespace stages {
namespace {

using testing::FakeMachine;
using testing::RecordingReportSender;

constexpr uint64_t kMiB = uint64_t{1} << 20;

class MachineChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = installer::testing::ShippedSettings(L"D:\\Games\\Vyn");
    settings_.local_app_data_folder = L"C:\\users\\me\\AppData\\Local";
    settings_.language_code = "vyn_cn";
    machine_.program_files = temp_.Join(L"Program Files");
    ASSERT_TRUE(::CreateDirectoryW(machine_.program_files.c_str(), nullptr));
    services_.settings = &settings_;
    services_.profile = profile_.get();
    services_.config_files = &config_;
    services_.machine = &machine_;
    services_.tools = &TheRealStageTools();
    services_.reports = &reports_;
    services_.prompter = &prompter_;
  }

  util::testing::ScopedTempDir temp_;
  app::InstallSettings settings_;
  std::unique_ptr<app::IAppConfig> profile_ = app::CreateAppConfigByName("Normal");
  app::CConfigFile config_;
  FakeMachine machine_;
  RecordingReportSender reports_;
  AnsweringPrompter prompter_;
  StageServices services_;
  SessionState state_;
};

TEST(FreeMiBTest, CountsWholeMiBAcrossTheHighWord) {
  EXPECT_EQ(FreeMiB(0), 0);
  EXPECT_EQ(FreeMiB(kMiB - 1), 0);
  EXPECT_EQ(FreeMiB(1024 * kMiB), 1024);
  EXPECT_EQ(FreeMiB(1024 * kMiB - 1), 1023);
  EXPECT_EQ(FreeMiB((uint64_t{5} << 32) + 3 * kMiB), 5 * 4096 + 3);
}

// The initialisation checks at their edges: the first failure decides.
TEST_F(MachineChecksTest, ThresholdsAtTheirEdges) {
  struct Case {
    const char* name;
    int os;
    uint64_t free_bytes;
    int processors;
    int code;
    const char* text_key;
    const char* error_key;
  } cases[] = {
      {"exactly 1024 MiB, 2 processors", 10, 1024 * kMiB, 2, 0, "", ""},
      {"one byte short of 1024 MiB", 10, 1024 * kMiB - 1, 2, 106, "DiskSpace", "Freedisksize"},
      {"1 processor with enough space", 10, 1024 * kMiB, 1, 105, "CPUtype", "CPU"},
      {"1 processor and too little space", 10, 1023 * kMiB, 1, 106, "DiskSpace", "Freedisksize"},
      {"system too old", -999, 1023 * kMiB, 1, 102, "System", "Operating system"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state_ = SessionState();
    reports_.sent.clear();
    machine_.os_version = c.os;
    machine_.free_bytes = c.free_bytes;
    machine_.processors = c.processors;
    int code = -1;
    EXPECT_EQ(RunMachineChecks(state_, services_, &code), c.code == 0);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(state_.error_code, c.code);
    EXPECT_EQ(state_.error_text_key, c.text_key);
    EXPECT_EQ(state_.error_key, c.error_key);
    if (c.code == 0) {
      EXPECT_TRUE(reports_.sent.empty());
    } else {
      // Exactly one diagnose report, on the failure job, carrying the key.
      ASSERT_EQ(reports_.sent.size(), 1u);
      EXPECT_EQ(reports_.sent[0].first, ReportJob::kFailure);
      const std::string& url = reports_.sent[0].second;
      EXPECT_NE(url.find("/diagnose?"), std::string::npos);
      EXPECT_NE(url.find(std::string("&failMsg=") + c.error_key + "&result=1&installType=normal"),
                std::string::npos)
          << url;
    }
  }
  // The space asked about is the local application data folder's drive.
  EXPECT_EQ(machine_.free_asked.back(), L"C:\\");
  // The write check cleaned up after itself.
  EXPECT_FALSE(util::testing::Exists(machine_.program_files + L"\\Vyn_test"));
}

TEST_F(MachineChecksTest, ProgramFilesThatCannotBeWrittenFailsWith103) {
  // A plain file where the folder would have to be created.
  ASSERT_TRUE(util::testing::WriteTextFile(temp_.Join(L"file"), "x"));
  machine_.program_files = temp_.Join(L"file");
  int code = 0;
  EXPECT_FALSE(RunMachineChecks(state_, services_, &code));
  EXPECT_EQ(code, 103);
  EXPECT_EQ(state_.error_key, "Authority");
}

// A folder in which nobody, root included, can create anything: Linux's
// immutable attribute (chattr +i) on a folder under /tmp, which Wine shows
// as Z:\tmp\... Wine starts Unix programs but gives no handle to wait on,
// so chattr runs under sh, which writes its exit code to a marker file once
// it is done; the effect is then probed once, under a name never used before
// (Wine may finish removing an earlier probe only after RemoveDirectoryW
// returns, so a reused name can look like a refused one).
class ImmutableFolder {
 public:
  explicit ImmutableFolder(const std::string& name)
      : unix_path_("/tmp/" + name + "." + std::to_string(::GetCurrentProcessId())),
        path_(ToWindowsPath(unix_path_)) {
    (void)::CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~ImmutableFolder() {
    if (SetImmutable(false)) (void)util::DeleteFolderTree(path_, true);
  }
  const std::wstring& path() const { return path_; }

  // True once chattr has reported success and creating an entry fails (or,
  // to undo, works again).
  bool SetImmutable(bool on) {
    const std::string marker = unix_path_ + ".chattr";
    const std::wstring marker_path = ToWindowsPath(marker);
    (void)::DeleteFileW(marker_path.c_str());
    std::wstring command = util::Utf8ToWide(
        "Z:\\bin\\sh -c \"/usr/bin/chattr " + std::string(on ? "+i " : "-i ") + unix_path_ +
        "; echo $? >" + marker + ".tmp; mv " + marker + ".tmp " + marker + "\"");
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &info))
      return false;
    if (info.hProcess) ::CloseHandle(info.hProcess);
    if (info.hThread) ::CloseHandle(info.hThread);
    // Under load, Wine can take seconds to start a Unix program.
    std::string exit_code;
    for (int i = 0; i < 1200 && exit_code.empty(); ++i) {
      exit_code = util::testing::ReadTextFile(marker_path);
      if (exit_code.empty()) ::Sleep(100);
    }
    (void)::DeleteFileW(marker_path.c_str());
    if (exit_code.rfind("0", 0) != 0) return false;
    const std::wstring probe = path_ + L"\\probe." + std::to_wstring(++probes_);
    const bool created = ::CreateDirectoryW(probe.c_str(), nullptr) != FALSE;
    if (created) (void)::RemoveDirectoryW(probe.c_str());
    return created != on;
  }

 private:
  static std::wstring ToWindowsPath(const std::string& unix_path) {
    std::wstring path = L"Z:" + util::Utf8ToWide(unix_path);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
  }

  int probes_ = 0;
  std::string unix_path_;
  std::wstring path_;
};

// "Vyn_test" already there as a plain file in a folder nobody can write:
// the check must not take the existing name for a folder it could create.
TEST_F(MachineChecksTest, ExistingVynTestFileIsNoProofOfWriting) {
  ImmutableFolder folder("vyn_program_files");
  ASSERT_TRUE(util::testing::WriteTextFile(folder.path() + L"\\Vyn_test", "x"));
  if (!folder.SetImmutable(true)) GTEST_SKIP() << "chattr +i is not available here";
  machine_.program_files = folder.path();
  int code = 0;
  EXPECT_FALSE(RunMachineChecks(state_, services_, &code));
  EXPECT_EQ(code, 103);
  EXPECT_EQ(state_.error_key, "Authority");
  // The fault is shown above; the rest needs the folder writable again.
  ASSERT_TRUE(folder.SetImmutable(false)) << "chattr -i did not take effect";
  // Writable again: the check passes and leaves nothing of its own behind.
  state_ = SessionState();
  EXPECT_TRUE(RunMachineChecks(state_, services_, &code));
  EXPECT_EQ(util::testing::TreeManifest(folder.path()).find("Vyn_test."), std::string::npos);
}

TEST_F(MachineChecksTest, InstallDriveNeedsMoreThan2047MiB) {
  machine_.free_bytes = 2048 * kMiB;
  EXPECT_TRUE(CheckInstallDriveSpace(state_, services_));
  EXPECT_EQ(machine_.free_asked.back(), L"D:\\");
  machine_.free_bytes = 2048 * kMiB - 1;
  EXPECT_FALSE(CheckInstallDriveSpace(state_, services_));
  EXPECT_EQ(state_.error_code, 106);
  EXPECT_EQ(state_.error_text, L"FREEDISK1DFREEDISK2");
  EXPECT_EQ(state_.error_key, "");
  EXPECT_FALSE(state_.help_link.empty());
}

TEST(InstallPathSyntaxTest, PathTable) {
  struct Case {
    const wchar_t* path;
    bool valid;
    bool valid_in_edit_field;
  } cases[] = {
      {L"D:\\Program Files\\Vyn", true, true},
      {L"D:\\Vyn.", false, false},           // ends in a dot
      {L"D:\\my.\\Vyn", false, false},       // ".\"
      {L"D:\\.hidden\\Vyn", false, false},   // "\."
      {L"D:\\", true, true},                 // the drive root by the second branch
      {L"D:", false, false},
      {L"D:\\a\\\\b", true, false},          // doubled backslash: the edit field refuses
      {L"D:\\a|b", false, false},
      {L"D:\\a:b", false, false},
      {L"D:\\a/b", false, false},
      {L"1:\\Vyn", false, false},
      {L"\\\\server\\share\\Vyn", false, false},
      {L"D:\\游戏\\Vyn", true, true},
      {L"D:\\Vyn\\", true, true},            // a backslash may end it
      {L"D:\\a?", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(util::WideToUtf8(c.path));
    EXPECT_EQ(IsSyntaxValidInstallPath(c.path), c.valid);
    EXPECT_EQ(IsSyntaxValidInstallPath(c.path, true), c.valid_in_edit_field);
  }
}

TEST(CompleteChosenFolderTest, AppendsTheFolderWordOnce) {
  EXPECT_EQ(CompleteChosenFolder(L"D:\\Games", L"Vyn"), L"D:\\Games\\Vyn");
  EXPECT_EQ(CompleteChosenFolder(L"D:\\Games\\Vyn", L"Vyn"), L"D:\\Games\\Vyn");
  EXPECT_EQ(CompleteChosenFolder(L"D:\\Games\\vyn", L"Vyn"), L"D:\\Games\\vyn\\Vyn");
  EXPECT_EQ(CompleteChosenFolder(L"D:\\", L"Vyn"), L"D:\\Vyn");  // a drive root
}

TEST_F(MachineChecksTest, AcceptableFolderRules) {
  machine_.drive_type = DRIVE_FIXED;
  EXPECT_TRUE(IsAcceptableInstallPath(services_, L"D:\\Games\\Vyn"));
  EXPECT_FALSE(IsAcceptableInstallPath(services_, L"D:\\100%\\Vyn"));
  machine_.drive_type = DRIVE_REMOTE;
  EXPECT_FALSE(IsAcceptableInstallPath(services_, L"D:\\Games\\Vyn"));
  machine_.drive_type = DRIVE_REMOVABLE;
  EXPECT_FALSE(IsAcceptableInstallPath(services_, L"D:\\Games\\Vyn"));
  // A folder of a 360 installation.
  machine_.drive_type = DRIVE_FIXED;
  const std::wstring folder = temp_.Join(L"360");
  ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
  EXPECT_TRUE(IsAcceptableInstallPath(services_, folder));
  ASSERT_TRUE(::CreateDirectoryW((folder + L"\\360Safe").c_str(), nullptr));
  EXPECT_FALSE(IsAcceptableInstallPath(services_, folder));
}

TEST_F(MachineChecksTest, CharactersTheCodePageCannotHoldAreRefused) {
  machine_.code_page = 1252;
  EXPECT_TRUE(CheckPathCharacters(state_, services_, L"D:\\Spiele\\Vyn"));
  EXPECT_TRUE(prompter_.asked().empty());
  EXPECT_FALSE(CheckPathCharacters(state_, services_, L"D:\\游戏\\Vyn"));
  ASSERT_EQ(prompter_.asked().size(), 1u);
  EXPECT_EQ(prompter_.asked()[0].text, L"Character");
  machine_.code_page = 936;
  EXPECT_TRUE(CheckPathCharacters(state_, services_, L"D:\\Ελλάδα\\Vyn"));
}

TEST_F(MachineChecksTest, Fat32EndsTheSessionWith109) {
  machine_.file_system = L"NTFS";
  EXPECT_TRUE(CheckFileSystem(state_, services_, L"E:\\Vyn"));
  machine_.file_system = L"FAT32";
  EXPECT_FALSE(CheckFileSystem(state_, services_, L"E:\\Vyn"));
  EXPECT_EQ(state_.error_code, 109);
  EXPECT_EQ(state_.error_text_key, "Fat");
  EXPECT_EQ(state_.error_key, "");
}

TEST_F(MachineChecksTest, MemoryIntegrityAndDisplayDepth) {
  EXPECT_FALSE(CheckMemoryIntegrity(state_, services_));  // no value: nothing asked
  EXPECT_TRUE(prompter_.asked().empty());
  machine_.memory_integrity_present = true;
  machine_.memory_integrity = 1;
  EXPECT_TRUE(CheckMemoryIntegrity(state_, services_));
  ASSERT_EQ(prompter_.asked().size(), 1u);
  EXPECT_EQ(prompter_.asked()[0].mode, PromptMode::kRestart);
  EXPECT_EQ(prompter_.asked()[0].text, L"VBS");
  EXPECT_EQ(machine_.memory_integrity, 0u);
  // Declined: the protection stays on.
  machine_.memory_integrity = 1;
  prompter_.set_answer(false);
  EXPECT_FALSE(CheckMemoryIntegrity(state_, services_));
  EXPECT_EQ(machine_.memory_integrity, 1u);
  prompter_.set_answer(true);

  machine_.bits_per_pixel = 32;
  EnsureTrueColor(services_);
  EXPECT_TRUE(machine_.depth_changes.empty());
  machine_.bits_per_pixel = 16;
  EnsureTrueColor(services_);
  EXPECT_EQ(machine_.depth_changes, std::vector<int>{32});
}

TEST_F(MachineChecksTest, WordSizeFromTheSeam) {
  machine_.is_64bit = false;
  settings_.is_64bit_system = true;
  EXPECT_TRUE(DetectWordSize(services_));
  EXPECT_FALSE(settings_.is_64bit_system);
  machine_.word_size_known = false;
  EXPECT_FALSE(DetectWordSize(services_));
}

}  // namespace
}  // namespace stages
