/*
 * Reads and deletes registry keys directly in the 64-bit view, resolves .lnk files through the
 * shell link object, splits command lines as the shell does and fills install settings with the
 * shipped values, so tests check the installer's effects without its own code. Each registry
 * helper opens its own key handle, closed by the scoped key on return; nothing is shared between
 * calls.
 */
#include "installer/testdata/installer_test_support.h"

#include <shellapi.h>
#include <shlobj.h>

#include "util/scoped_com.h"
#include "util/scoped_handle.h"

namespace installer::testing {

std::optional<std::wstring> RegText(HKEY root, const std::wstring& key, const wchar_t* value) {
  util::ScopedRegKey handle;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, handle.receive()) !=
      ERROR_SUCCESS)
    return std::nullopt;
  DWORD type = 0, bytes = 0;
  // The first query passes no buffer and only learns the type and byte size; anything but REG_SZ
  // yields nullopt.
  if (::RegQueryValueExW(handle.get(), value, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  // One character beyond the reported size keeps the text terminated even when the stored value
  // lacks its terminator; 10 bytes give room for 6 characters.
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  if (::RegQueryValueExW(handle.get(), value, nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                         &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  // Cuts at the first null, dropping the stored terminator and the spare character.
  text.resize(wcslen(text.c_str()));
  return text;
}

std::optional<DWORD> RegDword(HKEY root, const std::wstring& key, const wchar_t* value) {
  util::ScopedRegKey handle;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, handle.receive()) !=
      ERROR_SUCCESS)
    return std::nullopt;
  // bytes starts at 4, so a value larger than a DWORD fails the query instead of overflowing data.
  DWORD type = 0, data = 0, bytes = sizeof(data);
  if (::RegQueryValueExW(handle.get(), value, nullptr, &type, reinterpret_cast<BYTE*>(&data),
                         &bytes) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return std::nullopt;
  return data;
}

bool KeyExists(HKEY root, const std::wstring& key) {
  util::ScopedRegKey handle;
  return ::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, handle.receive()) ==
         ERROR_SUCCESS;
}

void DeleteKeyTree(HKEY root, const std::wstring& key) {
  // Splits at the last backslash: for A\B\C the parent A\B is opened with full access and the leaf
  // C is deleted with everything below it.
  size_t slash = key.find_last_of(L'\\');
  std::wstring parent = slash == std::wstring::npos ? L"" : key.substr(0, slash);
  std::wstring leaf = slash == std::wstring::npos ? key : key.substr(slash + 1);
  util::ScopedRegKey handle;
  // A key without a backslash opens root itself through a null subkey; a parent that cannot be
  // opened ends the call silently.
  if (::RegOpenKeyExW(root, parent.empty() ? nullptr : parent.c_str(), 0,
                      KEY_ALL_ACCESS | KEY_WOW64_64KEY, handle.receive()) != ERROR_SUCCESS)
    return;
  ::RegDeleteTreeW(handle.get(), leaf.c_str());
}

app::InstallSettings ShippedSettings(const std::wstring& install_folder) {
  app::InstallSettings s;
  s.player_executable = L"Vyn.exe";
  s.product_folder_word = L"Vyn";
  s.multi_instance_manager_executable = L"MultiDeckManager.exe";
  s.uninstaller_executable = L"Vyn_unload.exe";
  s.edition_code = L"cn";
  s.player_version = "7.0.6.2000";
  s.is_64bit_system = true;
  s.install_folder = install_folder;
  s.product_shortcut_name = L"Vyn模拟器.lnk";
  s.multi_instance_shortcut_name = L"模拟器助手.lnk";
  s.start_menu_folder = L"\\Vyn模拟器";
  return s;
}

std::wstring ProgramOfCommandLine(const std::wstring& command_line) {
  int count = 0;
  LPWSTR* args = ::CommandLineToArgvW(command_line.c_str(), &count);
  // A null result means the split failed; otherwise the array is freed with LocalFree once the
  // first argument is copied.
  if (!args) return {};
  std::wstring program = count > 0 ? args[0] : L"";
  ::LocalFree(args);
  return program;
}

std::optional<ShortcutLink> ResolveShortcut(const std::wstring& link_file) {
  util::ScopedComInit com;
  util::ScopedComPtr<IShellLinkW> link;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.receive_void())))
    return std::nullopt;
  util::ScopedComPtr<IPersistFile> persist = link.As<IPersistFile>(IID_IPersistFile);
  if (!persist || FAILED(persist->Load(link_file.c_str(), STGM_READ))) return std::nullopt;
  // The buffer is cleared before each getter so one that writes nothing leaves an empty text, not
  // the previous value.
  wchar_t text[MAX_PATH * 2] = {};
  ShortcutLink out;
  link->GetPath(text, MAX_PATH * 2, nullptr, SLGP_RAWPATH);
  out.path = text;
  text[0] = 0;
  link->GetArguments(text, MAX_PATH * 2);
  out.arguments = text;
  text[0] = 0;
  link->GetWorkingDirectory(text, MAX_PATH * 2);
  out.working_folder = text;
  text[0] = 0;
  link->GetIconLocation(text, MAX_PATH * 2, &out.icon_index);
  out.icon = text;
  link->GetShowCmd(&out.show);
  return out;
}

}  // namespace installer::testing
