/*
 * Holds the single offer popup. Get hands out one heap object for the process, and Create
 * registers the window class once and makes a hidden popup placed relative to the owner. The
 * window procedure paints the background black and clears the stored handle when its window is
 * destroyed, so Create can make a new window later.
 */
#include "installer/offer/ad_window.h"

namespace offer {
namespace {

constexpr wchar_t kClassName[] = L"VynIsAdWindow";

}  // namespace

IsAdWindow& IsAdWindow::Get() {
  // Never deleted, so the returned reference stays valid until the process ends.
  static IsAdWindow* window = new IsAdWindow();  // process lifetime, UI thread
  return *window;
}

LRESULT CALLBACK IsAdWindow::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_ERASEBKGND) {
    RECT client;
    ::GetClientRect(hwnd, &client);
    ::FillRect(reinterpret_cast<HDC>(wparam), &client,
               static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    return 1;
  }
  // Clearing on WM_NCDESTROY keeps hwnd_ from naming a dead window when the window is destroyed by
  // anything other than Destroy.
  if (message == WM_NCDESTROY && Get().hwnd_ == hwnd) Get().hwnd_ = nullptr;
  return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

HWND IsAdWindow::Create(HWND owner, const RECT& owner_rect) {
  if (hwnd_) return hwnd_;
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {};
  // Registers only when the class is not registered yet, so a later Create does not fail on a
  // duplicate class.
  if (!::GetClassInfoExW(instance, kClassName, &wc)) {
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &IsAdWindow::WindowProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    if (!::RegisterClassExW(&wc)) return nullptr;
  }
  // 0x84: the low style bits the offer tool has always been given.
  hwnd_ = ::CreateWindowExW(0, kClassName, L"", WS_POPUP | WS_CLIPCHILDREN | 0x84,
                            owner_rect.left + kOffsetX, owner_rect.top + kOffsetY, kWidth,
                            kHeight, owner, nullptr, instance, nullptr);
  return hwnd_;
}

void IsAdWindow::Show() {
  if (hwnd_) ::ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
}

void IsAdWindow::Hide() {
  if (hwnd_) ::ShowWindow(hwnd_, SW_HIDE);
}

void IsAdWindow::Destroy() {
  if (hwnd_) ::DestroyWindow(hwnd_);
  hwnd_ = nullptr;
}

}  // namespace offer
