// Helpers of the installer stage tests: raw registry reads in the 64-bit
// view (independent of the code under test), and install settings as the
// shipped build settings give them.
#ifndef VYN_INSTALLER_TESTDATA_INSTALLER_TEST_SUPPORT_H_
#define VYN_INSTALLER_TESTDATA_INSTALLER_TEST_SUPPORT_H_

#include <windows.h>

#include <optional>
#include <string>

#include "app/install_settings.h"

namespace installer::testing {

// nullopt when the key or value is missing or of another type.
std::optional<std::wstring> RegText(HKEY root, const std::wstring& key, const wchar_t* value);
std::optional<DWORD> RegDword(HKEY root, const std::wstring& key, const wchar_t* value);
bool KeyExists(HKEY root, const std::wstring& key);
// Deletes |key| with everything below it; a missing key is fine.
void DeleteKeyTree(HKEY root, const std::wstring& key);

// The program a command line (a Run value, a shell command) starts, as the
// shell splits it (CommandLineToArgvW): its first argument.
std::wstring ProgramOfCommandLine(const std::wstring& command_line);

// What a shortcut (.lnk) file says when resolved through IShellLinkW;
// nullopt when it cannot be loaded.
struct ShortcutLink {
  std::wstring path, arguments, working_folder, icon;
  int icon_index = -1;
  int show = 0;
};
std::optional<ShortcutLink> ResolveShortcut(const std::wstring& link_file);

// Settings of the shipped build ("Vyn", "Vyn.exe", "MultiDeckManager.exe",
// "Vyn_unload.exe", edition "cn", player version "7.0.6.2000"), 64-bit, with
// |install_folder|.
app::InstallSettings ShippedSettings(const std::wstring& install_folder);

}  // namespace installer::testing

#endif  // VYN_INSTALLER_TESTDATA_INSTALLER_TEST_SUPPORT_H_
