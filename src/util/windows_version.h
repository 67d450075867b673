// Windows version as one numeric code, with the platform name the vendor API
// expects. Callers compare codes numerically (a code above 6 is Vista or
// later).
#ifndef VYN_UTIL_WINDOWS_VERSION_H_
#define VYN_UTIL_WINDOWS_VERSION_H_

#include <string>

namespace util {

constexpr int kWindowsUnknown = -1000;  // query failed, not NT, or an unlisted version
constexpr int kWindowsTooOld = -999;    // before Windows XP's successor line (NT4, 2000, XP, 2003)
constexpr int kWindowsVista = 7;
constexpr int kWindowsVistaSp = 8;  // Vista with Service Pack 1 or 2
constexpr int kWindows7 = 9;
constexpr int kWindows8 = 10;
constexpr int kWindows81 = 11;
constexpr int kWindows10 = 12;

// What the version query reported. Pure input of the mapping below.
struct OsVersionReport {
  bool query_ok = false;
  bool nt_family = false;
  unsigned major = 0;
  unsigned minor = 0;
  std::wstring service_pack;  // szCSDVersion
};

// The version-code table, without any system call.
int WindowsVersionCodeFor(const OsVersionReport& report);
// "WindowsVista", "Windows7", ... or "unknown" for any other code.
const char* PlatformNameForCode(int code);

// Queries the system once (GetVersionExW) and caches the code for the process.
int GetWindowsVersionCode();
// PlatformNameForCode(GetWindowsVersionCode()).
std::string GetPlatformName();

}  // namespace util

#endif  // VYN_UTIL_WINDOWS_VERSION_H_
