// The product's entries under HKCU "...\AppCompatFlags\Layers": the engine
// installation leaves compatibility modes on the player and the manager that
// would override the emulator's own DPI handling, so they are removed and
// replaced by "~ HIGHDPIAWARE". Values of other programs are never touched.
//
// Threading: the file thread, after the engine installer ended.
#ifndef VYN_INSTALLER_COMPAT_LAYERS_H_
#define VYN_INSTALLER_COMPAT_LAYERS_H_

#include <string>

namespace installer {

inline constexpr wchar_t kLayersKey[] =
    L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";
inline constexpr wchar_t kHighDpiAware[] = L"~ HIGHDPIAWARE";

// Whether a Layers value named |value_name| (a program path) concerns the
// program file |file_name|: |file_name| occurs in it (case-sensitive) and its
// first occurrence is not at the very start. Empty names never match.
bool NamesProgram(const std::wstring& value_name, const std::wstring& file_name);

// Deletes every Layers value naming |player_file| or |manager_file|. A missing
// key ends the step; a value name over 255 characters or data over 2048 bytes
// ends the walk.
void RemoveCompatibilityEntries(const std::wstring& player_file, const std::wstring& manager_file);

// Writes "~ HIGHDPIAWARE" for the player path and the manager path.
void SetDpiAwareness(const std::wstring& player_path, const std::wstring& manager_path);

}  // namespace installer

#endif  // VYN_INSTALLER_COMPAT_LAYERS_H_
