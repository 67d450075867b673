// CUIUpDate: the prompt dialog ("UICANNOTDOWN"), a modal message box with
// five layouts chosen by the prompt mode (see dialog_logic.h): quit
// confirmation (0), blocking notice (2), data warning (3), restart request
// (4) and single action (5); any other mode hides nothing.
//
// Use: construct, SetMode, Create (the mode's elements are hidden and the
// buttons bound once the children exist), SetMessageText, RunModal -> 0 or 1,
// destroy. "View tutorial" opens the tutorial address and "Backup" starts the
// multi-instance manager; both leave the dialog open.
//
// UI thread only.
#ifndef VYN_UI_DIALOGS_UI_UPDATE_H_
#define VYN_UI_DIALOGS_UI_UPDATE_H_

#include <string>

#include "ui/dialogs/session_dialogs.h"
#include "ui/window/trans_window.h"

namespace ui {

class CUIUpDate : public CTransWindow {
 public:
  explicit CUIUpDate(DialogContext context) : context_(std::move(context)) {}

  // Before Create.
  void SetMode(int mode) { mode_ = mode; }
  int mode() const { return mode_; }
  // Creates the window from the language's description with |parent| as its
  // owner. False when there is no window (missing or broken description).
  [[nodiscard]] bool Create(HWND parent);
  // The message of modes 2 to 5 ("id_static_tip2").
  void SetMessageText(const std::wstring& text);
  const std::wstring& message_text() const { return text_; }

 protected:
  void OnChildrenCreated() override;

 private:
  void OpenTutorial();
  void StartBackup();

  DialogContext context_;
  int mode_ = 0;
  std::wstring text_;
};

}  // namespace ui

#endif  // VYN_UI_DIALOGS_UI_UPDATE_H_
