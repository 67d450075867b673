// Resizing a picture with a tent filter: a picture drawn at 150 % or 200 %
// becomes the exact size a window's DPI needs (125 %, 175 %...). Pure
// arithmetic, no Windows headers.
//
// Pixels are 32-bit words, four 8-bit channels filtered alike; give it
// premultiplied alpha (as GDI's per-pixel-alpha bitmaps hold) so that
// transparent neighbours do not darken an edge. Shrinking, each output pixel
// averages the source pixels it covers with a tent as wide as the reduction
// (no source pixel is skipped, so thin lines fade rather than vanish);
// growing, it interpolates linearly between the nearest two.
#ifndef VYN_UI_DRAWING_IMAGE_RESAMPLE_H_
#define VYN_UI_DRAWING_IMAGE_RESAMPLE_H_

#include <cstdint>
#include <vector>

namespace ui {

// |src| holds |src_w| x |src_h| pixels, rows top-down without padding; the
// result holds |dst_w| x |dst_h|. Empty when a size is not positive or
// |src| is too short.
std::vector<uint32_t> ResampleImage(const std::vector<uint32_t>& src, int src_w, int src_h,
                                    int dst_w, int dst_h);

}  // namespace ui

#endif  // VYN_UI_DRAWING_IMAGE_RESAMPLE_H_
