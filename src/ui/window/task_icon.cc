/*
 * Keeps a notification-area icon's owner, id, callback message, icon and tip, and passes them to
 * the bound notify function, which is Shell_NotifyIconW unless another is given. added_ records
 * that Add accepted the data, and shown_ whether the icon is currently in the area. Hide and Show
 * delete and re-add the icon from the stored data, while SetIcon and SetTip only store while it is
 * hidden.
 */
#include "ui/window/task_icon.h"

#include <cwchar>

namespace ui {
namespace {

unsigned SystemMajorVersion() {
  // GetVersion's low byte; the installer only asks "4.0 or later".
  return LOBYTE(LOWORD(::GetVersion()));
}

}  // namespace

CDUITaskIcon::CDUITaskIcon()
    : CDUITaskIcon([](DWORD m, NOTIFYICONDATAW* d) { return ::Shell_NotifyIconW(m, d); },
                   SystemMajorVersion()) {}

CDUITaskIcon::CDUITaskIcon(NotifyFn notify, unsigned major_version)
    : notify_(std::move(notify)), major_version_(major_version) {}

CDUITaskIcon::~CDUITaskIcon() { Remove(); }

NOTIFYICONDATAW CDUITaskIcon::Data(UINT flags) const {
  NOTIFYICONDATAW data = {};
  data.cbSize = sizeof(data);
  data.hWnd = owner_;
  data.uID = id_;
  data.uFlags = flags;
  data.uCallbackMessage = message_;
  data.hIcon = icon_;
  // Add and SetTip refuse tips over kMaxTip characters, so the copy fits and the zeroed buffer
  // keeps its terminator.
  wcsncpy(data.szTip, tip_.c_str(), kMaxTip);  // the rest stays zero
  return data;
}

bool CDUITaskIcon::Add(HWND owner, UINT id, UINT callback_message, HICON icon,
                       const std::wstring& tip) {
  if (added_ || major_version_ < 4 || callback_message <= WM_USER || tip.size() > kMaxTip)
    return false;
  owner_ = owner;
  id_ = id;
  message_ = callback_message;
  icon_ = icon;
  tip_ = tip;
  NOTIFYICONDATAW data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
  // Both flags follow the one NIM_ADD result; a failed add leaves the object as if Add had never
  // run.
  added_ = shown_ = notify_(NIM_ADD, &data) != FALSE;
  return added_;
}

bool CDUITaskIcon::SetIcon(HICON icon) {
  if (!added_) return false;
  icon_ = icon;
  if (!shown_) return true;  // used when it is shown again
  NOTIFYICONDATAW data = Data(NIF_ICON);
  return notify_(NIM_MODIFY, &data) != FALSE;
}

bool CDUITaskIcon::SetTip(const std::wstring& tip) {
  if (!added_ || tip.size() > kMaxTip) return false;
  tip_ = tip;
  if (!shown_) return true;
  NOTIFYICONDATAW data = Data(NIF_TIP);
  return notify_(NIM_MODIFY, &data) != FALSE;
}

bool CDUITaskIcon::Hide() {
  if (!shown_) return false;
  NOTIFYICONDATAW data = Data(0);
  notify_(NIM_DELETE, &data);
  // Cleared whatever NIM_DELETE returned, so a later Show re-adds the icon.
  shown_ = false;
  return true;
}

bool CDUITaskIcon::Show() {
  if (!added_ || shown_) return false;
  NOTIFYICONDATAW data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
  shown_ = notify_(NIM_ADD, &data) != FALSE;
  return shown_;
}

void CDUITaskIcon::Remove() {
  if (shown_) {
    NOTIFYICONDATAW data = Data(0);
    notify_(NIM_DELETE, &data);
  }
  // Clearing added_ lets Add run again with new data.
  shown_ = added_ = false;
}

bool CDUITaskIcon::OnMessage(UINT message, WPARAM w, LPARAM l) {
  if (!added_ || message != message_ || w != id_) return false;
  // The low word of lParam carries the mouse message; any other mouse message is still reported as
  // handled.
  const UINT mouse = LOWORD(l);
  const std::function<void()>* callback = nullptr;
  if (mouse == WM_LBUTTONUP) callback = &left_up_;
  if (mouse == WM_LBUTTONDBLCLK) callback = &left_double_;
  if (mouse == WM_RBUTTONUP) callback = &right_up_;
  if (callback && *callback) (*callback)();
  return true;
}

}  // namespace ui
