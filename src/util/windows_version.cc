/*
 * Maps what the version query reports to one numeric code and a platform name. The mapping is pure
 * and tested on its own; GetWindowsVersionCode fills an OsVersionReport once from GetVersionExW
 * and caches the resulting code.
 */
#include "util/windows_version.h"

#include <windows.h>

#include <atomic>

namespace util {

int WindowsVersionCodeFor(const OsVersionReport& r) {
  // A failed query or a non-NT platform is unknown before the version numbers are read.
  if (!r.query_ok || !r.nt_family) return kWindowsUnknown;
  // Every 5.x up to 5.2 and anything below 5 is too old; 5.3 passes on and becomes unknown.
  if (r.major < 5 || (r.major == 5 && r.minor <= 2)) return kWindowsTooOld;
  if (r.major == 10) return kWindows10;
  if (r.major != 6) return kWindowsUnknown;
  switch (r.minor) {
    case 0: {
      // Compared over at most 127 characters, ignoring case, as szCSDVersion holds 128.
      std::wstring sp = r.service_pack.substr(0, 127);
      // Only service packs 1 and 2 count; "Service Pack 3" on 6.0 stays plain Vista.
      bool has_sp = _wcsicmp(sp.c_str(), L"Service Pack 1") == 0 ||
                    _wcsicmp(sp.c_str(), L"Service Pack 2") == 0;
      return has_sp ? kWindowsVistaSp : kWindowsVista;
    }
    case 1: return kWindows7;
    case 2: return kWindows8;
    case 3: return kWindows81;
    default: return kWindowsUnknown;
  }
}

const char* PlatformNameForCode(int code) {
  switch (code) {
    case kWindowsVista:
    case kWindowsVistaSp: return "WindowsVista";
    case kWindows7: return "Windows7";
    case kWindows8: return "Windows8";
    case kWindows81: return "Windows8.1";
    case kWindows10: return "Windows10";
    default: return "unknown";
  }
}

int GetWindowsVersionCode() {
  // -1 means not yet queried; no code is -1, so a cached unknown is never taken for that state.
  static std::atomic<int> cached{-1};
  int code = cached.load();
  if (code != -1) return code;
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof(info);  // 276 bytes
  OsVersionReport report;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  report.query_ok = ::GetVersionExW(&info) != FALSE;
#pragma GCC diagnostic pop
  if (report.query_ok) {
    report.nt_family = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
    report.major = info.dwMajorVersion;
    report.minor = info.dwMinorVersion;
    // Bounded by the field's 128 characters, so an unterminated field is still read safely.
    report.service_pack.assign(info.szCSDVersion, wcsnlen(info.szCSDVersion, 128));
  }
  code = WindowsVersionCodeFor(report);
  cached.store(code);
  return code;
}

std::string GetPlatformName() { return PlatformNameForCode(GetWindowsVersionCode()); }

}  // namespace util
