/*
 * Removes the product's values from the HKCU AppCompatFlags Layers key and then marks the player
 * and the manager as DPI-aware. RemoveCompatibilityEntries walks the values by index with
 * RegEnumValueW and deletes each one that NamesProgram matches. SetDpiAwareness must come
 * afterwards: its value names are paths that contain the same file names, so a later removal would
 * delete them.
 */
#include "installer/compat_layers.h"

#include <windows.h>

#include "installer/registry_view.h"
#include "util/scoped_handle.h"

namespace installer {

bool NamesProgram(const std::wstring& value_name, const std::wstring& file_name) {
  if (file_name.empty()) return false;
  size_t at = value_name.find(file_name);
  // Only the first occurrence is checked, so a name that begins with the file name, such as
  // "Vyn.exe" itself, never matches.
  return at != std::wstring::npos && at > 0;
}

void RemoveCompatibilityEntries(const std::wstring& player_file, const std::wstring& manager_file) {
  util::ScopedRegKey key;
  // KEY_WOW64_64KEY opens the 64-bit registry view even when the process is 32-bit.
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, kLayersKey, 0,
                      KEY_READ | KEY_WRITE | KEY_WOW64_64KEY, key.receive()) != ERROR_SUCCESS)
    return;
  DWORD index = 0;
  for (;;) {
    wchar_t name[256] = {};
    DWORD name_size = 256;
    BYTE data[2048];
    DWORD data_size = sizeof(data);
    DWORD type = 0;
    if (::RegEnumValueW(key.get(), index, name, &name_size, nullptr, &type, data, &data_size) !=
        ERROR_SUCCESS)
      break;  // the end, or a value that does not fit
    // On success, name_size holds the name's length without the terminating null.
    const std::wstring value_name(name, name_size);
    // Deleting shifts the later values down one index: stay on this index.
    if ((NamesProgram(value_name, player_file) || NamesProgram(value_name, manager_file)) &&
        ::RegDeleteValueW(key.get(), name) == ERROR_SUCCESS)
      continue;
    // A failed delete moves on, so the walk cannot stay on the same value forever.
    ++index;
  }
}

void SetDpiAwareness(const std::wstring& player_path, const std::wstring& manager_path) {
  WriteRegistryText(HKEY_CURRENT_USER, kLayersKey, player_path.c_str(), kHighDpiAware);
  WriteRegistryText(HKEY_CURRENT_USER, kLayersKey, manager_path.c_str(), kHighDpiAware);
}

}  // namespace installer
