/*
 * Implements the window-free dialog rules: PromptModeShows filters the prompt's chooseable
 * elements by mode, AgreementScroll keeps the agreement text's offset under timer ticks and wheel
 * notches, and three string builders compose the help page, the multi-instance manager path and
 * the tutorial address. HelpPageAddress takes its middle part from SupportLanguageSegment. Nothing
 * is shared between calls; each result depends only on the arguments or the scroll object's own
 * fields.
 */
#include "ui/dialogs/dialog_logic.h"

#include <algorithm>

namespace ui {

// Ids outside kPromptModeElements return true before the switch, so only the chooseable ones are
// filtered; e.g. mode 2 with "id_btn_close" is in the list but not in case 2, so it is hidden.
bool PromptModeShows(int mode, std::wstring_view id) {
  bool chooses = false;
  for (const wchar_t* e : kPromptModeElements) chooses = chooses || id == e;
  if (!chooses) return true;  // logo, title, panel
  auto any = [&](std::initializer_list<std::wstring_view> ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  // Mode 1 and any other unlisted mode reach default and show every element.
  switch (mode) {
    case 0:
      return any({L"id_btn_close", L"id_static_tip1", L"id_btn_ok", L"id_btn_cancal"});
    case 2:  // a blocking notice: no way out but OK (or closing the installer)
      return any({L"id_static_tip2", L"id_btn_faq", L"id_btn_quit"});
    case 3:
      return any({L"id_btn_close", L"id_static_tip2", L"id_btn_backup", L"id_btn_goon"});
    case 4:
      return any({L"id_btn_close", L"id_static_tip2", L"id_btn_reboot"});
    case 5:
      return any({L"id_btn_close", L"id_static_tip2", L"id_btn_single"});
    default:
      return true;
  }
}

// Position grows even on the failing call: with limit 240 the 240th tick reaches 240 and returns
// true, the 241st reaches 241 and returns false.
bool AgreementScroll::Tick() {
  ++position_;
  return position_ <= limit_;
}

// Only the sign counts, one 7-pixel step per call; from 3, +120 gives max(0, -4) = 0, and after a
// stop at 241 a down notch clamps back to 240.
void AgreementScroll::Wheel(int delta) {
  if (delta < 0) position_ = std::min(limit_, position_ + kWheelStep);
  if (delta > 0) position_ = std::max(0, position_ - kWheelStep);
}

// Matching is exact and case-sensitive; an empty or unlisted code falls through to "en".
std::wstring SupportLanguageSegment(std::wstring_view language_code) {
  static constexpr struct {
    const wchar_t* code;
    const wchar_t* segment;
  } kSegments[] = {
      {L"vyn_cn", L"zh-CN"}, {L"vyn_tw", L"zh-TW"}, {L"vyn_en", L"en"}, {L"vyn_jp", L"ja"},
      {L"vyn_ko", L"ko"},    {L"vyn_vn", L"vi"},    {L"vyn_ru", L"ru"}, {L"vyn_de", L"de"},
      {L"vyn_fr", L"fr"},    {L"vyn_es", L"es"},    {L"vyn_pt", L"pt"}, {L"vyn_id", L"id"},
      {L"vyn_th", L"th"},
  };
  for (const auto& s : kSegments)
    if (language_code == s.code) return s.segment;
  return L"en";
}

std::wstring HelpPageAddress(std::wstring_view support_address, std::wstring_view language_code) {
  std::wstring address(support_address);
  while (!address.empty() && address.back() == L'/') address.pop_back();
  return address + L"/" + SupportLanguageSegment(language_code) + L"/often";
}

std::wstring MultiInstanceManagerPath(std::wstring_view install_folder,
                                      std::wstring_view executable) {
  std::wstring path(install_folder);
  // A separator is added only to a non-empty folder lacking one, so "D:\Vyn\" is not doubled and
  // an empty folder yields the relative "bin\<executable>".
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
  return path + L"bin\\" + std::wstring(executable);
}

// Only emptiness decides; a non-empty problem address always wins over the FAQ text.
std::wstring TutorialAddress(std::wstring_view problem_address, std::wstring_view faq_text) {
  return std::wstring(problem_address.empty() ? faq_text : problem_address);
}

}  // namespace ui
