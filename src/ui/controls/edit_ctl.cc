/*
 * Hosts a native single-line EDIT child in the owner window, placed over the drawn frame,
 * background and icon. The element's title is the native text while that window exists. A subclass
 * procedure routes the edit's messages to the virtual OnEditMessage, which turns Enter into a
 * posted kMsgEnter and turns Tab into a move through a shared list of live fields ordered by tab_.
 * CSimEditCtl adds a right margin and paints a grey hint while it is empty and unfocused.
 */
#include "ui/controls/edit_ctl.h"

#include <commctrl.h>
#include <tinyxml.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "ui/drawing/gdi_resource.h"
#include "ui/drawing/scoped_gdi.h"
#include "ui/controls/xml_attr.h"

namespace ui {
namespace {

// The live fields, for Tab: the next field is found among those of the
// same owner window.
std::vector<CEditCtl*>& LiveEdits() {
  // Fields add themselves in the constructor and remove themselves in the destructor. A field is
  // in the list from construction on, but Tab skips it until it has a native edit.
  static std::vector<CEditCtl*> edits;
  return edits;
}

}  // namespace

CEditCtl::CEditCtl(HWND owner, bool layered) : CBaseElementCtl(owner, layered) {
  cursor_ = ::LoadCursorW(nullptr, IDC_IBEAM);
  LiveEdits().push_back(this);
}

CEditCtl::~CEditCtl() {
  // The field leaves the registry first, so a Tab in another field never picks a destroyed one.
  // The subclass is removed before DestroyWindow so the messages sent during destruction do not
  // reach this object.
  std::erase(LiveEdits(), this);
  if (edit_) {
    ::RemoveWindowSubclass(edit_, EditProc, reinterpret_cast<UINT_PTR>(this));
    ::DestroyWindow(edit_);
  }
}

void CEditCtl::Load(const TiXmlElement* xml) {
  LoadCommonAttributes(xml);
  tab_ = IntAttr(xml, "tab");
  border_ = ColourAttr(xml, "border");
  normal_back_ = ImageAttr(xml, "normalBack");
  hover_back_ = ImageAttr(xml, "hoverBack");
  icon_ = ImageAttr(xml, "icon");
  password_ = FlagAttr(xml, "pWd");
  read_only_ = FlagAttr(xml, "readonly");
  // Load creates the native window last, because the style and EditRect depend on the flags, the
  // icon and the geometry read above.
  CreateEdit();
}

RECT CEditCtl::EditRect() const {
  // Inside the 1-pixel frame, after the icon, one text line high and
  // centred vertically; in design units, then scaled by edges.
  int left = left_ + 4;
  if (icon_) left += BitmapSize(icon_).cx + 4;
  const int line = std::min(height_ - 4, 20);
  const int top = top_ + (height_ - line) / 2;
  return ToPixels({left, top, std::max(left, left_ + width_ - 4), top + std::max(line, 0)});
}

void CEditCtl::SetEditFont() {
  auto& gdi = CGDIResource::Instance();
  ::SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(gdi.FontForDpi(gdi.DefaultFont(), dpi_)),
                 FALSE);
  // A margin of zero or less leaves the edit's default margins alone.
  if (right_margin_ > 0)
    ::SendMessageW(edit_, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, Px(right_margin_)));
}

void CEditCtl::DpiChanged() {
  if (!edit_) return;
  SetEditFont();
  RECT r = EditRect();
  ::MoveWindow(edit_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

bool CEditCtl::CreateEdit() {
  // With no owner there is nothing to parent the edit to, and a second call keeps the existing
  // window. In both cases the result only reports whether a native edit exists.
  if (!owner_ || edit_) return edit_ != nullptr;
  DWORD style = style_ | WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL;
  if (visible_) style |= WS_VISIBLE;
  if (password_) style |= ES_PASSWORD;
  if (read_only_) style |= ES_READONLY;
  RECT r = EditRect();
  // The parent is the owner window, so EditRect's owner-client coordinates place it directly.
  edit_ = ::CreateWindowExW(0, L"EDIT", title_.c_str(), style, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, owner_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!edit_) return false;
  SetEditFont();
  ::SetWindowSubclass(edit_, EditProc, reinterpret_cast<UINT_PTR>(this), 0);
  return true;
}

LRESULT CALLBACK CEditCtl::EditProc(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR id,
                                    DWORD_PTR) {
  // The subclass id is the field's this pointer, registered in CreateEdit. Returning true from
  // OnEditMessage consumes the message with *result, and otherwise the default procedure runs.
  auto* self = reinterpret_cast<CEditCtl*>(id);
  LRESULT result = 0;
  if (self->OnEditMessage(message, w, l, &result)) return result;
  return ::DefSubclassProc(window, message, w, l);
}

bool CEditCtl::OnEditMessage(UINT message, WPARAM w, LPARAM, LRESULT* result) {
  if (message == WM_GETDLGCODE) {
    *result = DLGC_WANTALLKEYS | DLGC_HASSETSEL | DLGC_WANTCHARS;
    return true;
  }
  if (message != WM_CHAR) return false;
  if (w == VK_RETURN) {
    PostEnter();
    return true;  // no beep: a single-line edit has no use for it
  }
  if (w == VK_TAB) {
    MoveToNextField();
    return true;
  }
  return false;
}

void CEditCtl::MoveToNextField() {
  CEditCtl* next = nullptr;
  CEditCtl* lowest = nullptr;
  for (CEditCtl* e : LiveEdits()) {
    if (e == this || e->owner_ != owner_ || !e->edit_ || !e->visible_) continue;
    // The next field is the one with the smallest tab_ strictly above this one, among visible
    // fields of the same owner. When none is higher, the lowest wraps round. For example, with
    // tabs 1, 2 and 3, Tab from 3 goes to 1, and fields with equal tab_ are never the next.
    if (e->tab_ > tab_ && (!next || e->tab_ < next->tab_)) next = e;
    if (!lowest || e->tab_ < lowest->tab_) lowest = e;
  }
  if (!next) next = lowest;
  if (next) {
    ::SetFocus(next->edit_);
    ::SendMessageW(next->edit_, EM_SETSEL, 0, -1);
  } else if (owner_) {
    ::PostMessageW(owner_, kMsgNextField, reinterpret_cast<WPARAM>(this), tab_);
  }
}

void CEditCtl::Paint(HDC dc) {
  if (!visible_) return;
  auto& gdi = CGDIResource::Instance();
  RECT rect = GetRect();
  // The hover background is used only when one was given. Without any background image a framed
  // white rectangle is drawn, through GDI+ when the window is layered.
  HBITMAP back = hover_ && hover_back_ ? hover_back_ : normal_back_;
  if (back) {
    gdi.BlitWhole(dc, back, rect, kBlitAlpha, 255);
  } else if (layered_) {
    gdi.GdiplusFramedRect(dc, rect, border_, RGB(255, 255, 255));
  } else {
    gdi.GdiFramedRect(dc, rect, border_, RGB(255, 255, 255));
  }
  if (icon_) {
    SIZE size = BitmapSize(icon_);
    const int top = top_ + (height_ - size.cy) / 2;
    gdi.BlitWhole(dc, icon_, ToPixels({left_ + 4, top, left_ + 4 + size.cx, top + size.cy}),
                  kBlitAlpha, 255);
  }
}

void CEditCtl::SetPosSize(int left, int top, int width, int height) {
  CBaseElementCtl::SetPosSize(left, top, width, height);
  if (!edit_) return;
  RECT r = EditRect();
  ::MoveWindow(edit_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void CEditCtl::SetVisible(bool visible) {
  CBaseElementCtl::SetVisible(visible);
  // SW_SHOWNA shows the native edit without activating it.
  if (edit_) ::ShowWindow(edit_, visible ? SW_SHOWNA : SW_HIDE);
}

void CEditCtl::SetEnabled(bool enabled) {
  // Only input is switched off; the frame and background are painted the same either way.
  input_enabled_ = enabled;
  if (edit_) ::EnableWindow(edit_, enabled);
}

void CEditCtl::MouseMove(UINT message, int x, int y) {
  CBaseElementCtl::MouseMove(message, x, y);
  if (!hover_) {
    hover_ = true;
    // Without a hover background the look does not change, so no repaint is requested.
    if (hover_back_) Invalidate();
  }
}

void CEditCtl::MouseLeave() {
  CBaseElementCtl::MouseLeave();
  if (hover_) {
    hover_ = false;
    if (hover_back_) Invalidate();
  }
}

std::wstring CEditCtl::title() const {
  if (!edit_) return title_;
  const int length = ::GetWindowTextLengthW(edit_);
  // The buffer has room for the terminator and is then cut to the count GetWindowTextW copied.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(edit_, text.data(), length + 1)));
  return text;
}

void CEditCtl::SetTitle(const std::wstring& title) {
  title_ = title;
  if (edit_) ::SetWindowTextW(edit_, title.c_str());
}

// ---------------------------------------------------------------------------

const wchar_t* CSimEditCtl::HintText() {
  return L"\x8F93\x5165\x7F51\x5740\x6216\x60A8\x8981\x641C\x7D22\x7684\x5173\x952E\x5B57";
}

void CSimEditCtl::Load(const TiXmlElement* xml) {
  // The margin is read before the base Load, because Load creates the edit and SetEditFont applies
  // the margin at that point.
  right_margin_ = IntAttr(xml, "rightmargin");
  CEditCtl::Load(xml);
}

bool CSimEditCtl::OnEditMessage(UINT message, WPARAM w, LPARAM l, LRESULT* result) {
  // Focus changes invalidate the edit so the hint appears or disappears, then fall through so the
  // edit still handles the focus change.
  if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
    // The hint comes and goes with the focus.
    ::InvalidateRect(edit_, nullptr, TRUE);
  } else if (message == WM_PAINT && ::GetWindowTextLengthW(edit_) == 0 &&
             ::GetFocus() != edit_) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(edit_, &ps);
    RECT client = {};
    ::GetClientRect(edit_, &client);
    ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    // The hint stays clear of the right margin and is cut with an ellipsis when it does not fit.
    client.left += Px(2);
    client.right -= Px(right_margin_);
    // Painted outside the window's paint: the font is chosen for the DPI here.
    auto& gdi = CGDIResource::Instance();
    gdi.GdiText(dc, HintText(), client, gdi.FontForDpi(gdi.DefaultFont(), dpi_), RGB(0x99, 0x99, 0x99),
                DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    ::EndPaint(edit_, &ps);
    *result = 0;
    // The paint is fully handled here, so the native edit does not draw over the hint. When there
    // is text or focus, the native paint runs instead.
    return true;
  }
  return CEditCtl::OnEditMessage(message, w, l, result);
}

}  // namespace ui
