// The largest drawing surface a window or element may ask for. Sizes come
// from window descriptions (and from layout over them); a surface is one
// 4-byte pixel per point, allocated at once: without a cap, a description's
// "width"/"height" alone could ask for gigabytes. A 4K screen has 8.3 million
// pixels; no installer window comes near either bound.
#ifndef VYN_UI_DRAWING_SURFACE_LIMITS_H_
#define VYN_UI_DRAWING_SURFACE_LIMITS_H_

#include <cstdint>

namespace ui {

constexpr int kMaxSurfaceSide = 8192;
constexpr int64_t kMaxSurfacePixels = int64_t(4096) * 4096;  // 64 MB of pixels

constexpr bool IsAllowedSurfaceSize(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxSurfaceSide && height <= kMaxSurfaceSide &&
         int64_t(width) * height <= kMaxSurfacePixels;
}

}  // namespace ui

#endif  // VYN_UI_DRAWING_SURFACE_LIMITS_H_
