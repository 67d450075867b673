// PNG encoding of 32-bit pixels, and the conversion from the premultiplied
// BGRA rows a layered window receives to the straight RGBA a PNG stores.
// Pure (zlib only): no Windows headers.
#ifndef VYN_UI_DRAWING_PNG_WRITER_H_
#define VYN_UI_DRAWING_PNG_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

// |bgra|: |height| top-down rows of |width| premultiplied B, G, R, A bytes.
// Returns straight (not premultiplied) R, G, B, A rows. A colour channel
// above its alpha (which a premultiplied surface cannot hold) is clamped.
std::vector<uint8_t> PremultipliedBgraToRgba(const uint8_t* bgra, int width, int height);

// An 8-bit RGBA, non-interlaced PNG of |rgba| (top-down rows); empty when
// the size is not positive or the pixels are too few.
std::string EncodePngRgba(const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace ui

#endif  // VYN_UI_DRAWING_PNG_WRITER_H_
