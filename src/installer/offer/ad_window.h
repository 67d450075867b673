// IsAdWindow: the popup window the partner's offer tool draws into. One per
// process, created on first use, owned by the main window and placed over
// its picture area (6 right of and 38 below the owner's top-left corner,
// 640 by 328). It paints its client area black and handles nothing else:
// everything inside it is the tool's.
//
// Threading: UI thread only.
#ifndef VYN_INSTALLER_OFFER_AD_WINDOW_H_
#define VYN_INSTALLER_OFFER_AD_WINDOW_H_

#include <windows.h>

namespace offer {

class IsAdWindow {
 public:
  // The process's offer window (not created yet on first call).
  static IsAdWindow& Get();

  // Creates the window (hidden) for an owner at |owner_rect| (screen
  // coordinates); returns its handle, or null when it cannot be created. A
  // window that exists already is returned as it is.
  HWND Create(HWND owner, const RECT& owner_rect);
  void Show();
  void Hide();
  void Destroy();

  HWND hwnd() const { return hwnd_; }

  static constexpr int kOffsetX = 6;
  static constexpr int kOffsetY = 38;
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 328;

 private:
  IsAdWindow() = default;
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  HWND hwnd_ = nullptr;
};

}  // namespace offer

#endif  // VYN_INSTALLER_OFFER_AD_WINDOW_H_
