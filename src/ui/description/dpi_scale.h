// Scaling the toolkit's 96-DPI design units to a window's pixels. Pure
// arithmetic, no Windows headers.
//
// Descriptions, layout and the session all speak 96-DPI units; only what
// reaches the screen (element rectangles, window size, caption band, corner
// radius, font heights, animation offsets) is scaled. One rule for all of
// it: a coordinate becomes coordinate * dpi / 96 rounded to the nearest
// pixel, halves up (toward +infinity, also for negative values). Rectangles
// are scaled by their edges, never by position and size: two elements that
// meet at a 96-DPI edge meet at the scaled one, whatever the fraction.
#ifndef VYN_UI_DESCRIPTION_DPI_SCALE_H_
#define VYN_UI_DESCRIPTION_DPI_SCALE_H_

#include <cstdint>

namespace ui {

constexpr int kBaseDpi = 96;

// |dpi| below 1 counts as 96 (a failed query must not collapse a window).
int NormalDpi(int dpi);

// |value| (a coordinate, or a length measured from 0) at |dpi|; a result
// beyond 32 bits saturates.
int32_t ScaleToDpi(int32_t value, int dpi);

// The 96-DPI coordinate whose scaled value is nearest to |pixels|: the
// inverse of ScaleToDpi for every value it yields when dpi >= 96 (a window
// size read back from the system gives the design size it was made from).
int32_t UnscaleFromDpi(int32_t pixels, int dpi);

struct EdgeRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const EdgeRect&) const = default;
};

// The rectangle with each of its four edges scaled.
EdgeRect ScaleEdges(const EdgeRect& rect, int dpi);

// The same for a rectangle given as position and size: its right edge is
// left + width scaled, so its scaled width can differ by one pixel from the
// width scaled alone.
EdgeRect ScalePosSize(int32_t left, int32_t top, int32_t width, int32_t height, int dpi);

}  // namespace ui

#endif  // VYN_UI_DESCRIPTION_DPI_SCALE_H_
