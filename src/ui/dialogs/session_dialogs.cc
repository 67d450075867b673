#include "ui/dialogs/session_dialogs.h"

#include "ui/dialogs/ui_agreement.h"
#include "ui/dialogs/ui_cannot_quit.h"
#include "ui/dialogs/ui_update.h"

namespace ui {

// Each dialog lives for one modal run. A dialog whose window could not be
// made runs no loop: RunModal returns the initial result word, 0, at once.

int RunPromptDialog(HWND owner, int mode, const std::wstring& text, const DialogContext& context) {
  CUIUpDate dialog(context);
  dialog.SetMode(mode);
  if (!dialog.Create(owner)) return 0;
  dialog.SetMessageText(text);
  return static_cast<int>(dialog.RunModal());
}

int RunQuitWindow(HWND owner, const DialogContext& context) {
  CUICannotQuit dialog(context);
  if (!dialog.Create(owner)) return 0;
  return static_cast<int>(dialog.RunModal());
}

void RunAgreementWindow(HWND owner, const DialogContext& context) {
  CUIAgreement dialog(context);
  if (!dialog.Create(owner)) return;
  dialog.RunModal();
}

}  // namespace ui
