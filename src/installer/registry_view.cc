/*
 * Writes text and DWORD values and reads text values. Each call opens its own key handle in the
 * 64-bit view, and the handle closes when the call returns. Every failure becomes false or an
 * empty string.
 */
#include "installer/registry_view.h"

#include "util/scoped_handle.h"

namespace installer {

bool WriteRegistryText(HKEY root, const std::wstring& key, const wchar_t* value,
                       const std::wstring& data) {
  util::ScopedRegKey handle;
  if (::RegCreateKeyExW(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, handle.receive(),
                        nullptr) != ERROR_SUCCESS)
    return false;
  // The size counts the terminating null, so "abc" is stored as 8 bytes.
  const DWORD bytes = DWORD((data.size() + 1) * sizeof(wchar_t));
  return ::RegSetValueExW(handle.get(), value, 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(data.c_str()),
                          bytes) == ERROR_SUCCESS;
}

bool WriteRegistryDword(HKEY root, const std::wstring& key, const wchar_t* value, DWORD data) {
  util::ScopedRegKey handle;
  if (::RegCreateKeyExW(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, handle.receive(),
                        nullptr) != ERROR_SUCCESS)
    return false;
  return ::RegSetValueExW(handle.get(), value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                          sizeof(data)) == ERROR_SUCCESS;
}

std::wstring ReadRegistryText(HKEY root, const std::wstring& key, const wchar_t* value) {
  util::ScopedRegKey handle;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, handle.receive()) !=
      ERROR_SUCCESS)
    return {};
  // One spare character so a value stored without its terminator still ends.
  wchar_t buffer[1024 + 1] = {};
  DWORD type = 0;
  // 2048 bytes is 1024 characters, one fewer than the buffer holds, so the spare slot stays free.
  // A longer value fails with ERROR_MORE_DATA and yields an empty string.
  DWORD bytes = 2048;
  if (::RegQueryValueExW(handle.get(), value, nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                         &bytes) != ERROR_SUCCESS)
    return {};
  if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
  // A 6-byte value "abc" stored without a terminator gets its null at index 3; a terminator that
  // was stored is simply written again.
  buffer[bytes / sizeof(wchar_t)] = L'\0';
  return buffer;
}

}  // namespace installer
