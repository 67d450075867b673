// Shell links of the product: on the desktop, in the start menu and pinned to
// the taskbar, made with IShellLinkW and saved through IPersistFile.
//
// Threading: the UI thread in an interactive session, the file thread in a
// silent one. Each CreateShortcut initialises COM for its own duration.
// Failures are ignored: a missing shortcut never stops the session.
#ifndef VYN_INSTALLER_SHORTCUTS_H_
#define VYN_INSTALLER_SHORTCUTS_H_

#include <optional>
#include <string>

#include "installer/registration_names.h"

namespace installer {

// Shortcut kinds; any other number creates nothing.
inline constexpr int kDesktopShortcut = 1;
inline constexpr int kStartMenuShortcut = 2;
inline constexpr int kTaskbarShortcut = 3;  // pinned, then the link file is deleted

// Where links go and what they start in.
struct ShortcutPlace {
  std::wstring start_menu_folder;  // below the start menu, with a leading backslash
  std::wstring working_folder;     // empty: none (the game pack's shortcut)
};

// The folder a link of |kind| is saved in (no trailing backslash); empty for
// an unknown kind or when the shell folder cannot be found.
std::wstring ShortcutFolder(int kind, const std::wstring& start_menu_folder);

// Creates the link |name| (".lnk" included) of |kind| to |target|, with
// |arguments| and |icon| (index 0) when not empty, shown normally. A taskbar
// link is pinned with the shell verb "taskbarpin" and then deleted.
void CreateShortcut(const ShortcutPlace& place, const std::wstring& target, int kind,
                    const std::wstring& name, const std::wstring& arguments,
                    const std::wstring& icon);

// Pins a link file to the taskbar. The real one runs the "taskbarpin" verb;
// Wine has no taskbar to pin to, so tests swap in a recorder. Returns the
// previous function.
using TaskbarPinFunction = void (*)(const std::wstring& link_file);
TaskbarPinFunction SetTaskbarPinFunctionForTesting(TaskbarPinFunction pin);

// The completion screen's check boxes: nullopt when the box is not on the
// screen, else whether it is ticked.
struct ShortcutChoices {
  bool desktop_shortcut = false;              // "id_checkbox_shortcut"
  std::optional<bool> autorun;                // "id_checkbox_autorun"
  std::optional<bool> taskbar;                // "id_checkbox_easymenu"
  bool game_pack_installed = false;
};

// What CreateShortcuts and the silent shortcuts need besides the choices.
struct ShortcutSet {
  RegistrationNames names;
  ShortcutPlace place;
  std::wstring product_shortcut_name;
  std::wstring manager_shortcut_name;
  std::wstring start_parameters;     // the player's start arguments
  bool has_multi_instance_manager = true;
  std::wstring user_data_folder;     // holds "conf.ini"
  int windows_version_code = 0;      // util::GetWindowsVersionCode()
};

// The interactive completion: desktop shortcuts (player, and the manager when
// it exists and is wanted), the player's Run value and "boot" in conf.ini,
// the taskbar pin on Windows 7 to 8.1 only, and always the start-menu link.
void CreateShortcuts(const ShortcutSet& set, const ShortcutChoices& choices);

// The partner edition's variant code: no uninstall entry, no silent shortcuts.
inline constexpr int kPartnerVariantCode = 1003;

// The silent completion: desktop and start-menu links to the player without
// arguments, and the manager's desktop link when it exists and is wanted. No
// pin, no Run values. Nothing for the partner edition (|variant_code| 1003).
void CreateSilentShortcuts(const ShortcutSet& set, int variant_code);

}  // namespace installer

#endif  // VYN_INSTALLER_SHORTCUTS_H_
