// The installer's languages: code, prompt-text resource, fallback text group
// and the multi-instance manager's shortcut base name, by language type.
#ifndef VYN_APP_LANGUAGE_H_
#define VYN_APP_LANGUAGE_H_

#include <string_view>

#include "app/install_settings.h"

namespace app {

inline constexpr int kLanguageCount = 20;
inline constexpr int kLanguageEnglish = 1;
// Languages without their own fallback texts keep the group they had.
inline constexpr int kGroupUnchanged = -1;

struct LanguageRow {
  int type;
  const char* code;
  const wchar_t* prompt_resource;
  int group;  // kGroupUnchanged: leave the group as it was
  const wchar_t* multi_instance_shortcut_base;
};

// Row |type| (0..19) of the table; null outside that range.
const LanguageRow* LanguageRowForType(int type);

// Compares |code| exactly with the known codes in the fixed order; the first
// match selects its row, no match selects English. Sets the language type,
// group, prompt resource and wide code; leaves edition and API region alone.
void SelectLanguageByCode(std::string_view code, InstallSettings& settings);

// Product and multi-instance shortcut names (with the profile's suffix) and
// the start-menu folder for the selected language type.
void SelectShortcutNames(InstallSettings& settings, const std::wstring& shortcut_suffix);

}  // namespace app

#endif  // VYN_APP_LANGUAGE_H_
