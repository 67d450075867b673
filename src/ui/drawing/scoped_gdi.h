// RAII owners for the GDI objects the toolkit creates while it paints:
// brushes, pens, bitmaps, regions, memory device contexts, window device
// contexts and selections. Built on util::ScopedGeneric.
#ifndef VYN_UI_DRAWING_SCOPED_GDI_H_
#define VYN_UI_DRAWING_SCOPED_GDI_H_

#include <windows.h>

#include "util/scoped_handle.h"

namespace ui {

struct GdiObjectTraits {
  using Type = HGDIOBJ;
  static HGDIOBJ Invalid() { return nullptr; }
  static void Free(HGDIOBJ o) { ::DeleteObject(o); }
};
struct MemDcTraits {
  using Type = HDC;
  static HDC Invalid() { return nullptr; }
  static void Free(HDC dc) { ::DeleteDC(dc); }
};
using ScopedGdiObject = util::ScopedGeneric<GdiObjectTraits>;
using ScopedMemDc = util::ScopedGeneric<MemDcTraits>;

// GetDC / ReleaseDC of one window.
class ScopedWindowDc {
 public:
  explicit ScopedWindowDc(HWND window) : window_(window), dc_(::GetDC(window)) {}
  ~ScopedWindowDc() {
    if (dc_) ::ReleaseDC(window_, dc_);
  }
  ScopedWindowDc(const ScopedWindowDc&) = delete;
  ScopedWindowDc& operator=(const ScopedWindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// Selects an object into a device context and restores the previous one.
class ScopedSelect {
 public:
  ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), old_(object ? ::SelectObject(dc, object) : nullptr) {}
  ~ScopedSelect() {
    if (old_) ::SelectObject(dc_, old_);
  }
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

}  // namespace ui

#endif  // VYN_UI_DRAWING_SCOPED_GDI_H_
