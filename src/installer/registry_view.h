// Registry access of the installer's registration stage. Every key is opened
// in the 64-bit view (KEY_WOW64_64KEY), whatever the process's own word size,
// so the 32-bit view is reached only through "SOFTWARE\Wow6432Node\" and a
// 32-bit and a 64-bit installer write to the same place.
//
// Threading: any thread; no state is kept. Nothing here logs or reports why
// a call failed: registration must never stop the session.
#ifndef VYN_INSTALLER_REGISTRY_VIEW_H_
#define VYN_INSTALLER_REGISTRY_VIEW_H_

#include <windows.h>

#include <string>

namespace installer {

// Stores |data| as REG_SZ under |root|\|key|, creating the key when missing
// (non-volatile, full access). A null or empty |value| names the key's
// default value. Returns whether the value was stored.
bool WriteRegistryText(HKEY root, const std::wstring& key, const wchar_t* value,
                       const std::wstring& data);

// Stores |data| as REG_DWORD, creating the key as above.
bool WriteRegistryDword(HKEY root, const std::wstring& key, const wchar_t* value, DWORD data);

// The REG_SZ / REG_EXPAND_SZ text of |root|\|key|\|value| (unexpanded), read
// into a 2048-byte buffer. Empty when the key or value is missing, is not
// text, or does not fit.
std::wstring ReadRegistryText(HKEY root, const std::wstring& key, const wchar_t* value);

}  // namespace installer

#endif  // VYN_INSTALLER_REGISTRY_VIEW_H_
