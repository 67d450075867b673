// The earlier installation's data over a real fixture installation in the
// Wine prefix: registry keys, install tree, stand-in console and quit tool
// really run, archives made and changed by the real 7-Zip tool.
#include "installer/stages/old_data.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>

#include "app/app_config.h"
#include "app/config_file.h"
#include "installer/registration_names.h"
#include "installer/registry_view.h"
#include "installer/shortcuts.h"
#include "installer/stage_log.h"
#include "installer/stages/deletion_guard.h"
#include "installer/stages/image_migration.h"
#include "installer/stages/machine_checks.h"
#include "installer/stages/previous_install.h"
#include "installer/stages/testdata/earlier_installation.h"
#include "installer/stages/testdata/fake_machine.h"
#include "util/file_util.h"
#include "util/folder_walk.h"
#include "util/special_folder.h"
#include "util/scoped_handle.h"
#include "util/testdata/link_entries.h"
#include "util/testdata/test_support.h"
#include "util/text_convert.h"

namespace stages {
namespace {

using testing::EarlierInstallation;
using testing::EarlierInstallationSpec;
using testing::TreeListing;
using util::testing::Exists;

std::vector<std::string>* g_lines = nullptr;
void CollectLine(installer::LogWhen, const char*, int, const std::string& text) {
  if (g_lines) g_lines->push_back(text);
}

std::wstring Ini(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
  wchar_t value[256] = {};
  ::GetPrivateProfileStringW(section, key, L"<missing>", value, 256, file.c_str());
  return value;
}

bool HasSection(const std::wstring& file, const wchar_t* section) {
  wchar_t names[4096] = {};
  ::GetPrivateProfileSectionNamesW(names, 4096, file.c_str());
  for (const wchar_t* p = names; *p; p += wcslen(p) + 1) {
    if (_wcsicmp(p, section) == 0) return true;
  }
  return false;
}

size_t IndexOf(const std::vector<std::string>& lines, const std::string& text) {
  auto it = std::find(lines.begin(), lines.end(), text);
  return it == lines.end() ? std::string::npos : size_t(it - lines.begin());
}

class OldDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop_ = temp_.Join(L"Desktop");
    ASSERT_TRUE(::CreateDirectoryW(desktop_.c_str(), nullptr));
    desktop_redirect_ = std::make_unique<testing::ScopedShellFolder>(L"Desktop", desktop_);
    g_lines = &lines_;
    old_sink_ = installer::SetStageLogSink(&CollectLine);
  }
  void TearDown() override {
    installer::SetStageLogSink(old_sink_);
    g_lines = nullptr;
    if (built_) testing::RemoveEarlierInstallationKeys(settings_, *profile_);
    // CreateShortcut readies its start-menu folder whatever the kind.
    ::RemoveDirectoryW(
        installer::ShortcutFolder(installer::kStartMenuShortcut, L"\\VynOldDataTest").c_str());
    desktop_redirect_.reset();
  }

  void Build(const EarlierInstallationSpec& spec = EarlierInstallationSpec()) {
    ASSERT_EQ(testing::BuildEarlierInstallation(temp_.Join(L"fixture"), spec, *profile_, &where_),
              "");
    built_ = true;
    settings_ = testing::FixtureSettings(where_);
    settings_.install_folder = L"C:\\elsewhere\\Vyn";  // detection must replace it
    services_.settings = &settings_;
    services_.profile = profile_.get();
    services_.config_files = &config_;
    services_.machine = &machine_;
    services_.tools = &TheRealStageTools();
    services_.reports = &reports_;
    services_.prompter = &prompter_;
    ASSERT_TRUE(DetectPreviousInstallation(state_, services_));
  }

  void Shortcut(const std::wstring& name, const std::wstring& target) {
    installer::CreateShortcut({L"\\VynOldDataTest", where_.install_folder}, target,
                              installer::kDesktopShortcut, name, L"", L"");
    ASSERT_TRUE(Exists(desktop_ + L"\\" + name));
  }

  std::wstring Bin() const { return where_.install_folder + L"\\bin"; }
  std::wstring Store() const { return Bin() + L"\\BigvynVMS"; }
  std::wstring UserData() const { return where_.user_data_folder; }

  util::testing::ScopedTempDir temp_;
  std::wstring desktop_;
  std::unique_ptr<testing::ScopedShellFolder> desktop_redirect_;
  std::vector<std::string> lines_;
  installer::StageLogSink old_sink_ = nullptr;
  EarlierInstallation where_;
  bool built_ = false;
  app::InstallSettings settings_;
  std::unique_ptr<app::IAppConfig> profile_ = app::CreateAppConfigByName("Normal");
  app::CConfigFile config_;
  testing::FakeMachine machine_;
  testing::RecordingReportSender reports_;
  AnsweringPrompter prompter_;
  StageServices services_;
  SessionState state_;
};

TEST_F(OldDataTest, DetectionReadsTheFixture) {
  Build();
  EXPECT_TRUE(state_.previous_installation);
  EXPECT_TRUE(state_.overlay);
  EXPECT_TRUE(state_.previous_data_usable);
  EXPECT_EQ(state_.previous_folder, where_.install_folder);
  EXPECT_EQ(settings_.install_folder, where_.install_folder);
  EXPECT_EQ(state_.installed_version, L"7.0.1.0");

  // Instance folder -> settings file.
  EXPECT_EQ(InstanceSettingsFile(L"Vyn", services_), UserData() + L"\\conf.ini");
  EXPECT_EQ(InstanceSettingsFile(L"vyn", services_), UserData() + L"\\conf.ini");
  EXPECT_EQ(InstanceSettingsFile(L"Vyn_12", services_), UserData() + L"\\clone_Vyn_12_conf.ini");
  EXPECT_EQ(InstanceSettingsFile(L"Vyn_a", services_), L"");
  EXPECT_EQ(InstanceSettingsFile(L"vyn_3", services_), L"");  // the prefix is case-sensitive
  EXPECT_EQ(InstanceSettingsFile(L"Vyn_3x", services_), L"");
}

TEST_F(OldDataTest, EditionDecidesWhetherDataMayBeKept) {
  EarlierInstallationSpec spec;
  spec.edition_code = L"tw";
  Build(spec);
  EXPECT_FALSE(state_.previous_data_usable);
  // Without "Channel" the earlier bin\language.ini decides ("vyn_cn").
  const installer::RegistrationNames names = installer::MakeRegistrationNames(settings_, *profile_);
  ASSERT_TRUE(installer::WriteRegistryText(HKEY_LOCAL_MACHINE, names.vendor_key, L"Channel", L""));
  EXPECT_TRUE(IsSameEdition(services_, where_.install_folder));
  ASSERT_TRUE(util::testing::WriteTextFile(Bin() + L"\\language.ini",
                                           "[language]\r\nlanguage=vyn_tw\r\n"));
  EXPECT_FALSE(IsSameEdition(services_, where_.install_folder));
  settings_.check_edition = false;
  EXPECT_TRUE(IsSameEdition(services_, where_.install_folder));
}

TEST_F(OldDataTest, ProgramNamesInOrderAndCleanAll) {
  Build();
  settings_.adb_executable = L"adb.exe";
  settings_.vm_handle_executable = L"VynVMHandle.exe";
  std::vector<std::pair<std::wstring, bool>> names = ProductProgramNames(services_);
  ASSERT_FALSE(names.empty());
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  auto flag = [&](const std::wstring& name) {
    for (const auto& [n, f] : names) {
      if (n == name) return f ? 1 : 0;
    }
    return -1;
  };
  EXPECT_EQ(flag(L"Vyn.exe"), 1);
  EXPECT_EQ(flag(L"7za.exe"), 1);
  EXPECT_EQ(flag(L"adb.exe"), 1);
  EXPECT_EQ(flag(L"VynVMHandle.exe"), 0);
  EXPECT_EQ(flag(L"uninst.exe"), 0);

  // Clean-all only in a silent installation started with "-cleanall".
  EXPECT_FALSE(CleanAllInstances(state_, services_));
  settings_.silent = true;
  settings_.clean_all = true;
  EXPECT_TRUE(CleanAllInstances(state_, services_));
  EXPECT_FALSE(Exists(Store()));
  EXPECT_TRUE(Exists(Bin() + L"\\Vyn.exe"));
}

TEST(InstalledVersionTest, OldUpTo6500) {
  EXPECT_TRUE(IsOldInstalledVersion(L"6.5.0.0"));
  EXPECT_TRUE(IsOldInstalledVersion(L"6.4.9.9"));
  EXPECT_FALSE(IsOldInstalledVersion(L"7.0.1.0"));
  EXPECT_FALSE(IsOldInstalledVersion(L"10.0.0.1"));
  EXPECT_TRUE(IsBeforeVersion6(L"5.9.0.1"));
  EXPECT_FALSE(IsBeforeVersion6(L"6.0.0.0"));
  EXPECT_FALSE(IsBeforeVersion6(L"5.9.0"));
}

// Keep: the programs are closed, the earlier shortcuts replaced, the
// instances reset, both migrations run in order for image version 7, the
// data disks stay, the 7.0.1.0 preview rule and the skin rule apply. The
// resulting install tree is compared entry by entry.
TEST_F(OldDataTest, KeepLeavesExactlyTheExpectedTree) {
  Build();
  const std::wstring record = temp_.Join(L"console.txt");
  ::SetEnvironmentVariableW(L"VYN_STANDIN_VYNCONSOLE_RECORD", record.c_str());
  ::SetEnvironmentVariableW(L"VYN_STANDIN_VYN_RUN_MS", L"60000");
  util::ScopedHandle player = util::testing::StartProgram(L"\"" + Bin() + L"\\Vyn.exe\" -s");
  ::SetEnvironmentVariableW(L"VYN_STANDIN_VYN_RUN_MS", nullptr);
  ASSERT_TRUE(player);

  Shortcut(L"Vyn.lnk", Bin() + L"\\Vyn.exe");                      // an earlier name: replaced
  Shortcut(L"My emulator.lnk", Bin() + L"\\Vyn.exe");              // the user's own: kept
  Shortcut(L"模拟器助手.lnk", Bin() + L"\\MultiDeckManager.exe");  // always replaced
  Shortcut(L"Notes.lnk", UserData() + L"\\conf.ini");              // not the product's

  ASSERT_TRUE(ConfirmOldDataChoice(state_, services_, true));
  EXPECT_TRUE(prompter_.asked().empty());  // keeping needs no confirmation
  ApplyOldDataChoice(state_, services_, true);
  ::SetEnvironmentVariableW(L"VYN_STANDIN_VYNCONSOLE_RECORD", nullptr);

  EXPECT_TRUE(state_.keep_data);
  EXPECT_EQ(state_.last_default_android_version, "4");
  EXPECT_NE(IndexOf(lines_, "get last def android ver is:4"), std::string::npos);
  EXPECT_NE(util::testing::ReadTextFile(record).find("plus"), std::string::npos);
  EXPECT_NE(IndexOf(lines_, "DoSomeClean exit_code::0"), std::string::npos);
  EXPECT_EQ(::WaitForSingleObject(player.get(), 10000), WAIT_OBJECT_0);  // the quit tool ended it
  EXPECT_FALSE(Exists(desktop_ + L"\\Vyn.lnk"));
  EXPECT_TRUE(Exists(desktop_ + L"\\My emulator.lnk"));
  EXPECT_FALSE(Exists(desktop_ + L"\\模拟器助手.lnk"));
  EXPECT_TRUE(Exists(desktop_ + L"\\Notes.lnk"));
  EXPECT_FALSE(Exists(UserData() + L"\\preview"));  // 7.0.1.0: previews go even when kept

  ResetInstanceSettings(state_, services_);
  const std::wstring conf = UserData() + L"\\conf.ini";
  EXPECT_FALSE(HasSection(conf, L"custom"));
  EXPECT_FALSE(HasSection(conf, L"Location"));
  EXPECT_EQ(Ini(conf, L"setting", L"app_pass_list_timestamp"), L"<missing>");
  EXPECT_EQ(Ini(conf, L"setting", L"app_notice_list_timestamp"), L"<missing>");
  EXPECT_EQ(Ini(conf, L"setting", L"app_key_type_timestamp"), L"<missing>");
  EXPECT_EQ(Ini(conf, L"setting", L"loadingpage_show"), L"true");
  EXPECT_EQ(Ini(conf, L"setting", L"loadingpage_pack_info"), L"");
  EXPECT_EQ(Ini(conf, L"setting", L"vm_brand"), L"brand");  // 7.0.1.0 is not old
  EXPECT_EQ(Ini(conf, L"setting", L"keepme"), L"yes");
  // Vyn_a matches no settings file: its file is left alone.
  EXPECT_TRUE(HasSection(UserData() + L"\\clone_Vyn_a_conf.ini", L"custom"));

  MigrateImages(state_, services_, "7");
  // Generation 4 first, then 5, each removing its generation's instances.
  const std::string vyn = "delete path:" + util::WideToUtf8(Store() + L"\\Vyn");
  const std::string vyn_1 = "delete path:" + util::WideToUtf8(Store() + L"\\Vyn_1");
  ASSERT_NE(IndexOf(lines_, vyn), std::string::npos);
  ASSERT_NE(IndexOf(lines_, vyn_1), std::string::npos);
  EXPECT_LT(IndexOf(lines_, vyn), IndexOf(lines_, vyn_1));

  CleanDownloadLeftovers(state_, services_);

  std::vector<std::wstring> expected = {
      L"D bin", L"F bin\\MultiDeckManager.exe", L"F bin\\Vyn.exe", L"F bin\\VynConsole.exe",
      L"F bin\\language.ini", L"F bin\\vtquit32.exe", L"F bin\\vtquit64.exe",
      L"D bin\\BigvynVMS",
      L"D bin\\BigvynVMS\\Vyn", L"F bin\\BigvynVMS\\Vyn\\Vyn-disk2.vmdk",
      L"D bin\\BigvynVMS\\Vyn_1", L"F bin\\BigvynVMS\\Vyn_1\\Vyn_1-disk2.vmdk",
      L"D bin\\BigvynVMS\\Vyn_2", L"F bin\\BigvynVMS\\Vyn_2\\Vyn_2.vbox",
      L"F bin\\BigvynVMS\\Vyn_2\\Vyn_2-disk1.vmdk", L"F bin\\BigvynVMS\\Vyn_2\\Vyn_2-disk2.vmdk",
      L"D bin\\BigvynVMS\\Vyn_2\\preview_cache", L"F bin\\BigvynVMS\\Vyn_2\\preview_cache\\shot.png",
      L"D bin\\BigvynVMS\\Vyn_a", L"F bin\\BigvynVMS\\Vyn_a\\Vyn_a.vbox",
      L"F bin\\BigvynVMS\\Vyn_a\\Vyn_a-disk1.vmdk", L"F bin\\BigvynVMS\\Vyn_a\\Vyn_a-disk2.vmdk",
      L"D bin\\BigvynVMS\\Vyn_a\\preview_cache", L"F bin\\BigvynVMS\\Vyn_a\\preview_cache\\shot.png",
      L"D bin\\data",
      L"D bin\\data\\base4", L"F bin\\data\\base4\\base4-disk1.vmdk",
      L"F bin\\data\\base4\\base4-disk2.vmdk", L"F bin\\data\\base4\\base4.vbox",
      L"D bin\\data\\base5", L"F bin\\data\\base5\\base5-disk1.vmdk",
      L"F bin\\data\\base5\\base5-disk2.vmdk", L"F bin\\data\\base5\\base5.vbox",
      L"F bin\\base4-disk", L"F bin\\base5-disk", L"F bin\\base5.vbox",
      L"D bin\\pipe", L"F bin\\pipe\\base4.vbox",
  };
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(TreeListing(where_.install_folder), expected);
  // The renamed archive entries were unpacked with their new names.
  EXPECT_EQ(util::testing::ReadTextFile(Bin() + L"\\data\\base4\\base4-disk2.vmdk"), "gen4 disk2");
  EXPECT_EQ(util::testing::ReadTextFile(Store() + L"\\Vyn\\Vyn-disk2.vmdk"), "user data of Vyn");

  // The skin of this installer version stays, other skins and loose files go.
  std::vector<std::wstring> user_data = TreeListing(UserData());
  auto has = [&](const std::wstring& line) {
    return std::find(user_data.begin(), user_data.end(), line) != user_data.end();
  };
  EXPECT_TRUE(has(L"F skin\\skin_7062\\img\\a.png"));
  EXPECT_FALSE(has(L"D skin\\skin_7061_old"));
  EXPECT_FALSE(has(L"F skin\\loose.txt"));
  EXPECT_FALSE(has(L"D vyntemp"));
  EXPECT_FALSE(has(L"F download_conf.ini"));
  EXPECT_TRUE(has(L"F conf.ini"));
  EXPECT_TRUE(has(L"F rom_ver.ini"));

  // Kept data survives a later clean-all of the same session.
  settings_.silent = true;
  settings_.clean_all = true;
  EXPECT_FALSE(CleanAllInstances(state_, services_));
  EXPECT_TRUE(Exists(Store() + L"\\Vyn_2\\Vyn_2-disk2.vmdk"));
  util::testing::EndChild(player);
}

TEST_F(OldDataTest, ExistingNewLayoutIsLeftAlone) {
  Build();
  const std::wstring base4 = Bin() + L"\\data\\base4";
  ASSERT_EQ(::SHCreateDirectoryExW(nullptr, base4.c_str(), nullptr), ERROR_SUCCESS);
  for (const wchar_t* name : {L"base4.vbox", L"base4-disk1.vmdk", L"base4-disk2.vmdk"}) {
    ASSERT_TRUE(util::testing::WriteTextFile(base4 + L"\\" + name, "already there"));
  }
  MigrateGeneration4(state_, services_);
  EXPECT_NE(IndexOf(lines_, "base4 exist!"), std::string::npos);
  EXPECT_TRUE(Exists(Bin() + L"\\base-disk"));
  EXPECT_TRUE(Exists(Bin() + L"\\data\\system\\system.img"));
  EXPECT_TRUE(Exists(Store() + L"\\Vyn\\Vyn.vbox"));  // generation 4 instance kept
  EXPECT_EQ(util::testing::ReadTextFile(base4 + L"\\base4-disk1.vmdk"), "already there");
}

TEST_F(OldDataTest, VersionBelow6GetsTheNewMachineDescriptions) {
  EarlierInstallationSpec spec;
  spec.installed_version = L"5.9.0.1";
  Build(spec);
  // An old installation also forgets the VM's brand, maker and model.
  ResetInstanceSettings(state_, services_);
  EXPECT_EQ(Ini(UserData() + L"\\conf.ini", L"setting", L"vm_brand"), L"<missing>");
  EXPECT_EQ(Ini(UserData() + L"\\clone_Vyn_1_conf.ini", L"setting", L"vm_model"), L"<missing>");
  EXPECT_EQ(Ini(UserData() + L"\\conf.ini", L"setting", L"keepme"), L"yes");

  MigrateImages(state_, services_, "7");
  EXPECT_EQ(util::testing::ReadTextFile(Bin() + L"\\data\\base4\\base4.vbox"), "new base4 vbox");
  EXPECT_EQ(util::testing::ReadTextFile(Bin() + L"\\base4.vbox"), "new base4 vbox");
  EXPECT_EQ(util::testing::ReadTextFile(Bin() + L"\\data\\base5\\base5.vbox"), "new base5 vbox");
}

TEST_F(OldDataTest, DeleteEmptiesTheEarlierInstallation) {
  EarlierInstallationSpec spec;
  spec.installed_version = L"7.0.6.0";
  Build(spec);
  ASSERT_TRUE(ConfirmOldDataChoice(state_, services_, false));
  ASSERT_EQ(prompter_.asked().size(), 1u);
  EXPECT_EQ(prompter_.asked()[0].mode, PromptMode::kConfirm);
  EXPECT_EQ(prompter_.asked()[0].text, L"Installed");
  ApplyOldDataChoice(state_, services_, false);
  EXPECT_FALSE(state_.keep_data);
  EXPECT_TRUE(Exists(where_.install_folder));
  EXPECT_TRUE(TreeListing(where_.install_folder).empty());
  EXPECT_FALSE(Exists(where_.local_app_data + L"\\" + profile_->MultiDeckDataFolderName()));
  EXPECT_EQ(TreeListing(UserData()), std::vector<std::wstring>{L"F conf.ini"});
  EXPECT_NE(IndexOf(lines_, "delete old data end"), std::string::npos);
}

TEST_F(OldDataTest, DecliningTheDeletionStartsNothing) {
  Build();
  prompter_.set_answer(false);
  EXPECT_FALSE(ConfirmOldDataChoice(state_, services_, false));
  EXPECT_TRUE(Exists(Bin() + L"\\Vyn.exe"));
}

TEST_F(OldDataTest, PreviewFilesLoseTheirBestEntries) {
  Build();
  EXPECT_EQ(ResetPreviewFiles(state_, services_), 2);
  const std::string text = util::testing::ReadTextFile(UserData() + L"\\preview\\Vyn\\preview");
  EXPECT_EQ(text.find("best"), std::string::npos) << text;
  EXPECT_NE(text.find("\"name\" : \"One\""), std::string::npos) << text;  // styled writer
  // A file that is not JSON is left unchanged.
  const std::wstring broken = UserData() + L"\\preview\\Vyn_1\\preview";
  ASSERT_TRUE(util::testing::WriteTextFile(broken, "{not json"));
  EXPECT_EQ(ResetPreviewFiles(state_, services_), 1);
  EXPECT_EQ(util::testing::ReadTextFile(broken), "{not json");
  EXPECT_NE(IndexOf(lines_, "resetPreviewFile parse failed!"), std::string::npos);
}

// The registry names a folder that must never be emptied: nothing in it is
// deleted, and the rest of the step still runs.
class RefusedDeletionTest : public OldDataTest {
 protected:
  // Builds the fixture, then points "InstallPath" at |folder| holding a copy
  // of the product's player (so only the folder's nature can refuse it).
  void PointRegistryAt(const std::wstring& folder, bool with_player) {
    Build();
    if (with_player) {
      ::SHCreateDirectoryExW(nullptr, (folder + L"\\bin").c_str(), nullptr);
      ASSERT_TRUE(Exists(folder + L"\\bin"));
      ASSERT_TRUE(util::testing::WriteTextFile(folder + L"\\bin\\Vyn.exe", "MZ"));
    }
    ASSERT_TRUE(util::testing::WriteTextFile(folder + L"\\precious.txt", "user file"));
    const installer::RegistrationNames names =
        installer::MakeRegistrationNames(settings_, *profile_);
    ASSERT_TRUE(installer::WriteRegistryText(HKEY_LOCAL_MACHINE, names.vendor_key, L"InstallPath",
                                             folder));
    state_ = SessionState();
    ASSERT_TRUE(DetectPreviousInstallation(state_, services_));
    ASSERT_TRUE(SameFolder(state_.previous_folder, folder));
  }
};

TEST_F(RefusedDeletionTest, FolderWithoutTheProductsPlayer) {
  const std::wstring folder = temp_.Join(L"Some Games");
  ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
  PointRegistryAt(folder, false);
  ApplyOldDataChoice(state_, services_, false);
  EXPECT_EQ(util::testing::ReadTextFile(folder + L"\\precious.txt"), "user file");
  EXPECT_NE(IndexOf(lines_, "delete old data end"), std::string::npos);
  // The rest of the step ran: the user data was cleared except conf.ini.
  EXPECT_EQ(TreeListing(UserData()), std::vector<std::wstring>{L"F conf.ini"});
}

TEST_F(RefusedDeletionTest, UsersShellFolder) {
  const std::wstring folder = temp_.Join(L"Documents");
  ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
  testing::ScopedShellFolder documents(L"Personal", folder);
  PointRegistryAt(folder, true);
  EXPECT_EQ(RefuseToEmptyReason(folder, L"Vyn.exe"), "system or shell folder");
  ApplyOldDataChoice(state_, services_, false);
  EXPECT_EQ(util::testing::ReadTextFile(folder + L"\\precious.txt"), "user file");
  EXPECT_TRUE(Exists(folder + L"\\bin\\Vyn.exe"));
}

// A registry value naming a drive root is checked end to end by
// blackbox.stage (a drive of its own, mapped to a private folder).

TEST(DeletionGuardTest, ProtectedFoldersAreNeverEmptied) {
  wchar_t windows[MAX_PATH] = {};
  ASSERT_TRUE(::GetWindowsDirectoryW(windows, MAX_PATH));
  for (int csidl : {CSIDL_PROFILE, CSIDL_PROGRAM_FILES, CSIDL_SYSTEM, CSIDL_APPDATA,
                    CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_APPDATA}) {
    wchar_t path[MAX_PATH] = {};
    ASSERT_TRUE(::SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE));
    EXPECT_EQ(RefuseToEmptyReason(path, L"Vyn.exe"), "system or shell folder") << csidl;
    EXPECT_EQ(RefuseToEmptyReason(std::wstring(path) + L"\\", L"Vyn.exe"), "system or shell folder");
  }
  EXPECT_EQ(RefuseToEmptyReason(windows, L"Vyn.exe"), "system or shell folder");
  EXPECT_EQ(RefuseToEmptyReason(L"C:\\", L"Vyn.exe"), "drive root");
  EXPECT_EQ(RefuseToEmptyReason(L"c:/", L"Vyn.exe"), "drive root");
  EXPECT_EQ(RefuseToEmptyReason(L"", L"Vyn.exe"), "no folder");
  // Another user's profile is as protected as the current one.
  wchar_t profile[MAX_PATH] = {};
  ASSERT_TRUE(::SHGetSpecialFolderPathW(nullptr, profile, CSIDL_PROFILE, FALSE));
  std::wstring other = profile;
  other = other.substr(0, other.find_last_of(L'\\')) + L"\\someone-else";
  EXPECT_EQ(RefuseToEmptyReason(other, L"Vyn.exe"), "system or shell folder");
}

// A user may turn any folder inside the install folder into a link (the
// folder's ACL lets users modify it). A deletion is judged where its folder
// really is, so a link on the way never leads it out of the folder it must
// stay inside, and a link in the tree is never walked through.
TEST(DeletionGuardTest, LinksOnTheWayNeverLeadOutOfTheFolder) {
  util::testing::ScopedTempDir temp;
  const std::wstring install = temp.Join(L"Vyn");
  const std::wstring outside = temp.Join(L"outside");
  // Each file with its folders.
  auto put = [](const std::wstring& file, const char* text) {
    (void)util::CreateDirectoryTree(file.c_str());
    return util::testing::WriteTextFile(file, text);
  };
  ASSERT_TRUE(put(install + L"\\bin\\Vyn.exe", "MZ"));
  ASSERT_TRUE(put(install + L"\\bin\\real\\a.txt", "x"));
  ASSERT_TRUE(put(install + L"\\x\\y\\b.txt", "x"));
  ASSERT_TRUE(put(outside + L"\\base7\\precious.txt", "user file"));
  ASSERT_TRUE(util::testing::MakeFolderLink(install + L"\\bin\\data", outside));
  SessionState state;

  // Through the link: really outside the install folder, refused.
  EXPECT_FALSE(DeleteFolderGuarded(state, install + L"\\bin\\data\\base7", install));
  EXPECT_FALSE(DeleteFolderGuarded(state, install + L"\\bin\\data\\base7", install,
                                   DeleteMode::kKeepingDataDisks));
  // A folder really inside goes; one not strictly inside is refused.
  EXPECT_FALSE(DeleteFolderGuarded(state, install + L"\\x", install + L"\\x\\y"));
  EXPECT_FALSE(DeleteFolderGuarded(state, install + L"\\x", install + L"\\x"));
  EXPECT_TRUE(Exists(install + L"\\x\\y\\b.txt"));
  EXPECT_TRUE(DeleteFolderGuarded(state, install + L"\\x", install));
  EXPECT_FALSE(Exists(install + L"\\x"));

  // The link itself, and then the whole install folder around it: the link
  // goes as a link where the system lets a handle name it (Windows) and
  // stays otherwise (Wine); what it leads to stays either way.
  (void)DeleteFolderGuarded(state, install + L"\\bin\\data", install);
  (void)EmptyProductFolder(state, install, L"Vyn.exe");
  EXPECT_EQ(util::testing::ReadTextFile(outside + L"\\base7\\precious.txt"), "user file");
  EXPECT_FALSE(Exists(install + L"\\bin\\real\\a.txt"));
  EXPECT_FALSE(Exists(install + L"\\bin\\Vyn.exe"));
}

// The taskbar pin lies in the user's roaming folder: a link in place of its
// folder (a junction on Windows, a Unix symbolic link under Wine) must not
// make the elevated clean-up delete a file of the same name where it leads.
TEST_F(OldDataTest, PinRemovalNeverDeletesThroughALink) {
  Build();
  settings_.product_shortcut_name = L"Vyn.lnk";
  const std::wstring roaming = temp_.Join(L"Roaming");
  const std::wstring pinned = roaming + L"\\Microsoft\\Internet Explorer\\Quick Launch\\User Pinned";
  ASSERT_TRUE(util::CreateDirectoryTree((pinned + L"\\").c_str()));
  testing::ScopedShellFolder appdata(L"AppData", roaming);
  ASSERT_EQ(roaming, util::SpecialFolderPath(CSIDL_APPDATA, false));
  const std::wstring outside = temp_.Join(L"System32");
  ASSERT_TRUE(::CreateDirectoryW(outside.c_str(), nullptr));
  ASSERT_TRUE(util::testing::WriteTextFile(outside + L"\\Vyn.lnk", "system file"));
  ASSERT_TRUE(util::testing::MakeFolderLink(pinned + L"\\TaskBar", outside));

  DoSomeClean(state_, services_, true);
  EXPECT_EQ(util::testing::ReadTextFile(outside + L"\\Vyn.lnk"), "system file");
  EXPECT_NE(std::string::npos, [&] {
    for (size_t i = 0; i < lines_.size(); ++i)
      if (lines_[i].rfind("delete file refused:", 0) == 0) return i;
    return std::string::npos;
  }());
}

// A single file is deleted only where it really is: inside the folder it
// must stay in, through a handle that names the entry itself.
TEST(DeletionGuardTest, DeleteFileInsideJudgesWhereTheFileIs) {
  util::testing::ScopedTempDir temp;
  const std::wstring install = temp.Join(L"Vyn");
  const std::wstring outside = temp.Join(L"outside");
  auto put = [](const std::wstring& file, const char* text) {
    (void)util::CreateDirectoryTree(file.c_str());
    return util::testing::WriteTextFile(file, text);
  };
  ASSERT_TRUE(put(install + L"\\bin\\base7-disk.old", "old"));
  ASSERT_TRUE(put(outside + L"\\base7-disk.old", "system file"));
  ASSERT_TRUE(put(outside + L"\\data\\base-disk", "system file"));
  ASSERT_TRUE(util::testing::MakeFolderLink(install + L"\\bin\\data", outside + L"\\data"));
  ASSERT_TRUE(util::testing::MakeFolderLink(install + L"\\linked", outside));

  EXPECT_TRUE(DeleteFileInside(install + L"\\bin\\base7-disk.old", install));
  EXPECT_FALSE(Exists(install + L"\\bin\\base7-disk.old"));
  EXPECT_TRUE(DeleteFileInside(install + L"\\bin\\missing", install));
  // Through a link on the way, or named outside: refused, left alone.
  EXPECT_FALSE(DeleteFileInside(install + L"\\bin\\data\\base-disk", install));
  EXPECT_FALSE(DeleteFileInside(install + L"\\linked\\base7-disk.old", install));
  EXPECT_FALSE(DeleteFileInside(outside + L"\\base7-disk.old", install));
  EXPECT_EQ(util::testing::ReadTextFile(outside + L"\\base7-disk.old"), "system file");
  EXPECT_EQ(util::testing::ReadTextFile(outside + L"\\data\\base-disk"), "system file");
}

// EmptyFolderExceptFile while another program swaps the folder for a link
// (a Unix symbolic link under Wine, a junction on Windows) to a folder with
// files of the same names, the moment the walk lists entries: the files
// out there survive, the folder's own go (conf.ini kept).
namespace swap {
std::wstring g_folder, g_outside;
bool g_tried = false, g_swapped = false;
unsigned long SwapOnce(const std::wstring&, unsigned long attributes) {
  if (!g_tried) {
    g_tried = true;
    g_swapped = ::MoveFileW(g_folder.c_str(), (g_folder + L".moved").c_str()) &&
                util::testing::MakeFolderLink(g_folder, g_outside);
  }
  return attributes;
}
}  // namespace swap

TEST(DeletionGuardTest, EmptyFolderExceptFileIsNotLedAwayBySwappingTheFolder) {
  util::testing::ScopedTempDir temp;
  const std::wstring user = temp.Join(L"UserData");
  const std::wstring outside = temp.Join(L"outside");
  // A subfolder listed before the files (NTFS and Wine list by name): the
  // walk reaches it, and the swap happens, before any file is deleted.
  ASSERT_TRUE(util::CreateDirectoryTree((user + L"\\0sub\\deeper\\").c_str()));
  ASSERT_TRUE(util::testing::WriteTextFile(user + L"\\0sub\\deeper\\a.txt", "mine"));
  std::vector<std::wstring> names;
  for (int i = 0; i < 12; ++i) names.push_back(L"file" + std::to_wstring(i) + L".txt");
  for (const std::wstring& name : names) {
    ASSERT_TRUE(util::CreateDirectoryTree((user + L"\\" + name).c_str()));
    ASSERT_TRUE(util::testing::WriteTextFile(user + L"\\" + name, "mine"));
    ASSERT_TRUE(util::CreateDirectoryTree((outside + L"\\" + name).c_str()));
    ASSERT_TRUE(util::testing::WriteTextFile(outside + L"\\" + name, "system file"));
  }
  ASSERT_TRUE(util::testing::WriteTextFile(user + L"\\conf.ini", "[setting]"));

  swap::g_folder = user;
  swap::g_outside = outside;
  swap::g_tried = swap::g_swapped = false;
  util::EntryAttributesHook previous = util::SetEntryAttributesHookForTesting(&swap::SwapOnce);
  SessionState state;
  EmptyFolderExceptFile(state, user, L"conf.ini");
  util::SetEntryAttributesHookForTesting(previous);

  ASSERT_TRUE(swap::g_tried) << "the walk never listed an entry";
  for (const std::wstring& name : names)
    EXPECT_EQ(util::testing::ReadTextFile(outside + L"\\" + name), "system file")
        << util::WideToUtf8(name) << (swap::g_swapped ? " (the folder was swapped)" : "");
  // The folder is held while it is emptied, so it could not be swapped.
  EXPECT_FALSE(swap::g_swapped);
  EXPECT_EQ(TreeListing(user), std::vector<std::wstring>{L"F conf.ini"});
}

}  // namespace
}  // namespace stages
