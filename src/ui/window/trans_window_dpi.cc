// CTransWindow's answer to a DPI change (a move to a monitor of another
// scale, or the user changing the scale): the elements draw at the new DPI,
// the window takes the rectangle the system suggests and is drawn anew.
#include <windows.h>

#include <commctrl.h>

#include "ui/controls/base_element.h"
#include "ui/drawing/paint_surface.h"
#include "ui/window/trans_window.h"

namespace ui {

void CTransWindow::OnDpiChanged(int dpi, const RECT& suggested) {
  SetDpi(dpi);
  ScaleTooltip();
  // Kept backgrounds are keyed by pixel size alone: one drawn at the old
  // DPI must not be taken for a size the window now has.
  background_.reset();
  spare_background_.reset();
  if (hwnd_) {
    // WM_SIZE follows: the design size comes back from the new pixels, so
    // the layout stays and only the scale changes.
    ::SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ApplyRegion();
    ::PostMessageW(hwnd_, kMsgLayeredPaint, 0, 100);
  }
}

void CTransWindow::ScaleTooltip() {
  // 260 design units: a tip wraps at the same words at every scale.
  if (tooltip_) ::SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, Px(260));
}

}  // namespace ui
