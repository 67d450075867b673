// Which DPI a window is drawn at, and the system's "show animations"
// setting. The toolkit lays a window out at GetDpiForWindow's answer where
// user32 has it (Windows 10 1607 on; looked up at run time, so the program
// still starts on Windows 7), else at the system DPI (LOGPIXELSX of the
// screen), which is what a system-aware process gets before Windows 8.1.
// Under Wine both report the prefix's LogPixels; Wine has one DPI for all
// monitors and never sends WM_DPICHANGED.
//
// UI thread.
#ifndef VYN_UI_WINDOW_WINDOW_DPI_H_
#define VYN_UI_WINDOW_WINDOW_DPI_H_

#include <windows.h>

namespace ui {

// The screen's logical DPI (96 when the query fails).
int SystemDpi();
// |window|'s DPI (the system DPI for no window, or before Windows 10 1607).
int DpiForWindow(HWND window);

// The DPI every window of this process draws at instead of the system's
// (`vyntool --dpi`, tests); 0 goes back to the real one.
void SetDpiOverride(int dpi);
int DpiOverride();

// Windows' "show animations in windows" (SPI_GETCLIENTAREAANIMATION); on
// where the system does not know the setting (before Vista).
bool ClientAreaAnimationsOn();
// Tests: -1 the real setting, 0 off, 1 on.
void SetClientAreaAnimationsForTesting(int on);

}  // namespace ui

#endif  // VYN_UI_WINDOW_WINDOW_DPI_H_
