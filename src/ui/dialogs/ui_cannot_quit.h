// CUICannotQuit: the quit window ("UIQUITWINDOW"), shown when the user closes
// the installer before installing. Result word: 0 closed (nothing changes),
// 1 "Sign out" (end the installer), 2 "Install now" (go on). The small
// question-mark button opens the support site's help page and leaves the
// window open; the text beside it does nothing.
//
// UI thread only.
#ifndef VYN_UI_DIALOGS_UI_CANNOT_QUIT_H_
#define VYN_UI_DIALOGS_UI_CANNOT_QUIT_H_

#include <string>

#include "ui/dialogs/session_dialogs.h"
#include "ui/window/trans_window.h"

namespace ui {

class CUICannotQuit : public CTransWindow {
 public:
  explicit CUICannotQuit(DialogContext context) : context_(std::move(context)) {}

  // False when there is no window (missing or broken description).
  [[nodiscard]] bool Create(HWND parent);
  // The address the question-mark button opens.
  std::wstring HelpPage() const;

 protected:
  void OnChildrenCreated() override;

 private:
  DialogContext context_;
};

}  // namespace ui

#endif  // VYN_UI_DIALOGS_UI_CANNOT_QUIT_H_
