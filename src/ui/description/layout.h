// The anchor and stretch rules applied to an element when its parent (the
// window's client area or a panel) changes size. Pure arithmetic.
#ifndef VYN_UI_DESCRIPTION_LAYOUT_H_
#define VYN_UI_DESCRIPTION_LAYOUT_H_

#include <cstdint>

namespace ui {

struct LayoutCodes {
  int32_t x_anchor = 1;  // kAnchorLeft
  int32_t y_anchor = 2;  // kAnchorTop
  int32_t x_stretch = 0;
  int32_t y_stretch = 0;
};

// An element's box in its parent's coordinates, with the values it was
// loaded with (anchors measure from those).
struct LayoutBox {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t loaded_left = 0;
  int32_t loaded_top = 0;
};

// Applies the rules for a parent going from |old_w| x |old_h| to |new_w| x
// |new_h|: "right"/"bottom" place the element at parent size minus the
// loaded offset, "center" centres it, "scale" scales the size, "fill" adds
// the growth. A "scale" against an old size of 0 keeps the size (the ratio
// is undefined); a scaled size beyond 32 bits saturates.
LayoutBox Relayout(const LayoutBox& box, const LayoutCodes& codes, int32_t old_w, int32_t old_h,
                   int32_t new_w, int32_t new_h);

}  // namespace ui

#endif  // VYN_UI_DESCRIPTION_LAYOUT_H_
