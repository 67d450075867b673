// Resource names of the localised resources per language type: the window
// descriptions ("xml") and the prompt texts ("XML"). Resource names match
// without regard to case; these are the spellings the installer asks for.
#ifndef VYN_APP_WINDOW_RESOURCES_H_
#define VYN_APP_WINDOW_RESOURCES_H_

#include <string>

namespace app {

enum class ResourceFamily {
  kMainWindow,  // "UIMAINWINDOW"
  kAgreement,   // "UIAGREEMENT"
  kPromptDialog,  // "UICANNOTDOWN"
  kQuitWindow,  // "UIQUITWINDOW"
  kContent,     // "UICONTENT", the agreement text
  kPromptInfo,  // "PROMPTINFO"
};

// The family's own name ("UIMAINWINDOW", ...).
const wchar_t* ResourceFamilyName(ResourceFamily family);

// The resource prefix of |language_type| ("" for 0, "ENG" for 1, "KR", ...);
// "ENG" outside 0..19.
const wchar_t* LanguageResourcePrefix(int language_type);

// The resource |language_type| uses for |family|: its own where it has one,
// "ENG" + family otherwise (and for any type outside 0..19).
std::wstring LocalizedResourceName(ResourceFamily family, int language_type);

}  // namespace app

#endif  // VYN_APP_WINDOW_RESOURCES_H_
