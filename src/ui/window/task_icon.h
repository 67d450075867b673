// CDUITaskIcon: the window's icon in the notification area (not an
// element). Add() puts it there with Shell_NotifyIconW (NIM_ADD: message,
// icon and tip); it refuses, and nothing is added, on a system older than
// Windows 4.0, for a callback message not above WM_USER, or for a tip
// longer than 63 characters (what the oldest notification area holds).
// The icon and tip can be changed (NIM_MODIFY), the icon hidden (NIM_DELETE)
// and shown again (NIM_ADD); it is deleted when the object goes. The owner
// window passes the callback message to OnMessage(), which calls the bound
// callback for a left button release, a left double click or a right
// button release on the icon. UI thread only.
#ifndef VYN_UI_WINDOW_TASK_ICON_H_
#define VYN_UI_WINDOW_TASK_ICON_H_

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>

namespace ui {

class CDUITaskIcon {
 public:
  static constexpr size_t kMaxTip = 63;
  // Shell_NotifyIconW, or a stand-in in tests.
  using NotifyFn = std::function<BOOL(DWORD, NOTIFYICONDATAW*)>;

  CDUITaskIcon();
  // |major_version|: the system's major version (the real one by default).
  CDUITaskIcon(NotifyFn notify, unsigned major_version);
  ~CDUITaskIcon();
  CDUITaskIcon(const CDUITaskIcon&) = delete;
  CDUITaskIcon& operator=(const CDUITaskIcon&) = delete;

  // True when the icon was added.
  [[nodiscard]] bool Add(HWND owner, UINT id, UINT callback_message, HICON icon,
                         const std::wstring& tip);
  bool SetIcon(HICON icon);
  bool SetTip(const std::wstring& tip);
  bool Hide();
  bool Show();
  // Deletes the icon (also done on destruction).
  void Remove();
  bool shown() const { return shown_; }

  // For the owner's window procedure: true when |message| is this icon's
  // callback (the bound callback, if any, has then run).
  bool OnMessage(UINT message, WPARAM w, LPARAM l);
  void SetLeftUp(std::function<void()> f) { left_up_ = std::move(f); }
  void SetLeftDoubleClick(std::function<void()> f) { left_double_ = std::move(f); }
  void SetRightUp(std::function<void()> f) { right_up_ = std::move(f); }

 private:
  NOTIFYICONDATAW Data(UINT flags) const;

  NotifyFn notify_;
  unsigned major_version_;
  HWND owner_ = nullptr;
  UINT id_ = 0, message_ = 0;
  HICON icon_ = nullptr;
  std::wstring tip_;
  bool added_ = false;  // Add succeeded once (the icon's data is set)
  bool shown_ = false;  // currently in the notification area
  std::function<void()> left_up_, left_double_, right_up_;
};

}  // namespace ui

#endif  // VYN_UI_WINDOW_TASK_ICON_H_
