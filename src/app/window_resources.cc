#include "app/window_resources.h"

#include <algorithm>
#include <array>

namespace app {
namespace {

constexpr int kTypeCount = 20;

constexpr const wchar_t* kPrefixes[kTypeCount] = {
    L"",   L"ENG", L"KR", L"JP", L"VN", L"RU", L"DE", L"FR", L"TL", L"MS",
    L"PT", L"TH",  L"ES", L"ID", L"TW", L"PL", L"TR", L"IT", L"AR", L"IN"};

// The quit window and the agreement text exist only for these types; every
// other type shows the English one.
constexpr std::array kQuitWindowTypes = {0, 2, 3, 4, 5, 10, 11, 12, 13, 14};
constexpr std::array kContentTypes = {0, 3, 14};

bool Contains(const auto& list, int type) {
  return std::find(list.begin(), list.end(), type) != list.end();
}

}  // namespace

const wchar_t* ResourceFamilyName(ResourceFamily family) {
  switch (family) {
    case ResourceFamily::kMainWindow: return L"UIMAINWINDOW";
    case ResourceFamily::kAgreement: return L"UIAGREEMENT";
    case ResourceFamily::kPromptDialog: return L"UICANNOTDOWN";
    case ResourceFamily::kQuitWindow: return L"UIQUITWINDOW";
    case ResourceFamily::kContent: return L"UICONTENT";
    case ResourceFamily::kPromptInfo: return L"PROMPTINFO";
  }
  return L"";
}

const wchar_t* LanguageResourcePrefix(int language_type) {
  return language_type >= 0 && language_type < kTypeCount ? kPrefixes[language_type] : L"ENG";
}

std::wstring LocalizedResourceName(ResourceFamily family, int language_type) {
  bool own = language_type >= 0 && language_type < kTypeCount;
  if (family == ResourceFamily::kQuitWindow) own = own && Contains(kQuitWindowTypes, language_type);
  if (family == ResourceFamily::kContent) own = own && Contains(kContentTypes, language_type);
  std::wstring name = own ? LanguageResourcePrefix(language_type) : L"ENG";
  // The main window of types 2 to 5 has always been asked for in this
  // spelling; resource lookup ignores case, so it finds "KRUIMAINWINDOW".
  if (family == ResourceFamily::kMainWindow && own && language_type >= 2 && language_type <= 5)
    return name + L"UIMainWindow";
  return name + ResourceFamilyName(family);
}

}  // namespace app
