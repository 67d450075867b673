#include "ui/dialogs/session_dialogs.h"

namespace ui {

int RunPromptDialog(HWND, int, const std::wstring&, const DialogContext&) { return 0; }

int RunQuitWindow(HWND, const DialogContext&) { return 0; }

void RunAgreementWindow(HWND, const DialogContext&) {}

}  // namespace ui
