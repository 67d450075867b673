/*
 * A windowless numeric field. Load and SetTitle keep only digits, capped at kMaxDigits; KeyDown
 * edits a copy of the text and commits it, with a change notice, only when it differs. Focus
 * arrives through FocusNotification after LButtonDown posts a focus request to the owner; gaining
 * focus shows the caret and starts the owner's caret timer once, and each CaretTick then toggles
 * the caret while the field stays focused.
 */
#include "ui/controls/num_edit_ctl.h"

#include <tinyxml.h>

#include "ui/drawing/gdi_resource.h"
#include "ui/drawing/scoped_gdi.h"
#include "ui/controls/xml_attr.h"

namespace ui {
namespace {

// Only the digits of |text|, at most |max| of them.
std::wstring Digits(const std::wstring& text, size_t max) {
  std::wstring digits;
  for (wchar_t c : text)
    if (c >= L'0' && c <= L'9' && digits.size() < max) digits += c;
  return digits;
}

}  // namespace

CDUINumEdit::CDUINumEdit(HWND owner, bool layered) : CBaseElementCtl(owner, layered) {
  cursor_ = ::LoadCursorW(nullptr, IDC_IBEAM);
}

CDUINumEdit::~CDUINumEdit() {
  // The timer is the window's, shared by every field of this kind; it goes
  // with the last of them only if that one started it, which is good
  // enough for windows that close all their elements together.
  if (timer_started_ && owner_) ::KillTimer(owner_, kCaretTimerId);
}

void CDUINumEdit::Load(const TiXmlElement* xml) {
  LoadCommonAttributes(xml);
  title_ = Digits(title_, kMaxDigits);
  border_ = ColourAttr(xml, "border");
  text_colour_ = ColourAttr(xml, "textcolor");
  frame_ = ImageAttr(xml, "frame");
}

// With at most nine digits the largest value is 999999999, within int range, so stoi cannot
// overflow here.
int CDUINumEdit::value() const { return title_.empty() ? 0 : std::stoi(title_); }

void CDUINumEdit::SetTitle(const std::wstring& title) {
  title_ = Digits(title, kMaxDigits);
  Invalidate();
}

void CDUINumEdit::Paint(HDC dc) {
  if (!visible_) return;
  auto& gdi = CGDIResource::Instance();
  RECT rect = GetRect();
  if (frame_)
    gdi.BlitWhole(dc, frame_, rect, kBlitAlpha, 255);
  else if (layered_)
    gdi.GdiplusFramedRect(dc, rect, border_, RGB(0x2A, 0x2D, 0x37));
  else
    gdi.GdiFramedRect(dc, rect, border_, RGB(0x2A, 0x2D, 0x37));
  RECT box = {rect.left + Px(5), rect.top, rect.right - Px(5), rect.bottom};
  if (layered_)
    gdi.GdiplusText(dc, title_, box, gdi.DefaultFont(), text_colour_, 36);
  else
    gdi.GdiText(dc, title_, box, gdi.DefaultFont(), text_colour_, 36);
  if (focused_ && caret_shown_) {
    // The text's width is measured at the element's DPI.
    const int x = box.left + MeasureTextWidth(title_, gdi.DefaultFont()) + Px(1);
    // The caret is skipped when it would fall within 2 pixels of the right edge.
    if (x < rect.right - Px(2)) {
      if (layered_)
        gdi.GdiplusLine(dc, x, rect.top + Px(5), x, rect.bottom - Px(6), text_colour_);
      else
        gdi.Line(dc, x, rect.top + Px(5), x, rect.bottom - Px(5), text_colour_);
    }
  }
}

void CDUINumEdit::LButtonDown(UINT, int, int) {
  // Focus is requested asynchronously; the caret and timer change only when the owner later calls
  // FocusNotification.
  if (owner_) ::PostMessageW(owner_, kMsgFocus, reinterpret_cast<WPARAM>(this), 0);
}

void CDUINumEdit::FocusNotification(CBaseElementCtl* focused) {
  const bool was = focused_;
  CBaseElementCtl::FocusNotification(focused);
  // Only a real change of focus state resets the caret and repaints.
  if (focused_ == was) return;
  SetCaret(focused_);
  caret_shown_ = focused_;
  if (focused_ && !timer_started_ && owner_)
    timer_started_ = ::SetTimer(owner_, kCaretTimerId, kCaretIntervalMs, nullptr) != 0;
  Invalidate();
}

void CDUINumEdit::CaretTick() {
  if (!focused_) return;
  caret_shown_ = !caret_shown_;
  Invalidate();
}

void CDUINumEdit::KeyDown(UINT key) {
  if (!focused_ || !visible_) return;
  std::wstring text = title_;
  // The main-row digit keys have the same codes as the characters '0' to '9', so the key is
  // appended as is.
  if (key >= '0' && key <= '9') {
    if (text.size() < kMaxDigits) text += static_cast<wchar_t>(key);
  } else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
    // Number-pad keys are mapped to digits, e.g. VK_NUMPAD7 minus VK_NUMPAD0 gives 7, appended as
    // '7'.
    if (text.size() < kMaxDigits) text += static_cast<wchar_t>(L'0' + (key - VK_NUMPAD0));
  } else if (key == VK_BACK) {
    if (!text.empty()) text.pop_back();
  } else if (key == VK_DELETE) {
    text.clear();
  } else if (key == VK_RETURN) {
    PostEnter();
    return;
  } else {
    return;
  }
  caret_shown_ = true;  // typing shows the caret steadily
  // A full field, or Backspace on an empty one, leaves the text unchanged, so no change notice is
  // posted.
  if (text == title_) return;
  title_ = text;
  PostChanged();
  Invalidate();
}

}  // namespace ui
