/*
 * Checks the resource names per family and language type, including the mixed-case main-window
 * spelling for types 2 to 5. It also covers the English fallbacks for types without their own quit
 * window or agreement text, and for types outside 0..19.
 */
#include "app/window_resources.h"

#include <string>

#include "app/language.h"
#include "gtest/gtest.h"

namespace app {
namespace {

using F = ResourceFamily;

// Type 13 has its own quit window but no content resource, so the two families fall back
// differently for the same type.
TEST(WindowResourcesTest, NamesPerFamilyAndTypeWithEnglishFallbacks) {
  struct Case {
    F family;
    int type;
    const wchar_t* expected;
  } cases[] = {
      {F::kMainWindow, 0, L"UIMAINWINDOW"},      {F::kContent, 0, L"UICONTENT"},
      {F::kQuitWindow, 0, L"UIQUITWINDOW"},      {F::kMainWindow, 1, L"ENGUIMAINWINDOW"},
      {F::kMainWindow, 2, L"KRUIMainWindow"},    {F::kMainWindow, 5, L"RUUIMainWindow"},
      {F::kAgreement, 2, L"KRUIAGREEMENT"},      {F::kMainWindow, 6, L"DEUIMAINWINDOW"},
      {F::kAgreement, 6, L"DEUIAGREEMENT"},      {F::kPromptDialog, 6, L"DEUICANNOTDOWN"},
      {F::kQuitWindow, 6, L"ENGUIQUITWINDOW"},   {F::kContent, 6, L"ENGUICONTENT"},
      {F::kContent, 14, L"TWUICONTENT"},         {F::kContent, 3, L"JPUICONTENT"},
      {F::kContent, 13, L"ENGUICONTENT"},        {F::kQuitWindow, 13, L"IDUIQUITWINDOW"},
      {F::kQuitWindow, 11, L"THUIQUITWINDOW"},   {F::kQuitWindow, 18, L"ENGUIQUITWINDOW"},
      {F::kMainWindow, 18, L"ARUIMAINWINDOW"},   {F::kPromptDialog, 19, L"INUICANNOTDOWN"},
      {F::kMainWindow, 20, L"ENGUIMAINWINDOW"},  {F::kAgreement, -1, L"ENGUIAGREEMENT"},
      {F::kQuitWindow, 99, L"ENGUIQUITWINDOW"},  {F::kPromptInfo, 20, L"ENGPROMPTINFO"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocalizedResourceName(c.family, c.type), c.expected)
        << ResourceFamilyName(c.family) << " type " << c.type;
  }
}

// Every prompt resource name must equal the one the language table lists, so the two sources
// cannot drift apart.
TEST(WindowResourcesTest, PromptResourceAgreesWithTheLanguageTable) {
  for (int type = 0; type < kLanguageCount; ++type) {
    EXPECT_EQ(LocalizedResourceName(F::kPromptInfo, type), LanguageRowForType(type)->prompt_resource)
        << type;
  }
}

}  // namespace
}  // namespace app
