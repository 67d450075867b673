/*
 * Wraps a memory DC that holds a top-down 32-bit DIB section. The constructor records the size and
 * bits only after every step succeeds, so any failure leaves valid() false and both clears do
 * nothing. The destructor reselects the original bitmap, so the DIB is no longer selected when
 * bitmap_ deletes it.
 */
#include "ui/drawing/paint_surface.h"

#include <cstring>

#include "ui/drawing/surface_limits.h"

namespace ui {

BITMAPINFO TopDown32BitInfo(int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

PaintSurface::PaintSurface(int width, int height) {
  if (!IsAllowedSurfaceSize(width, height)) return;
  dc_.reset(::CreateCompatibleDC(nullptr));
  if (!dc_) return;
  BITMAPINFO info = TopDown32BitInfo(width, height);
  void* bits = nullptr;
  bitmap_.reset(::CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap_ || !bits) return;
  old_ = ::SelectObject(dc_.get(), bitmap_.get());
  width_ = width;
  height_ = height;
  bits_ = bits;
  Clear();
}

PaintSurface::~PaintSurface() {
  if (old_) ::SelectObject(dc_.get(), old_);
}

void PaintSurface::Clear() {
  if (!bits_) return;
  ::GdiFlush();
  // The GdiFlush before this makes any batched GDI drawing reach the DIB first, so that drawing
  // cannot land after the clear.
  std::memset(bits_, 0, static_cast<size_t>(width_) * height_ * 4);
}

void PaintSurface::ClearRect(const RECT& rect) {
  if (!bits_) return;
  RECT bounds = {0, 0, width_, height_}, r;
  if (!::IntersectRect(&r, &rect, &bounds)) return;
  ::GdiFlush();
  // Rows are width_ pixels of 4 bytes with no padding, and only the clipped span of each row is
  // zeroed.
  for (int y = r.top; y < r.bottom; ++y)
    std::memset(static_cast<uint8_t*>(bits_) + (static_cast<size_t>(y) * width_ + r.left) * 4, 0,
                static_cast<size_t>(r.right - r.left) * 4);
}

}  // namespace ui
