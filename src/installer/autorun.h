// Run values under HKCU "Software\Microsoft\Windows\CurrentVersion\Run": the
// player's (when the user ticks autorun) and the multi-instance manager's.
//
// The manager's entry is written for fresh installations and for overlays of
// versions before 7.0.2.4; from 7.0.2.4 on, the manager manages its own
// autorun and an overlay must not bring back an entry the user removed.
//
// Threading: the UI thread (player) and the file thread (manager).
#ifndef VYN_INSTALLER_AUTORUN_H_
#define VYN_INSTALLER_AUTORUN_H_

#include <string>

namespace installer {

inline constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kMultiDeckRunValue[] = L"VynMultiDeck";

// Whether the manager's Run value is wanted. |installed_version| is the
// earlier installation's "DisplayVersion" (may be empty). Versions are
// compared part by part as numbers, so "7.0.10.1" and "10.0.0.1" count as
// newer than 7.0.2.4; text after a part's leading digits is ignored.
bool MultiDeckAutorunWanted(const std::wstring& installed_version, bool earlier_installation);

// Writes Run "VynMultiDeck" = "\"M\" -startSource:auto_start" when wanted.
void WriteMultiDeckAutorun(const std::wstring& manager_path, const std::wstring& installed_version,
                           bool earlier_installation);

// Writes Run |folder_word| = |player_path| in quotation marks. Windows runs a
// Run value as a command line: unquoted, a path with blanks ("C:\Program
// Files\...") would start C:\Program.exe first when such a file exists.
void WritePlayerAutorun(const std::wstring& folder_word, const std::wstring& player_path);

}  // namespace installer

#endif  // VYN_INSTALLER_AUTORUN_H_
