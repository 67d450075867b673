// CUtilityWindow: the installer's hidden message-only window. It exists for
// the whole UI loop, creates (and owns) the main installer window, and is
// what a second installer finds: its class is the installer window class of
// the build settings, its name the fixed kWindowName and its GWL_USERDATA
// slot holds kMarker (the search: vynpack::FindRunningInstaller).
//
// Messages: WM_CREATE (creates the main window; -1 when its description
// cannot be loaded), UM_PATH_PICKED (destroys the path editor popup named in
// the message, then the main window re-validates its folder field),
// UM_SHOW_INSTANCE (the main window comes to the front).
//
// UI thread only.
#ifndef VYN_SESSION_UTILITY_WINDOW_H_
#define VYN_SESSION_UTILITY_WINDOW_H_

#include <windows.h>

#include <functional>
#include <string>

#include "base/ref_counted.h"
#include "session/web_game_window.h"

namespace session {

inline constexpr UINT UM_PATH_PICKED = 0x1120C;
inline constexpr UINT UM_SHOW_INSTANCE = 0x1120D;

class CUtilityWindow {
 public:
  // 32 upper-case hexadecimal characters, and the marker a second instance
  // compares before it believes a window of that name.
  static constexpr wchar_t kWindowName[] = L"7C3B19E5A0D24F6B8E51C9A7D3F0B284";
  static constexpr LONG kMarker = 0x564E5950;  // "PYNV"

  CUtilityWindow() = default;
  ~CUtilityWindow();
  CUtilityWindow(const CUtilityWindow&) = delete;
  CUtilityWindow& operator=(const CUtilityWindow&) = delete;

  // Starts the drawing resources, creates the window (and, from its
  // WM_CREATE, the main window with |options|). False when either failed.
  [[nodiscard]] bool Create(const std::wstring& window_class, SessionOptions options);
  // Destroys the window, releases the main window and stops the drawing
  // resources.
  void Destroy();
  // Ends the session once the UI loop has returned, in the one safe order:
  // the UI loop leaves the thread registry (a worker's question to the user
  // is then answered at once instead of waiting for a loop that is gone),
  // |stop_workers| ends the worker threads, and only then do the windows and
  // the drawing resources go. A worker may still be decoding pictures or
  // hold the last reference to the main window in a task.
  void EndAfterLoop(const std::function<void()>& stop_workers);

  HWND hwnd() const { return hwnd_; }
  CWebGameWindowEx* main_window() const { return main_.get(); }
  // After a failed Create: true when the window itself was made and the main
  // window's creation from its description failed.
  bool main_window_failed() const { return main_window_failed_; }
  // The initial job address: the query address of the info endpoint.
  const std::string& job_address() const { return job_address_; }

  // The process's utility window (null when none).
  static HWND Handle();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT OnCreate();

  HWND hwnd_ = nullptr;
  bool drawing_started_ = false;
  bool main_window_failed_ = false;
  SessionOptions options_;
  base::scoped_refptr<CWebGameWindowEx> main_;
  std::string job_address_;
};

}  // namespace session

#endif  // VYN_SESSION_UTILITY_WINDOW_H_
