// The client side of the screen-reader view, for tests and tools: reads a
// window's accessible tree as a screen reader does (AccessibleObjectFromWindow,
// AccessibleChildren) and prints it one object a line, indented by depth:
//
//   push button "Install now" [focusable,focused] 174,294 304x40 action="Press"
//
// with the value (value="45.0%") where there is one. Any thread with COM
// initialised; the window's thread must run its message loop unless it is
// the calling thread.
#ifndef VYN_UI_WINDOW_ACCESSIBLE_DUMP_H_
#define VYN_UI_WINDOW_ACCESSIBLE_DUMP_H_

#include <windows.h>

#include <string>

namespace ui {

// The client object of |window| and everything below it; empty when the
// window gives no accessible object.
std::wstring DumpAccessibleTree(HWND window);
// The state bits as the dump writes them ("checked,focusable").
std::wstring AccessibleStateText(long state);
// Performs the default action of the first object in |window|'s tree whose
// name is |name|; false when there is none or it refused.
bool DoAccessibleDefaultAction(HWND window, const std::wstring& name);

}  // namespace ui

#endif  // VYN_UI_WINDOW_ACCESSIBLE_DUMP_H_
