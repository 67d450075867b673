/*
 * A multi-line rich edit hosted in its own owned popup window, kept over the element's box. Create
 * runs from Load and builds the popup and the edit inside it once the rich edit library and the
 * popup class are available; Place then positions and shows or hides the popup from the element's
 * rectangle and the owner's visibility. Position, visibility, DPI and owner move messages all call
 * Place, and the text is read from and written to the edit window while it exists.
 */
#include "ui/controls/rich_edit_ctl.h"

#include <richedit.h>
#include <tinyxml.h>

#include "ui/drawing/gdi_resource.h"

namespace ui {
namespace {

const wchar_t kPopupClass[] = L"VynRichEditPopup";

bool RichEditAvailable() {
  // The library is loaded once on first use and never freed.
  static bool loaded = ::LoadLibraryW(L"Riched20.dll") != nullptr;  // process lifetime
  return loaded;
}

const wchar_t* PopupClass() {
  // The class is registered once; a failed registration makes PopupClass return null, so Create
  // gives up.
  static bool registered = [] {
    WNDCLASSEXW wc = {}; wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kPopupClass;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_IBEAM);
    return ::RegisterClassExW(&wc) != 0;
  }();
  return registered ? kPopupClass : nullptr;
}

}  // namespace

CRichEditCtl::CRichEditCtl(HWND owner) : CBaseElementCtl(owner, false) {
  cursor_ = ::LoadCursorW(nullptr, IDC_IBEAM);
}

CRichEditCtl::~CRichEditCtl() {
  if (popup_) ::DestroyWindow(popup_);  // takes the edit with it
}

void CRichEditCtl::Load(const TiXmlElement* xml) {
  LoadCommonAttributes(xml);
  Create();
}

void CRichEditCtl::Create() {
  // Create is a no-op when there is no owner, when it already ran, or when the library or class is
  // missing.
  if (!owner_ || popup_ || !RichEditAvailable() || !PopupClass()) return;
  popup_ = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kPopupClass, L"", WS_POPUP, 0, 0,
                             1, 1, owner_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!popup_) return;
  edit_ = ::CreateWindowExW(0, RICHEDIT_CLASSW, title_.c_str(),
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                                ES_WANTRETURN,
                            0, 0, 1, 1, popup_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  // Without the edit the popup would be an empty window, so it is destroyed and both handles stay
  // null.
  if (!edit_) {
    ::DestroyWindow(popup_);
    popup_ = nullptr;
    return;
  }
  DpiChanged();
}

void CRichEditCtl::DpiChanged() {
  if (!edit_) return;
  auto& gdi = CGDIResource::Instance();
  ::SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(gdi.FontForDpi(gdi.DefaultFont(), dpi_)),
                 FALSE);
  Place();
}

void CRichEditCtl::Place() {
  if (!popup_) return;
  const RECT box = GetRect();
  POINT origin = {box.left, box.top};
  ::ClientToScreen(owner_, &origin);
  const int w = box.right - box.left, h = box.bottom - box.top;
  // The popup is hidden when the element is invisible, has no area, or the owner window is hidden.
  const bool show = visible_ && w > 0 && h > 0 && ::IsWindowVisible(owner_);
  ::SetWindowPos(popup_, nullptr, origin.x, origin.y, w > 0 ? w : 1, h > 0 ? h : 1,
                 SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  RECT client = {};
  ::GetClientRect(popup_, &client);
  ::MoveWindow(edit_, 0, 0, client.right, client.bottom, TRUE);
}

void CRichEditCtl::SeeWindowMessage(UINT message, WPARAM, LPARAM, bool*) {
  // The owner is shown, hidden or moved: the popup follows (WM_MOVE only
  // reaches elements that take input; this one is told either way).
  if (message == WM_WINDOWPOSCHANGED || message == WM_MOVE) Place();
}

void CRichEditCtl::SetPosSize(int left, int top, int width, int height) {
  CBaseElementCtl::SetPosSize(left, top, width, height);
  Place();
}

void CRichEditCtl::SetVisible(bool visible) {
  CBaseElementCtl::SetVisible(visible);
  Place();
}

void CRichEditCtl::SetEnabled(bool enabled) {
  input_enabled_ = enabled;
  if (edit_) ::EnableWindow(edit_, enabled);
}

std::wstring CRichEditCtl::title() const {
  if (!edit_) return title_;
  const int length = ::GetWindowTextLengthW(edit_);
  // The buffer has one extra character for the terminator, then is cut to the count GetWindowTextW
  // actually copied.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(edit_, text.data(), length + 1)));
  return text;
}

void CRichEditCtl::SetTitle(const std::wstring& title) {
  // The text is kept in title_ too, so it is used when the edit is created later or is missing.
  title_ = title;
  if (edit_) ::SetWindowTextW(edit_, title.c_str());
}

}  // namespace ui
