/*
 * Works out the DPI a window is drawn at and whether client-area animations are on. Each answer
 * first checks a process-wide override held in this file's globals.
 */
#include "ui/window/window_dpi.h"

#include "ui/description/dpi_scale.h"
#include "ui/drawing/scoped_gdi.h"

namespace ui {
namespace {

// Zero means no override; SetDpiOverride stores zero for any non-positive value.
int g_dpi_override = 0;
int g_animations_for_testing = -1;

}  // namespace

int SystemDpi() {
  ScopedWindowDc screen(nullptr);
  return screen.get() ? NormalDpi(::GetDeviceCaps(screen.get(), LOGPIXELSX)) : kBaseDpi;
}

int DpiForWindow(HWND window) {
  if (g_dpi_override) return g_dpi_override;
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // Looked up once, on the first call; stays null where user32 lacks the function.
  static const auto get_dpi_for_window = reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (window && get_dpi_for_window) {
    // A zero answer falls back to the system DPI.
    if (const UINT dpi = get_dpi_for_window(window)) return static_cast<int>(dpi);
  }
  return SystemDpi();
}

void SetDpiOverride(int dpi) { g_dpi_override = dpi > 0 ? dpi : 0; }
int DpiOverride() { return g_dpi_override; }

bool ClientAreaAnimationsOn() {
  if (g_animations_for_testing >= 0) return g_animations_for_testing != 0;
  BOOL on = TRUE;
  // A failed query counts as on.
  if (!::SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &on, 0)) return true;
  return on != FALSE;
}

void SetClientAreaAnimationsForTesting(int on) { g_animations_for_testing = on < 0 ? -1 : on; }

}  // namespace ui
