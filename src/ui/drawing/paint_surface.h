// PaintSurface: a memory device context over a top-down 32-bit DIB section,
// zero-filled (fully transparent). The layered window paints into one and
// hands it to UpdateLayeredWindow; `vyntool render` writes the same pixels
// to a PNG. Pixels are premultiplied B, G, R, A.
#ifndef VYN_UI_DRAWING_PAINT_SURFACE_H_
#define VYN_UI_DRAWING_PAINT_SURFACE_H_

#include <windows.h>

#include <cstdint>

#include "ui/drawing/scoped_gdi.h"

namespace ui {

// The header of a top-down 32-bit BI_RGB bitmap of |width| x |height|: the
// one pixel layout the toolkit draws, decodes and copies.
BITMAPINFO TopDown32BitInfo(int width, int height);

class PaintSurface {
 public:
  // A size IsAllowedSurfaceSize refuses (not positive, beyond 8192 on a
  // side or 16 million pixels in all) gives an invalid surface: no absurd
  // allocations from a description's size.
  PaintSurface(int width, int height);
  ~PaintSurface();
  PaintSurface(const PaintSurface&) = delete;
  PaintSurface& operator=(const PaintSurface&) = delete;

  bool valid() const { return bits_ != nullptr; }
  HDC dc() const { return dc_.get(); }
  int width() const { return width_; }
  int height() const { return height_; }
  const uint8_t* bits() const { return static_cast<const uint8_t*>(bits_); }
  // Back to fully transparent.
  void Clear();
  void ClearRect(const RECT& rect);

 private:
  int width_ = 0, height_ = 0;
  ScopedMemDc dc_;
  ScopedGdiObject bitmap_;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

}  // namespace ui

#endif  // VYN_UI_DRAWING_PAINT_SURFACE_H_
