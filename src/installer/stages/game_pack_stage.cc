/*
 * Unpacks a game pack zip into the install folder's bin, then reads its conf.ini to copy an APK
 * into bin\preload, append a -run: argument to the session's start parameters and create desktop
 * shortcuts for the player and, when configured, the multi-instance manager. Names read from
 * conf.ini must pass IsSafeEntryName or IsPlainFileName before they are joined into paths; a
 * refused name only skips its own step and is logged. A failed extraction or a missing conf.ini
 * returns false before the session state changes. Otherwise game_pack_done is set and true is
 * returned, even when the APK copy or a shortcut failed.
 */
#include "installer/stages/game_pack_stage.h"

#include <windows.h>

#include "app/config_file.h"
#include "app/install_settings.h"
#include "installer/shortcuts.h"
#include "installer/stage_log.h"
#include "util/archive/entry_name.h"
#include "util/archive/zip_extract.h"
#include "util/file_util.h"
#include "util/text_convert.h"

namespace stages {
namespace {

std::string Utf8(const std::wstring& text) { return util::WideToUtf8(text); }

// True only for an existing entry that is not a folder, so a folder named conf.ini counts as
// missing.
bool FileExists(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Returns the text after the last backslash or slash, or the whole path when it has neither. For
// example, "game\\demo_game.apk" gives "demo_game.apk", so the APK lands directly in preload
// whatever subfolder it came from.
std::wstring LastComponent(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool IsPlainFileName(const std::wstring& name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  for (wchar_t c : name) {
    // Control characters below 0x20 and each character of the set are rejected, so "a\\b" and
    // "x:y" fail while non-ASCII names pass.
    if (c < 0x20 || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos) return false;
  }
  return true;
}

bool InstallGamePack(SessionState& state, StageServices& services, const std::wstring& zip_path) {
  const app::InstallSettings& settings = *services.settings;
  const std::wstring zip = zip_path.empty() ? state.game_pack_file : zip_path;
  const std::wstring bin = settings.install_folder + L"\\bin";
  if (!util::UnzipToFolder(zip, bin)) {
    STAGE_LOG(kAlways, "Extract RcPack failed");
    return false;
  }
  STAGE_LOG(kAlways, "Extract RcPack success");
  std::wstring conf = bin + L"\\conf.ini";
  if (!FileExists(conf)) {
    STAGE_LOG(kAlways, "config.ini not exist");
    return false;
  }
  app::CConfigFile& files = *services.config_files;
  std::wstring apk = files.ReadUtf8String(L"setting", L"apkfrompath", conf.c_str());
  std::wstring shortcut = files.ReadUtf8String(L"setting", L"shortcutname", conf.c_str());
  std::wstring rcc = files.ReadUtf8String(L"setting", L"rccpathname", conf.c_str());
  std::wstring icon = files.ReadUtf8String(L"setting", L"iconame", conf.c_str());
  STAGE_LOG(kAlways, "read config utf-8:apkfrompath:" + Utf8(apk) + ", shortcutname:" + Utf8(shortcut));

  std::wstring preload = bin + L"\\preload";
  STAGE_LOG(kDebugOnly, "preload path:" + Utf8(preload));
  if (!apk.empty()) {
    STAGE_LOG(kAlways, "wapkfrompath is not empty");
    if (!util::IsSafeEntryName(apk)) {
      STAGE_LOG(kAlways, "apk path refused:" + Utf8(apk));
    } else {
      (void)util::CreateDirectoryTree((preload + L"\\").c_str());
      std::wstring target = preload + L"\\" + LastComponent(apk);
      // FALSE lets the copy overwrite an APK of the same name left in preload by an earlier
      // install.
      if (!::CopyFileW((bin + L"\\" + apk).c_str(), target.c_str(), FALSE))
        STAGE_LOG(kAlways, "copy apk failed:" + Utf8(apk));
    }
  }
  std::wstring arguments;
  if (!rcc.empty()) {
    // Without rccpathname, arguments stays empty, so the shortcut has no arguments and
    // start_parameters is unchanged; with "demo_game.rcc" it becomes "-run:demo_game.rcc",
    // appended after a space.
    arguments = L"-run:" + rcc;
    state.start_parameters += L" " + arguments;
  }
  std::wstring player = bin + L"\\" + settings.player_executable;
  STAGE_LOG(kDebugOnly, "shoutcut path:" + Utf8(player));
  installer::ShortcutPlace place;
  place.start_menu_folder = settings.start_menu_folder;
  if (!IsPlainFileName(shortcut)) {
    STAGE_LOG(kAlways, "shortcut name refused:" + Utf8(shortcut));
  } else {
    // An empty or refused icon name gives an empty icon path; it does not stop the shortcut from
    // being created.
    std::wstring icon_path = (!icon.empty() && util::IsSafeEntryName(icon)) ? bin + L"\\" + icon : L"";
    installer::CreateShortcut(place, player, installer::kDesktopShortcut, shortcut + L".lnk",
                              arguments, icon_path);
  }
  std::wstring manager = bin + L"\\" + settings.multi_instance_manager_executable;
  // Both the setting and the file on disk are required; the manager shortcut's name comes from the
  // settings, never from the pack.
  if (settings.has_multi_instance_manager && FileExists(manager)) {
    installer::CreateShortcut(place, manager, installer::kDesktopShortcut,
                              settings.multi_instance_shortcut_name, L"-shortCut", L"");
    STAGE_LOG(kDebugOnly, "develop need multi ShortCut");
  }
  state.game_pack_done = true;
  return true;
}

}  // namespace stages
