/*
 * Tests the shortcut calls against the real shell in a Wine prefix. The fixture points the
 * per-user Desktop shell folder at a temporary folder, builds a product tree holding the manager
 * program, and fills a ShortcutSet. It also swaps in a log sink and a pin recorder through
 * file-level pointers. Each test then reads the saved links back with ResolveShortcut and checks
 * the registry, conf.ini, the recorded pins and the log lines. TearDown puts the sink, the pin
 * function and the Desktop value back.
 */
#include "installer/shortcuts.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "app/app_config.h"
#include "installer/autorun.h"
#include "installer/stage_log.h"
#include "installer/testdata/installer_test_support.h"
#include "util/scoped_com.h"
#include "util/scoped_handle.h"
#include "util/testdata/test_support.h"
#include "util/text_convert.h"
#include "util/windows_version.h"

namespace installer {
namespace {

using util::testing::Exists;

// The per-user key the shell reads the Desktop folder from; SetUp rewrites its "Desktop" value,
// and the check on ShortcutFolder proves the shell follows it.
constexpr wchar_t kUserShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

using Link = testing::ShortcutLink;
constexpr auto& Resolve = testing::ResolveShortcut;

// The sink and pin hooks are plain function pointers with no context, so the vectors they fill are
// reached through these globals, set in SetUp and cleared in TearDown.
std::vector<std::string>* g_lines = nullptr;
void CollectLine(LogWhen, const char*, int, const std::string& text) {
  if (g_lines) g_lines->push_back(text);
}

std::vector<std::wstring>* g_pins = nullptr;
// Prefixing "(missing) " lets a test tell, from the recorded text alone, whether the link was
// pinned before or after it was deleted.
void RecordPin(const std::wstring& link_file) {
  // The link must exist while it is being pinned.
  if (g_pins) g_pins->push_back(Exists(link_file) ? link_file : L"(missing) " + link_file);
}

// Whole-line equality: "set TASKBAR" does not match "not set TASKBAR", which the scenarios rely on
// to tell the two apart.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

// Points the desktop at a private folder for the test (the prefix's desktop
// is the Unix home folder), records log lines and taskbar pins.
class ShortcutsTest : public ::testing::Test {
 protected:
  // SaveDesktop runs before SetDesktop so that the value restored in TearDown is the prefix's own,
  // not the test folder.
  void SetUp() override {
    SaveDesktop();
    desktop_ = temp_.Join(L"Desktop");
    ASSERT_TRUE(::CreateDirectoryW(desktop_.c_str(), nullptr));
    SetDesktop(desktop_);
    ASSERT_EQ(ShortcutFolder(kDesktopShortcut, L""), desktop_);

    install_ = temp_.Join(L"Program Files\\Vyn");
    ASSERT_EQ(::SHCreateDirectoryExW(nullptr, (install_ + L"\\bin").c_str(), nullptr),
              ERROR_SUCCESS);
    // The manager program must exist for its desktop link to be wanted; the completion scenarios
    // write or delete it again per row.
    ASSERT_TRUE(util::testing::WriteTextFile(install_ + L"\\bin\\MultiDeckManager.exe", "MZ"));
    user_data_ = temp_.Join(L"UserData");
    ASSERT_TRUE(::CreateDirectoryW(user_data_.c_str(), nullptr));

    app::InstallSettings settings = testing::ShippedSettings(install_);
    auto profile = app::CreateAppConfigByName("Normal");
    set_.names = MakeRegistrationNames(settings, *profile);
    set_.place = {L"\\VynShortcutTest", install_};
    set_.product_shortcut_name = L"Vyn模拟器.lnk";
    set_.manager_shortcut_name = L"模拟器助手.lnk";
    set_.start_parameters = L"-startSource:installer -administrator";
    set_.user_data_folder = user_data_;
    set_.windows_version_code = util::kWindows10;

    // Both folders come from ShortcutFolder itself, so the expected paths follow the same shell
    // lookup as the code under test.
    start_menu_ = ShortcutFolder(kStartMenuShortcut, set_.place.start_menu_folder);
    taskbar_ = ShortcutFolder(kTaskbarShortcut, L"");
    ::SHCreateDirectoryExW(nullptr, taskbar_.c_str(), nullptr);
    // Cleared so that the Run value checks start from its absence.
    testing::DeleteKeyTree(HKEY_CURRENT_USER, kRunKey);

    g_lines = &lines_;
    g_pins = &pins_;
    // The previous sink and pin function are kept so TearDown can put them back.
    old_sink_ = SetStageLogSink(&CollectLine);
    old_pin_ = SetTaskbarPinFunctionForTesting(&RecordPin);
  }

  // The hooks are restored before the globals are cleared, so no late line or pin is written
  // through a cleared pointer.
  void TearDown() override {
    SetStageLogSink(old_sink_);
    SetTaskbarPinFunctionForTesting(old_pin_);
    g_lines = nullptr;
    g_pins = nullptr;
    ::DeleteFileW((start_menu_ + L"\\Vyn模拟器.lnk").c_str());
    ::RemoveDirectoryW(start_menu_.c_str());
    testing::DeleteKeyTree(HKEY_CURRENT_USER, kRunKey);
    RestoreDesktop();
  }

  // The desktop entry exactly as it was (REG_EXPAND_SZ "%USERPROFILE%\Desktop"
  // in a fresh prefix), or its absence.
  void SaveDesktop() {
    // If the key or the value cannot be read, had_desktop_ stays false and RestoreDesktop deletes
    // the value instead of writing it.
    util::ScopedRegKey key;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kUserShellFolders, 0, KEY_QUERY_VALUE,
                        key.receive()) != ERROR_SUCCESS)
      return;
    DWORD bytes = 0;
    // The first query only asks for the size in bytes; the second reads the data into a buffer of
    // that size.
    if (::RegQueryValueExW(key.get(), L"Desktop", nullptr, &saved_type_, nullptr, &bytes) !=
        ERROR_SUCCESS)
      return;
    saved_desktop_.assign(bytes, 0);
    if (::RegQueryValueExW(key.get(), L"Desktop", nullptr, &saved_type_, saved_desktop_.data(),
                           &bytes) == ERROR_SUCCESS)
      had_desktop_ = true;
  }
  void RestoreDesktop() {
    util::ScopedRegKey key;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kUserShellFolders, 0, KEY_SET_VALUE, key.receive()) !=
        ERROR_SUCCESS)
      return;
    // The saved type and raw bytes are written back unchanged, so an unexpanded REG_EXPAND_SZ such
    // as "%USERPROFILE%\Desktop" stays unexpanded.
    if (had_desktop_)
      ::RegSetValueExW(key.get(), L"Desktop", 0, saved_type_, saved_desktop_.data(),
                       DWORD(saved_desktop_.size()));
    else
      ::RegDeleteValueW(key.get(), L"Desktop");
  }

  // The size counts the terminating null: a 20-character path is written as 42 bytes.
  static void SetDesktop(const std::wstring& folder) {
    util::ScopedRegKey key;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kUserShellFolders, 0, nullptr, 0, KEY_SET_VALUE,
                                nullptr, key.receive(), nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExW(key.get(), L"Desktop", 0, REG_EXPAND_SZ,
                     reinterpret_cast<const BYTE*>(folder.c_str()),
                     DWORD((folder.size() + 1) * sizeof(wchar_t)));
  }

  // Reads "boot" from the [setting] section; a missing file, section or key gives "".
  std::wstring Boot() {
    wchar_t value[32] = {};
    ::GetPrivateProfileStringW(L"setting", L"boot", L"", value, 32,
                               (user_data_ + L"\\conf.ini").c_str());
    return value;
  }

  util::testing::ScopedTempDir temp_;
  bool had_desktop_ = false;
  DWORD saved_type_ = 0;
  std::vector<BYTE> saved_desktop_;
  std::wstring desktop_, install_, user_data_, start_menu_, taskbar_;
  ShortcutSet set_;
  std::vector<std::string> lines_;
  std::vector<std::wstring> pins_;
  StageLogSink old_sink_ = nullptr;
  TaskbarPinFunction old_pin_ = nullptr;
};

// Covers every kind: an unknown kind (4) must create no file at all.
TEST_F(ShortcutsTest, EachKindResolvesToTargetArgumentsWorkingFolderAndIcon) {
  const std::wstring target = install_ + L"\\bin\\Vyn.exe";
  const std::wstring icon = install_ + L"\\bin\\apk.ico";
  ASSERT_FALSE(Exists(start_menu_));  // the sub-folder is made on demand
  // The quoted argument "b c" must survive the save and read back unchanged.
  CreateShortcut(set_.place, target, kDesktopShortcut, L"Vyn.lnk", L"-a \"b c\"", icon);
  CreateShortcut(set_.place, target, kStartMenuShortcut, L"Vyn模拟器.lnk", L"", L"");
  CreateShortcut(set_.place, target, 4, L"Nowhere.lnk", L"", L"");

  std::optional<Link> desktop = Resolve(desktop_ + L"\\Vyn.lnk");
  ASSERT_TRUE(desktop.has_value());
  EXPECT_EQ(desktop->path, target);
  EXPECT_EQ(desktop->arguments, L"-a \"b c\"");
  EXPECT_EQ(desktop->working_folder, install_);
  EXPECT_EQ(desktop->icon, icon);
  EXPECT_EQ(desktop->icon_index, 0);
  // A link file stores only normal, maximised or minimised: SW_SHOW reads back as normal.
  EXPECT_EQ(desktop->show, SW_SHOWNORMAL);

  std::optional<Link> menu = Resolve(start_menu_ + L"\\Vyn模拟器.lnk");
  ASSERT_TRUE(menu.has_value());
  EXPECT_EQ(menu->path, target);
  EXPECT_EQ(menu->arguments, L"");
  EXPECT_EQ(menu->icon, L"");

  // The game pack's shortcut has no working folder.
  CreateShortcut({L"", L""}, target, kDesktopShortcut, L"Game.lnk", L"", L"");
  EXPECT_EQ(Resolve(desktop_ + L"\\Game.lnk").value_or(Link{}).working_folder, L"");
  EXPECT_FALSE(Exists(desktop_ + L"\\Nowhere.lnk"));
}

TEST_F(ShortcutsTest, TaskbarLinkIsPinnedThenDeleted) {
  // A recorded path without the "(missing) " prefix proves the pin ran while the link still
  // existed; the Exists check then proves it was deleted afterwards.
  CreateShortcut(set_.place, install_ + L"\\bin\\Vyn.exe", kTaskbarShortcut, L"Vyn.lnk", L"", L"");
  ASSERT_EQ(pins_.size(), 1u);
  EXPECT_EQ(pins_[0], taskbar_ + L"\\Vyn.lnk");
  EXPECT_FALSE(Exists(taskbar_ + L"\\Vyn.lnk"));
}

// |os| is a util Windows version code; the braced choices give desktop_shortcut, autorun, taskbar
// and game_pack_installed in that order.
struct Scenario {
  const char* name;
  int os;
  ShortcutChoices choices;
  bool manager_exists;
  // Expected:
  bool desktop_player, desktop_manager, run_value, pinned;
  std::vector<std::string> lines;
  std::vector<std::string> absent_lines;
};

TEST_F(ShortcutsTest, CompletionFollowsTheCheckBoxesAndTheWindowsVersion) {
  // The second row shows the version rule: Windows 7 with the taskbar box ticked gives one pin and
  // "set TASKBAR". The third row, on 8.1 with both optional boxes missing, gives no Run value, no
  // pin and "not set TASKBAR". In the game-pack row, ticked boxes still yield no desktop links and
  // no Run value.
  const Scenario scenarios[] = {
      {"windows 10, all ticked: no pin", util::kWindows10, {true, true, true, false}, true,
       true, true, true, false,
       {"Create ShortCut", "Establish Startup program", "Create shortcuts end"},
       {"set TASKBAR", "not set TASKBAR"}},
      {"windows 7, all ticked: pinned", util::kWindows7, {true, true, true, false}, true,
       true, true, true, true, {"set TASKBAR"}, {}},
      {"windows 8.1, pin box missing", util::kWindows81, {true, std::nullopt, std::nullopt, false},
       true, true, true, false, false, {"not set TASKBAR"}, {"Establish Startup program"}},
      {"game pack installed", util::kWindows7, {true, false, true, true}, true,
       false, false, false, false, {"not Establish Startup program"},
       {"Create ShortCut", "set TASKBAR"}},
      {"no manager program", util::kWindows10, {true, false, false, false}, false,
       true, false, false, false, {"Create ShortCut"}, {}},
      {"nothing ticked", util::kWindows10, {false, false, false, false}, true,
       false, false, false, false, {"Create shortcuts end"}, {"Create ShortCut"}},
  };
  const std::wstring player = install_ + L"\\bin\\Vyn.exe";
  const std::wstring manager = install_ + L"\\bin\\MultiDeckManager.exe";
  // The fixture is not rebuilt between rows, so each row first deletes the links, conf.ini and the
  // Run key, and writes or deletes the manager program as the row says.
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    ::DeleteFileW((desktop_ + L"\\Vyn模拟器.lnk").c_str());
    ::DeleteFileW((desktop_ + L"\\模拟器助手.lnk").c_str());
    ::DeleteFileW((start_menu_ + L"\\Vyn模拟器.lnk").c_str());
    ::DeleteFileW((user_data_ + L"\\conf.ini").c_str());
    testing::DeleteKeyTree(HKEY_CURRENT_USER, kRunKey);
    if (s.manager_exists)
      ASSERT_TRUE(util::testing::WriteTextFile(manager, "MZ"));
    else
      ::DeleteFileW(manager.c_str());
    lines_.clear();
    pins_.clear();

    // Only the version changes between rows; the rest of set_ is SetUp's.
    set_.windows_version_code = s.os;
    CreateShortcuts(set_, s.choices);

    std::optional<Link> desktop_player = Resolve(desktop_ + L"\\Vyn模拟器.lnk");
    EXPECT_EQ(desktop_player.has_value(), s.desktop_player);
    if (desktop_player) {
      EXPECT_EQ(desktop_player->path, player);
      EXPECT_EQ(desktop_player->arguments, set_.start_parameters);
      EXPECT_EQ(desktop_player->working_folder, install_);
    }
    std::optional<Link> desktop_manager = Resolve(desktop_ + L"\\模拟器助手.lnk");
    EXPECT_EQ(desktop_manager.has_value(), s.desktop_manager);
    if (desktop_manager) {
      EXPECT_EQ(desktop_manager->path, manager);
      EXPECT_EQ(desktop_manager->arguments, L"-shortCut");
    }
    // The start-menu link is always made.
    std::optional<Link> menu = Resolve(start_menu_ + L"\\Vyn模拟器.lnk");
    ASSERT_TRUE(menu.has_value());
    EXPECT_EQ(menu->path, player);
    EXPECT_EQ(menu->arguments, set_.start_parameters);

    // The Run value "Vyn" must hold only the quoted player path, without the start arguments the
    // links carry.
    EXPECT_EQ(testing::RegText(HKEY_CURRENT_USER, kRunKey, L"Vyn").has_value(), s.run_value);
    if (s.run_value) {
      std::optional<std::wstring> run = testing::RegText(HKEY_CURRENT_USER, kRunKey, L"Vyn");
      EXPECT_EQ(testing::ProgramOfCommandLine(run.value_or(L"")), player);
      EXPECT_EQ(run, L"\"" + player + L"\"");
    }
    // "boot" is expected to be "true" exactly in the rows that expect a Run value, and absent
    // otherwise.
    EXPECT_EQ(Boot(), s.run_value ? L"true" : L"");
    EXPECT_EQ(pins_.size(), s.pinned ? 1u : 0u);
    if (s.pinned) {
      EXPECT_EQ(pins_[0], taskbar_ + L"\\Vyn模拟器.lnk");
      EXPECT_FALSE(Exists(taskbar_ + L"\\Vyn模拟器.lnk"));
    }
    // Listed lines must each have been logged, and absent_lines must each be missing from the log.
    for (const std::string& line : s.lines) EXPECT_TRUE(Has(lines_, line)) << line;
    for (const std::string& line : s.absent_lines) EXPECT_FALSE(Has(lines_, line)) << line;
  }
}

// A user who never ran the emulator has no user data folder yet: "boot" is
// written the way every settings value is, creating the folder and the file.
TEST_F(ShortcutsTest, BootIsWrittenEvenBeforeTheUserDataFolderExists) {
  // Two levels below the existing user data folder, so neither the folders nor conf.ini exist
  // before the call.
  set_.user_data_folder = user_data_ + L"\\fresh user\\Vyn";
  // Only the autorun box is ticked; the taskbar box is not on the screen.
  CreateShortcuts(set_, {false, true, std::nullopt, false});
  wchar_t value[32] = {};
  ::GetPrivateProfileStringW(L"setting", L"boot", L"", value, 32,
                             (set_.user_data_folder + L"\\conf.ini").c_str());
  EXPECT_STREQ(value, L"true");
}

TEST_F(ShortcutsTest, SilentCompletionMakesDesktopAndStartMenuLinksWithoutArguments) {
  // The partner edition's silent installation makes none.
  CreateSilentShortcuts(set_, app::CreateAppConfigByName("Zubra")->VariantCode());
  EXPECT_FALSE(Exists(desktop_ + L"\\Vyn模拟器.lnk"));
  EXPECT_FALSE(Exists(start_menu_ + L"\\Vyn模拟器.lnk"));

  CreateSilentShortcuts(set_, app::CreateAppConfigByName("Normal")->VariantCode());
  for (const std::wstring& file : {desktop_ + L"\\Vyn模拟器.lnk", start_menu_ + L"\\Vyn模拟器.lnk"}) {
    std::optional<Link> link = Resolve(file);
    ASSERT_TRUE(link.has_value()) << util::WideToUtf8(file);
    EXPECT_EQ(link->path, install_ + L"\\bin\\Vyn.exe");
    EXPECT_EQ(link->arguments, L"");
  }
  std::optional<Link> manager = Resolve(desktop_ + L"\\模拟器助手.lnk");
  ASSERT_TRUE(manager.has_value());
  // The silent manager link has no arguments, unlike the "-shortCut" of the interactive one.
  EXPECT_EQ(manager->arguments, L"");
  EXPECT_TRUE(pins_.empty());
  // SetUp deleted the Run key, so its absence shows the silent path wrote no Run value at all.
  EXPECT_FALSE(testing::KeyExists(HKEY_CURRENT_USER, kRunKey));
}

}  // namespace
}  // namespace installer
