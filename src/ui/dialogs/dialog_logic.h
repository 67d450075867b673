// The dialogs' rules that need no window: which elements each prompt mode
// shows, what every prompt and quit button does, the agreement text's
// scrolling, and the addresses and command lines the buttons open.
// Pure (no Windows API).
#ifndef VYN_UI_DIALOGS_DIALOG_LOGIC_H_
#define VYN_UI_DIALOGS_DIALOG_LOGIC_H_

#include <string>
#include <string_view>

namespace ui {

// Whether the prompt dialog in |mode| keeps element |id| visible. The frame
// elements (logo, "Reminder", the panel) always stay; the close button stays
// except in mode 2; of the messages and buttons only the mode's own do. An
// unknown mode hides nothing.
bool PromptModeShows(int mode, std::wstring_view id);

// The ids the prompt modes choose among (messages and buttons).
inline constexpr const wchar_t* kPromptModeElements[] = {
    L"id_btn_close", L"id_static_tip1", L"id_static_tip2", L"id_btn_ok",
    L"id_btn_cancal", L"id_btn_backup", L"id_btn_goon",   L"id_btn_quit",
    L"id_btn_faq",   L"id_btn_reboot", L"id_btn_single",
};

enum class ButtonAction {
  kNone,          // not a button of this dialog
  kClose,         // close with the button's result word
  kOpenTutorial,  // prompt: open the tutorial address, stay open
  kStartBackup,   // prompt: start the multi-instance manager, stay open
  kOpenHelpPage,  // quit window: open the help page, stay open
};

struct ButtonRule {
  const wchar_t* id;
  ButtonAction action;
  int result;  // for kClose
};

// The prompt dialog's buttons ("id_btn_later" has no element in the shipped
// layouts; binding it finds nothing).
inline constexpr ButtonRule kPromptButtons[] = {
    {L"id_btn_close", ButtonAction::kClose, 0},  {L"id_btn_cancal", ButtonAction::kClose, 0},
    {L"id_btn_later", ButtonAction::kClose, 0},  {L"id_btn_ok", ButtonAction::kClose, 1},
    {L"id_btn_quit", ButtonAction::kClose, 1},   {L"id_btn_goon", ButtonAction::kClose, 1},
    {L"id_btn_reboot", ButtonAction::kClose, 1}, {L"id_btn_single", ButtonAction::kClose, 1},
    {L"id_btn_faq", ButtonAction::kOpenTutorial, 0},
    {L"id_btn_backup", ButtonAction::kStartBackup, 0},
};

// The quit window's buttons: 0 leaves everything, 1 quits, 2 goes on.
inline constexpr ButtonRule kQuitButtons[] = {
    {L"id_btn_close", ButtonAction::kClose, 0},
    {L"id_btn_ok", ButtonAction::kClose, 1},
    {L"id_btn_cancal", ButtonAction::kClose, 2},
    {L"id_btn_faq", ButtonAction::kOpenHelpPage, 0},
};

// The agreement text's position: it moves up one pixel per timer tick
// until it has moved by the limit, and the wheel moves it 7 pixels a notch
// between 0 and the limit.
class AgreementScroll {
 public:
  static constexpr int kStartDelayMs = 600;   // timer 257
  static constexpr int kStepMs = 100;         // timer 258
  static constexpr int kWheelStep = 7;
  static constexpr int kLimit = 240;
  static constexpr int kInternationalLimit = 6800;  // the longer international text

  explicit AgreementScroll(bool international = false)
      : limit_(international ? kInternationalLimit : kLimit) {}

  // One step of timer 258. False when the position has passed the limit:
  // the timer stops and the shown offset stays where it was.
  bool Tick();
  // A wheel message's signed delta: towards the user (negative) scrolls
  // down, away (positive) scrolls up; a delta of 0 moves nothing.
  void Wheel(int delta);

  int position() const { return position_; }
  int limit() const { return limit_; }

 private:
  int position_ = 0;
  int limit_;
};

// The support site's language segment for an installer language code
// ("vyn_cn" -> "zh-CN", "vyn_tw" -> "zh-TW", ...); "en" for a code the site
// has no pages for.
std::wstring SupportLanguageSegment(std::wstring_view language_code);

// The quit window's help page: |support_address| (a trailing "/" is
// dropped), "/", the language segment, "/often".
std::wstring HelpPageAddress(std::wstring_view support_address, std::wstring_view language_code);

// The multi-instance manager's path: |install_folder| + "\bin\" + |executable|.
std::wstring MultiInstanceManagerPath(std::wstring_view install_folder,
                                      std::wstring_view executable);

// The tutorial "View tutorial" opens: |problem_address| when the machine
// checks chose one, else |faq_text|.
std::wstring TutorialAddress(std::wstring_view problem_address, std::wstring_view faq_text);

}  // namespace ui

#endif  // VYN_UI_DIALOGS_DIALOG_LOGIC_H_
