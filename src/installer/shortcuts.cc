/*
 * Creates desktop, start-menu and taskbar shortcuts as shell link files and sets up autorun.
 * CreateShortcuts acts on the user's choices, while CreateSilentShortcuts makes a fixed set. Each
 * link goes through CreateShortcut, which resolves the folder for its kind, makes sure the
 * start-menu sub-folder exists and saves the link through IShellLinkW and IPersistFile. For the
 * taskbar kind it then pins the saved file and deletes it. The pin action is held in a
 * process-wide atomic pointer that tests can swap.
 */
#include "installer/shortcuts.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <atomic>

#include "app/config_file.h"
#include "installer/autorun.h"
#include "installer/stage_log.h"
#include "util/scoped_com.h"
#include "util/special_folder.h"
#include "util/windows_version.h"

namespace installer {
namespace {

void ShellPinToTaskbar(const std::wstring& link_file) {
  ::ShellExecuteW(nullptr, L"taskbarpin", link_file.c_str(), nullptr, nullptr, SW_SHOW);
}

// Read once for each taskbar link; the pointer is atomic so that swapping it from another thread
// is well defined.
std::atomic<TaskbarPinFunction> g_pin{&ShellPinToTaskbar};

bool FileExists(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// A null argument restores the shell pin; the previous function is returned so the caller can put
// it back.
TaskbarPinFunction SetTaskbarPinFunctionForTesting(TaskbarPinFunction pin) {
  return g_pin.exchange(pin ? pin : &ShellPinToTaskbar);
}

// An empty result, for an unknown kind or an unresolved special folder, makes CreateShortcut skip
// the link.
std::wstring ShortcutFolder(int kind, const std::wstring& start_menu_folder) {
  switch (kind) {
    case kDesktopShortcut:
      return util::SpecialFolderPath(CSIDL_DESKTOPDIRECTORY, false);
    case kStartMenuShortcut: {
      std::wstring start_menu = util::SpecialFolderPath(CSIDL_STARTMENU, false);
      return start_menu.empty() ? start_menu : start_menu + start_menu_folder;
    }
    case kTaskbarShortcut: {
      // The taskbar kind uses the user's pinned-taskbar folder under the roaming profile.
      std::wstring roaming = util::SpecialFolderPath(CSIDL_APPDATA, false);
      return roaming.empty()
                 ? roaming
                 : roaming + L"\\Microsoft\\Internet Explorer\\Quick Launch\\User Pinned\\TaskBar";
    }
    default:
      return {};
  }
}

void CreateShortcut(const ShortcutPlace& place, const std::wstring& target, int kind,
                    const std::wstring& name, const std::wstring& arguments,
                    const std::wstring& icon) {
  // COM stays initialised for the whole call, which CoCreateInstance and the link objects need.
  util::ScopedComInit com;
  // The start-menu sub-folder is made ready whatever the kind, so every
  // later start-menu link finds it.
  const std::wstring menu = ShortcutFolder(kStartMenuShortcut, place.start_menu_folder);
  if (!menu.empty()) {
    DWORD attributes = ::GetFileAttributesW(menu.c_str());
    // CreateDirectoryW makes only the last level, so this step needs the start-menu folder itself
    // to exist.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      ::CreateDirectoryW(menu.c_str(), nullptr);
  }
  const std::wstring folder = ShortcutFolder(kind, place.start_menu_folder);
  if (folder.empty()) return;
  const std::wstring link_file = folder + L"\\" + name;
  {
    // The link objects are released at the end of this block, before the file is pinned and
    // deleted.
    util::ScopedComPtr<IShellLinkW> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  link.receive_void())))
      return;
    link->SetPath(target.c_str());
    link->SetArguments(arguments.c_str());
    link->SetShowCmd(SW_SHOW);
    if (!place.working_folder.empty()) link->SetWorkingDirectory(place.working_folder.c_str());
    if (!icon.empty()) link->SetIconLocation(icon.c_str(), 0);
    util::ScopedComPtr<IPersistFile> file = link.As<IPersistFile>(IID_IPersistFile);
    // Without a saved file there is nothing to pin, so the call ends here.
    if (!file || FAILED(file->Save(link_file.c_str(), TRUE))) return;
  }
  if (kind == kTaskbarShortcut) {
    // The saved link only serves as input to the pin action and is removed afterwards.
    g_pin.load()(link_file);
    ::DeleteFileW(link_file.c_str());
  }
}

void CreateShortcuts(const ShortcutSet& set, const ShortcutChoices& choices) {
  const RegistrationNames& n = set.names;
  // The manager gets a desktop link only if the set offers one and its executable is actually on
  // disk.
  const bool manager_wanted = set.has_multi_instance_manager && FileExists(n.manager_path);
  // With a game pack installed, neither the desktop link nor the taskbar link is made, but the
  // start-menu link below still is.
  if (choices.desktop_shortcut && !choices.game_pack_installed) {
    STAGE_LOG(kAlways, "Create ShortCut");
    CreateShortcut(set.place, n.player_path, kDesktopShortcut, set.product_shortcut_name,
                   set.start_parameters, L"");
    if (manager_wanted)
      CreateShortcut(set.place, n.manager_path, kDesktopShortcut, set.manager_shortcut_name,
                     L"-shortCut", L"");
  }
  // If autorun is unset, nothing is written or logged; if it is false, the code only logs.
  if (choices.autorun.value_or(false)) {
    STAGE_LOG(kAlways, "Establish Startup program");
    // Besides the autorun entry, boot=true is stored in the "setting" section of conf.ini in the
    // user data folder.
    WritePlayerAutorun(n.folder_word, n.player_path);
    (void)app::GetConfigFile().WriteString(L"setting", L"boot", L"true",
                                           (set.user_data_folder + L"\\conf.ini").c_str());
  } else if (choices.autorun.has_value()) {
    STAGE_LOG(kDebugOnly, "not Establish Startup program");
  }
  // Pinning by program is possible on Windows 7 to 8.1 only.
  const int os = set.windows_version_code;
  // Outside this range the taskbar choice is ignored entirely.
  if (os >= util::kWindows7 && os <= util::kWindows81) {
    if (!choices.taskbar.has_value()) {
      STAGE_LOG(kDebugOnly, "not set TASKBAR");
    } else if (*choices.taskbar && !choices.game_pack_installed) {
      CreateShortcut(set.place, n.player_path, kTaskbarShortcut, set.product_shortcut_name,
                     set.start_parameters, L"");
      STAGE_LOG(kDebugOnly, "set TASKBAR");
    }
  }
  // The start-menu link is created on every call, whatever the choices.
  CreateShortcut(set.place, n.player_path, kStartMenuShortcut, set.product_shortcut_name,
                 set.start_parameters, L"");
  STAGE_LOG(kDebugOnly, "Create shortcuts end");
}

void CreateSilentShortcuts(const ShortcutSet& set, int variant_code) {
  // The partner variant gets no shortcuts at all.
  if (variant_code == kPartnerVariantCode) return;
  const RegistrationNames& n = set.names;
  // Silent links carry no start parameters, unlike those made by CreateShortcuts, and no taskbar
  // link or autorun is made.
  CreateShortcut(set.place, n.player_path, kDesktopShortcut, set.product_shortcut_name, L"", L"");
  CreateShortcut(set.place, n.player_path, kStartMenuShortcut, set.product_shortcut_name, L"",
                 L"");
  if (set.has_multi_instance_manager && FileExists(n.manager_path))
    CreateShortcut(set.place, n.manager_path, kDesktopShortcut, set.manager_shortcut_name, L"",
                   L"");
}

}  // namespace installer
