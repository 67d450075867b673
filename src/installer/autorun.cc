#include "installer/autorun.h"

#include <windows.h>

#include <array>
#include <cwctype>

#include "installer/registration_names.h"
#include "installer/registry_view.h"

namespace installer {
namespace {

// Up to four numeric parts; a missing or non-numeric part counts as 0.
std::array<unsigned long, 4> VersionParts(const std::wstring& version) {
  std::array<unsigned long, 4> parts{};
  size_t i = 0;
  for (size_t part = 0; part < parts.size() && i <= version.size(); ++part) {
    unsigned long value = 0;
    // The digit loop stops once a value reaches 100000000, so it stays below 1000000000 and cannot
    // overflow; the find below skips any leftover digits or text such as "5-beta".
    while (i < version.size() && std::iswdigit(version[i]) && value < 100000000ul)
      value = value * 10 + (version[i++] - L'0');
    parts[part] = value;
    // When no dot follows, the loop ends and the later parts stay 0, so "7.0.2" becomes {7,0,2,0}.
    i = version.find(L'.', i);
    if (i == std::wstring::npos) break;
    ++i;
  }
  return parts;
}

}  // namespace

bool MultiDeckAutorunWanted(const std::wstring& installed_version, bool earlier_installation) {
  if (installed_version.empty() || !earlier_installation) return true;
  constexpr std::array<unsigned long, 4> kFirstSelfManaged = {7, 0, 2, 4};
  // The std::array comparison is lexicographic: {7,0,10,1} against {7,0,2,4} is decided at 10 > 2,
  // so the result is false; {7,0,2,3} is less, so the result is true.
  return VersionParts(installed_version) < kFirstSelfManaged;
}

void WriteMultiDeckAutorun(const std::wstring& manager_path, const std::wstring& installed_version,
                           bool earlier_installation) {
  if (!MultiDeckAutorunWanted(installed_version, earlier_installation)) return;
  WriteRegistryText(HKEY_CURRENT_USER, kRunKey, kMultiDeckRunValue,
                    Quoted(manager_path) + L" -startSource:auto_start");
}

void WritePlayerAutorun(const std::wstring& folder_word, const std::wstring& player_path) {
  WriteRegistryText(HKEY_CURRENT_USER, kRunKey, folder_word.c_str(), Quoted(player_path));
}

}  // namespace installer
