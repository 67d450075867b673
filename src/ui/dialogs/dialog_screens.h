// The dialogs as they first show, painted into an image: what
// `vyntool screen` writes for the golden screenshots. The prompt modes show
// a message of their typical use from the language's prompt texts; the
// agreement window has its text window composed at +20, +47.
//
// UI thread; the drawing resources (CGDIResource) must be started.
#ifndef VYN_UI_DIALOGS_DIALOG_SCREENS_H_
#define VYN_UI_DIALOGS_DIALOG_SCREENS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/dialogs/session_dialogs.h"
#include "ui/window/trans_window.h"

namespace ui {

// "prompt-0", "prompt-2", "prompt-3", "prompt-4", "prompt-5", "quit",
// "agreement".
const std::vector<std::wstring>& DialogScreenNames();

// The dialog of screen |name|, created hidden and without an owner in
// |context|'s language, in the state it first shows (its PaintContent draws
// the screen, for the agreement with the text window composed). Null for an
// unknown name or when the window cannot be made.
std::unique_ptr<CTransWindow> MakeDialogScreen(const std::wstring& name, const DialogContext& context);

// Paints screen |name| in |context|'s language into |rgba| (straight alpha,
// |*width| x |*height|). False for an unknown name or a window that cannot
// be made.
bool RenderDialogScreen(const std::wstring& name, const DialogContext& context,
                        std::vector<uint8_t>* rgba, int* width, int* height);

}  // namespace ui

#endif  // VYN_UI_DIALOGS_DIALOG_SCREENS_H_
