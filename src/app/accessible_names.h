// Names a screen reader speaks for the installer's controls that show a
// picture instead of a text (close, minimise, the option arrows, the
// loading animation, the quit window's question mark) and for the install-folder
// field, whose shown text is its value. One row per language type (0..19,
// the order of the language table), in each language's own words.
//
// Pure (no Windows API).
#ifndef VYN_APP_ACCESSIBLE_NAMES_H_
#define VYN_APP_ACCESSIBLE_NAMES_H_

#include <string_view>

namespace app {

enum AccessibleNameKey {
  kNameClose,
  kNameMinimise,
  kNameMoreOptions,
  kNameFewerOptions,
  kNameLoading,
  kNameInstallFolder,
  kNameHelp,
  kNameKeyCount
};

inline constexpr int kAccessibleNameLanguages = 20;

// The text of |key| in language |language_type|; English for a language
// type outside 0..19; empty for a key outside the table.
std::wstring_view AccessibleName(int language_type, int key);

// The key that names the element with description id |id| when it shows no
// text of its own; -1 for ids without one.
int AccessibleNameKeyForId(std::wstring_view id);

}  // namespace app

#endif  // VYN_APP_ACCESSIBLE_NAMES_H_
