/*
 * Draws an edit field entirely with the element's own painting and, on a press, opens a borderless
 * popup holding a native EDIT exactly over the text box, so typing still uses the system control.
 * While the popup is open SetState is ignored, and both closing paths copy the edit's text into
 * title_ before the edit goes. A focus loss hides the popup and defers its destruction through a
 * posted message, either to the registered path-picked target or as WM_CLOSE to the popup itself.
 */
#include "ui/controls/layered_edit_ctl.h"

#include <commctrl.h>
#include <tinyxml.h>

#include "ui/drawing/gdi_resource.h"
#include "ui/controls/xml_attr.h"

namespace ui {
namespace {

// When set, receives each hidden popup's handle in kMsgPathPicked instead of the popup closing
// itself.
HWND g_path_picked_target = nullptr;
const wchar_t kPopupClass[] = L"VynPathEditorPopup";
const COLORREF kEditorBack = 0x372D2A;

HBRUSH EditorBrush() {
  // Created once and never deleted, since the brush returned for WM_CTLCOLOREDIT must stay valid
  // for every later paint of any popup edit.
  static HBRUSH brush = ::CreateSolidBrush(kEditorBack);  // process lifetime
  return brush;
}

LRESULT CALLBACK PopupProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  // Gives the popup's edit white text on the dark editor colour; the returned brush fills the rest
  // of the edit's background.
  if (message == WM_CTLCOLOREDIT) {
    HDC dc = reinterpret_cast<HDC>(w);
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::SetBkColor(dc, kEditorBack);
    return reinterpret_cast<LRESULT>(EditorBrush());
  }
  return ::DefWindowProcW(window, message, w, l);
}

void RegisterPopupClass() {
  // The class is registered once per process; later calls find the static already initialised.
  static bool registered = [] {
    WNDCLASSEXW wc = {}; wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = PopupProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kPopupClass;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_IBEAM);
    return ::RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
}

}  // namespace

void SetPathPickedTarget(HWND window) { g_path_picked_target = window; }

CLayeredEditCtl::CLayeredEditCtl(HWND owner) : CBaseElementCtl(owner, true) {
  cursor_ = ::LoadCursorW(nullptr, IDC_IBEAM);
}

CLayeredEditCtl::~CLayeredEditCtl() {
  // Only an open popup still carries the subclass; destroying the popup also destroys its child
  // edit.
  if (popup_) {
    ::RemoveWindowSubclass(edit_, EditProc, reinterpret_cast<UINT_PTR>(this));
    ::DestroyWindow(popup_);
  }
}

void CLayeredEditCtl::Load(const TiXmlElement* xml) {
  LoadCommonAttributes(xml);
  tab_ = IntAttr(xml, "tab");
  index_ = IntAttr(xml, "index");
  normal_back_ = ImageAttr(xml, "normalBack");
  hover_back_ = ImageAttr(xml, "hoverBack");
  image_ = ImageAttr(xml, "image");
  icon_ = ImageAttr(xml, "icon");
  password_ = FlagAttr(xml, "pWd");
  read_only_ = FlagAttr(xml, "readonly");
  text_colour_ = ColourAttr(xml, "textcolor");
  hover_text_ = ColourAttr(xml, "hovertext");
  down_text_ = ColourAttr(xml, "downtext");
  normal_border_ = ColourAttr(xml, "bgnormalborder");
  normal_fill_ = ColourAttr(xml, "bgnormalbrush");
  hover_border_ = ColourAttr(xml, "bghoverborder");
  hover_fill_ = ColourAttr(xml, "bghoverbrush");
  down_fill_ = ColourAttr(xml, "bgdownbrush");
  down_border_ = ColourAttr(xml, "bgdownborder");
  spare_word_ = static_cast<uint32_t>(IntAttr(xml, "checkpath"));
  // Load sets icon_ after the base position was read, so the text box is recomputed here.
  SetPosSize(left_, top_, width_, height_);  // the text box follows the icon
}

void CLayeredEditCtl::SetPosSize(int left, int top, int width, int height) {
  CBaseElementCtl::SetPosSize(left, top, width, height);
  const int right = left + width, bottom = top + height;
  // With an icon the text starts 10 pixels after it: left 20 and a 16-pixel-wide icon give a text
  // box starting at x 46.
  if (icon_)
    text_box_ = {left + BitmapSize(icon_).cx + 10, top + 10, right - 10, bottom - 2};
  else
    text_box_ = {left + 10, top + 8, right - 10, bottom - 8};
}

void CLayeredEditCtl::Paint(HDC dc) {
  if (!visible_) return;
  auto& gdi = CGDIResource::Instance();
  switch (state_) {
    case kNormal: last_text_ = text_colour_, last_border_ = normal_border_, last_fill_ = normal_fill_; break;
    case kEditing: last_text_ = down_text_, last_border_ = down_border_, last_fill_ = down_fill_; break;
    case kHover: last_text_ = hover_text_, last_border_ = hover_border_, last_fill_ = hover_fill_; break;
    // Disabled reuses the colours of the last other state painted, so its look depends on what
    // came before.
    default: break;  // disabled keeps the last colours
  }
  RECT rect = GetRect();
  if (image_)
    gdi.BlitWhole(dc, image_, rect, kBlitAlpha, 255);
  else
    gdi.GdiplusFramedRect(dc, rect, last_border_, last_fill_);
  std::wstring text = title_;
  // A password shows one mask character per character of the text, never the text itself.
  if (password_) text.assign(text.size(), L'\x25CF');
  gdi.GdiplusText(dc, text, ToPixels(text_box_), gdi.DefaultFont(), last_text_, 36);
}

void CLayeredEditCtl::SetState(int state) {
  if (popup_ || state_ == state) return;  // the editor owns the look while open
  state_ = state;
  Invalidate();
}

void CLayeredEditCtl::SetEnabled(bool enabled) {
  if (!enabled) CloseEditor();
  state_ = enabled ? kNormal : kDisabled;
  Invalidate();
}

void CLayeredEditCtl::MouseMove(UINT, int, int) {
  if (state_ == kDisabled) return;
  SetState(armed_ ? kEditing : kHover);
}

void CLayeredEditCtl::MouseLeave() {
  armed_ = false;
  if (state_ != kDisabled) SetState(kNormal);
}

void CLayeredEditCtl::LButtonUp(UINT, int, int) {
  if (!visible_ || state_ == kDisabled) return;
  // A click is posted only when the press was made on this field (armed_) and the state was still
  // editing at the release.
  const int before = state_;
  SetState(kHover);
  if (armed_ && before == kEditing) PostClick();
  armed_ = false;
}

void CLayeredEditCtl::LButtonDown(UINT, int, int) {
  if (state_ != kDisabled) {
    armed_ = true;
    SetState(kEditing);
  }
  // The popup opens on the press unless one is already open.
  if (!popup_) OpenEditor();
}

void CLayeredEditCtl::OpenEditor() {
  if (!owner_) return;
  RegisterPopupClass();
  const RECT box = ToPixels(text_box_);
  // The popup is a top-level window, so the text box's corner is converted from client to screen
  // coordinates.
  POINT origin = {box.left, box.top};
  ::ClientToScreen(owner_, &origin);
  const int w = box.right - box.left, h = box.bottom - box.top;
  // A text box with no width or height opens no editor.
  if (w <= 0 || h <= 0) return;
  state_ = kEditing;
  popup_ = ::CreateWindowExW(WS_EX_TOOLWINDOW, kPopupClass, L"", WS_POPUP | WS_VISIBLE, origin.x,
                             origin.y, w, h, owner_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!popup_) return;
  edit_ = ::CreateWindowExW(0, L"EDIT", title_.c_str(),
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, w, h, popup_,
                            nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!edit_) {
    ::DestroyWindow(popup_);
    popup_ = nullptr;
    return;
  }
  auto& gdi = CGDIResource::Instance();
  ::SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(gdi.FontForDpi(gdi.DefaultFont(), dpi_)),
                 TRUE);
  ::SendMessageW(edit_, EM_LIMITTEXT, static_cast<WPARAM>(max_length_), 0);
  ::SetWindowSubclass(edit_, EditProc, reinterpret_cast<UINT_PTR>(this), 0);
  ::SetFocus(edit_);
}

LRESULT CALLBACK CLayeredEditCtl::EditProc(HWND window, UINT message, WPARAM w, LPARAM l,
                                           UINT_PTR id, DWORD_PTR) {
  auto* self = reinterpret_cast<CLayeredEditCtl*>(id);
  if (message == WM_CHAR) {
    self->OnEditorChar(w);
  } else if (message == WM_KILLFOCUS) {
    // The default handling runs first so the edit finishes losing focus before the popup is
    // hidden.
    LRESULT result = ::DefSubclassProc(window, message, w, l);
    self->OnEditorFocusLost();
    return result;
  }
  return ::DefSubclassProc(window, message, w, l);
}

void CLayeredEditCtl::OnEditorChar(WPARAM ch) {
  if (ch == VK_RETURN) {
    MoveToNextField();
    PostEnter();
  } else if (ch == VK_TAB) {
    MoveToNextField();
  }
  // With a nonzero checkpath value, every character typed posts it to the owner.
  if (spare_word_ != 0 && owner_) ::PostMessageW(owner_, kMsgCheckPath, spare_word_, 0);
  if ((ch == VK_TAB || ch == VK_ESCAPE) && owner_) ::PostMessageW(owner_, kMsgLeaveEditor, ch, 0);
}

void CLayeredEditCtl::MoveToNextField() {
  // Fields with tab 0 take no part in field order; index_ tells the owner which field posted.
  if (tab_ != 0 && owner_)
    ::PostMessageW(owner_, kMsgNextField, reinterpret_cast<WPARAM>(this), index_);
}

std::wstring CLayeredEditCtl::Text() const {
  if (!edit_) return title_;
  int length = ::GetWindowTextLengthW(edit_);
  // One extra slot holds the terminator GetWindowTextW writes; the string is then cut to the count
  // actually copied.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(edit_, text.data(), length + 1)));
  return text;
}

void CLayeredEditCtl::SetTitle(const std::wstring& title) {
  title_ = title;
  if (edit_) ::SetWindowTextW(edit_, title.c_str());
  Invalidate();
}

void CLayeredEditCtl::OnEditorFocusLost() {
  if (!popup_) return;
  title_ = Text();
  HWND popup = popup_;
  ::RemoveWindowSubclass(edit_, EditProc, reinterpret_cast<UINT_PTR>(this));
  ::ShowWindow(popup, SW_HIDE);
  // Clearing both handles makes a second focus loss and the destructor leave the hidden popup
  // alone.
  popup_ = edit_ = nullptr;
  state_ = kNormal;
  Invalidate();
  // The popup cannot be destroyed inside its own edit's focus change.
  if (g_path_picked_target)
    ::PostMessageW(g_path_picked_target, kMsgPathPicked, reinterpret_cast<WPARAM>(popup), 0);
  else
    ::PostMessageW(popup, WM_CLOSE, 0, 0);
}

void CLayeredEditCtl::CloseEditor() {
  if (!popup_) return;
  title_ = Text();
  ::RemoveWindowSubclass(edit_, EditProc, reinterpret_cast<UINT_PTR>(this));
  HWND popup = popup_;
  popup_ = edit_ = nullptr;
  ::DestroyWindow(popup);
  state_ = kNormal;
  Invalidate();
}

}  // namespace ui
