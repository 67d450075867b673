/*
 * Reads a file's fixed version resource into four dotted numbers, either into a caller's buffer
 * or, for a loaded module, into a returned string.
 */
#include "util/file_version.h"

#include <cwchar>
#include <vector>

namespace util {

bool GetFileVersionText(const wchar_t* path, wchar_t* buffer, size_t capacity) {
  if (!buffer || capacity == 0) return false;
  // The buffer is emptied first, so every false result leaves an empty string.
  buffer[0] = L'\0';
  if (!path) return false;
  DWORD ignored = 0;
  DWORD size = ::GetFileVersionInfoSizeW(path, &ignored);
  // Blocks of more than 0x3FFF bytes are refused, so the fixed 0x4000-byte buffer always has room.
  if (size == 0 || size > 0x3FFF) return false;
  std::vector<BYTE> block(0x4000);
  if (!::GetFileVersionInfoW(path, 0, DWORD(block.size()), block.data())) return false;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT info_size = 0;
  if (!::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &info_size) ||
      !info || info_size < sizeof(VS_FIXEDFILEINFO))
    return false;
  // Each 32-bit half holds two 16-bit parts: MS 0x00020001 and LS 0x00030004 give 2.1.3.4.
  int n = swprintf(buffer, capacity, L"%d.%d.%d.%d", int(HIWORD(info->dwFileVersionMS)),
                   int(LOWORD(info->dwFileVersionMS)), int(HIWORD(info->dwFileVersionLS)),
                   int(LOWORD(info->dwFileVersionLS)));
  if (n < 0) {
    buffer[0] = L'\0';
    return false;
  }
  buffer[capacity - 1] = L'\0';
  return true;
}

std::wstring GetModuleVersionText(HMODULE module) {
  if (!module) return {};
  wchar_t path[MAX_PATH] = {};
  if (::GetModuleFileNameW(module, path, MAX_PATH) == 0 || !path[0]) return {};
  std::vector<wchar_t> text(8192);
  // The version text is copied into the returned string only up to its terminator, so the rest of
  // the 8192-character buffer is not kept.
  if (!GetFileVersionText(path, text.data(), text.size())) return {};
  return text.data();
}

}  // namespace util
