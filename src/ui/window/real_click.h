// A real left click at a screen point through SendInput, as a user's mouse
// gives it: tests and the end-to-end helper drive windows with it so the
// whole input path (hit testing, capture, hover) runs.
//
// Threading: any thread; the input goes to whatever window is under the point.
#ifndef VYN_UI_WINDOW_REAL_CLICK_H_
#define VYN_UI_WINDOW_REAL_CLICK_H_

#include <windows.h>

namespace ui {

// Moves the pointer to (|x|, |y|) in screen pixels and pauses, so the window
// sees the move (hover) before whatever comes next, as with a real mouse.
inline void RealMoveTo(int x, int y) {
  const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
  INPUT move = {};
  move.type = INPUT_MOUSE;
  move.mi.dx = (x * 65536 + sw / 2) / sw;
  move.mi.dy = (y * 65536 + sh / 2) / sh;
  move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  ::SendInput(1, &move, sizeof(INPUT));
  ::Sleep(150);
}

// Moves the pointer to (|x|, |y|), then presses and releases the left button.
inline void RealClickAt(int x, int y) {
  RealMoveTo(x, y);
  INPUT press[2] = {};
  press[0].type = press[1].type = INPUT_MOUSE;
  press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  press[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ::SendInput(1, &press[0], sizeof(INPUT));
  ::Sleep(100);
  ::SendInput(1, &press[1], sizeof(INPUT));
}

}  // namespace ui

#endif  // VYN_UI_WINDOW_REAL_CLICK_H_
