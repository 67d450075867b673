/*
 * Runs InstallGamePack against a demo pack while the user's desktop is redirected to a temporary
 * folder, so the shortcuts it creates can be resolved and inspected. SetUp saves the registry's
 * Desktop value before overwriting it, and TearDown restores it or deletes it; for this reason
 * SaveDesktop must run before SetDesktop. The tests cover a full install, a conf.ini whose names
 * point outside bin, and a pack that has no conf.ini.
 */
#include "installer/stages/game_pack_stage.h"

#include <windows.h>
#include <shlobj.h>

#include <optional>
#include <vector>

#include "installer/shortcuts.h"
#include "installer/stages/install_stages_test_support.h"
#include "installer/testdata/installer_test_support.h"
#include "util/scoped_com.h"
#include "util/scoped_handle.h"
#include "util/testdata/test_support.h"

namespace stages {
namespace {

using testing::DemoPath;
using util::testing::Exists;
using util::testing::ReadTextFile;

constexpr wchar_t kUserShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

using Link = installer::testing::ShortcutLink;
constexpr auto& Resolve = installer::testing::ResolveShortcut;

// The desktop points at a private folder while the test runs (the prefix's
// desktop is the Unix home folder).
class GamePackTest : public testing::InstallStageTest {
 protected:
  // The last assertion checks that the shortcut code now resolves the desktop to the private
  // folder before any test writes a shortcut there.
  void SetUp() override {
    InstallDemoTree();
    SaveDesktop();
    desktop_ = temp_.Join(L"Desktop");
    ASSERT_TRUE(::CreateDirectoryW(desktop_.c_str(), nullptr));
    SetDesktop(desktop_);
    ASSERT_EQ(installer::ShortcutFolder(installer::kDesktopShortcut, L""), desktop_);
  }
  void TearDown() override { RestoreDesktop(); }

  // Queries the value's size first, then its data. If the key or value is missing, had_ stays
  // false, and RestoreDesktop then deletes the value instead of writing it back.
  void SaveDesktop() {
    util::ScopedRegKey key;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kUserShellFolders, 0, KEY_QUERY_VALUE, key.receive()) !=
        ERROR_SUCCESS)
      return;
    DWORD bytes = 0;
    if (::RegQueryValueExW(key.get(), L"Desktop", nullptr, &saved_type_, nullptr, &bytes) != ERROR_SUCCESS)
      return;
    saved_.assign(bytes, 0);
    had_ = ::RegQueryValueExW(key.get(), L"Desktop", nullptr, &saved_type_, saved_.data(), &bytes) ==
           ERROR_SUCCESS;
  }
  // Runs even when SetUp stopped part-way. With had_ false, it removes any Desktop value the test
  // created.
  void RestoreDesktop() {
    util::ScopedRegKey key;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kUserShellFolders, 0, KEY_SET_VALUE, key.receive()) !=
        ERROR_SUCCESS)
      return;
    if (had_)
      ::RegSetValueExW(key.get(), L"Desktop", 0, saved_type_, saved_.data(), DWORD(saved_.size()));
    else
      ::RegDeleteValueW(key.get(), L"Desktop");
  }
  // The byte count includes the terminating null of the folder text.
  static void SetDesktop(const std::wstring& folder) {
    util::ScopedRegKey key;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kUserShellFolders, 0, nullptr, 0, KEY_SET_VALUE,
                                nullptr, key.receive(), nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExW(key.get(), L"Desktop", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                     DWORD((folder.size() + 1) * sizeof(wchar_t)));
  }

  std::wstring desktop_;
  bool had_ = false;
  DWORD saved_type_ = 0;
  std::vector<BYTE> saved_;
};

TEST_F(GamePackTest, ApkShortcutAndMultiInstanceShortcut) {
  // A parameter already present shows that the -run: argument is appended after a space, not
  // assigned over it.
  state_.start_parameters = L"-installerName:\"x_pkg.exe\"";
  ASSERT_TRUE(InstallGamePack(state_, services_, DemoPath(L"gamepack.zip"))) << LogText();
  EXPECT_TRUE(state_.game_pack_done);
  EXPECT_TRUE(Logged("Extract RcPack success"));
  EXPECT_TRUE(Logged("read config utf-8:apkfrompath:game\\demo_game.apk, shortcutname:演示游戏"));
  std::wstring bin = settings_.install_folder + L"\\bin";
  // The preload copy must match the source APK exactly; the next line keeps two empty reads from
  // passing as equal.
  EXPECT_EQ(ReadTextFile(bin + L"\\game\\demo_game.apk"), ReadTextFile(bin + L"\\preload\\demo_game.apk"));
  EXPECT_FALSE(ReadTextFile(bin + L"\\preload\\demo_game.apk").empty());
  EXPECT_EQ(L"-installerName:\"x_pkg.exe\" -run:demo_game.rcc", state_.start_parameters);

  // The link's file name is conf.ini's shortcutname plus .lnk, and its target is bin joined with
  // the settings' player executable.
  std::optional<Link> game = Resolve(desktop_ + L"\\演示游戏.lnk");
  ASSERT_TRUE(game.has_value());
  EXPECT_EQ(bin + L"\\Vyn.exe", game->path);
  EXPECT_EQ(L"-run:demo_game.rcc", game->arguments);
  EXPECT_EQ(bin + L"\\game\\demo_game.ico", game->icon);
  // The manager shortcut takes its name and executable from the settings and always gets the
  // -shortCut argument.
  std::optional<Link> manager = Resolve(desktop_ + L"\\模拟器助手.lnk");
  ASSERT_TRUE(manager.has_value());
  EXPECT_EQ(bin + L"\\MultiDeckManager.exe", manager->path);
  EXPECT_EQ(L"-shortCut", manager->arguments);
}

TEST_F(GamePackTest, PackFromOutsideCannotLeaveTheBinFolder) {
  std::wstring bin = settings_.install_folder + L"\\bin";
  ASSERT_TRUE(util::testing::WriteTextFile(temp_.Join(L"secret.txt"), "secret"));
  // A pack's conf.ini naming files outside bin\ and a shortcut name with a path.
  ASSERT_TRUE(InstallGamePack(state_, services_, DemoPath(L"gamepack.zip")));
  // Replaces the extracted conf.ini with relative names that climb out of bin, for both the APK
  // and the shortcut.
  ASSERT_TRUE(util::testing::WriteTextFile(
      bin + L"\\conf.ini",
      "[setting]\r\napkfrompath=..\\..\\..\\secret.txt\r\nshortcutname=..\\..\\evil\r\n"));
  // Re-read the hostile conf.ini without the zip overwriting it: an empty zip.
  std::wstring empty_zip = temp_.Join(L"empty.zip");
  ASSERT_TRUE(util::testing::WriteTextFile(empty_zip, std::string("PK\x05\x06", 4) + std::string(18, '\0')));
  // Still true: refused names are logged and skipped, not reported as an install failure.
  ASSERT_TRUE(InstallGamePack(state_, services_, empty_zip)) << LogText();
  // Neither the file outside bin reaches preload, nor a shortcut named from the traversal appears
  // beside it.
  EXPECT_FALSE(Exists(bin + L"\\preload\\secret.txt"));
  EXPECT_TRUE(Logged("apk path refused"));
  EXPECT_TRUE(Logged("shortcut name refused"));
  EXPECT_FALSE(Exists(temp_.Join(L"evil.lnk")));
  // Checks IsPlainFileName directly: a separator and ".." fail, and non-ASCII text passes.
  EXPECT_FALSE(IsPlainFileName(L"a\\b"));
  EXPECT_FALSE(IsPlainFileName(L".."));
  EXPECT_TRUE(IsPlainFileName(L"演示游戏"));
}

TEST_F(GamePackTest, MissingConfigStops) {
  std::wstring empty_zip = temp_.Join(L"empty.zip");
  ASSERT_TRUE(util::testing::WriteTextFile(empty_zip, std::string("PK\x05\x06", 4) + std::string(18, '\0')));
  // Extracting an empty archive succeeds, as the earlier test shows, so this false comes from the
  // conf.ini check, and game_pack_done stays false.
  EXPECT_FALSE(InstallGamePack(state_, services_, empty_zip));
  EXPECT_TRUE(Logged("config.ini not exist"));
  EXPECT_FALSE(state_.game_pack_done);
}

}  // namespace
}  // namespace stages
