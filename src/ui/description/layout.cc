/*
 * Computes an element's box after its parent resizes: Relayout places it first, by anchor code
 * through Place, then sizes it, by stretch code through StretchSize, each axis on its own; sums
 * run in 64 bits and are clamped back to 32.
 */
#include "ui/description/layout.h"

#include <cstdint>

#include "ui/description/attribute_parse.h"

namespace ui {
namespace {

int32_t Clamp32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int32_t Place(int32_t anchor, int32_t far_anchor, int32_t current, int32_t loaded, int32_t size,
              int32_t parent) {
  // The far anchor keeps the loaded gap to the far edge: loaded 38 in a 652-wide parent gives 614.
  if (anchor == far_anchor) return Clamp32(static_cast<int64_t>(parent) - loaded);
  if (anchor == kAnchorCenter) return Clamp32((static_cast<int64_t>(parent) - size) / 2);
  return current;
}

int32_t StretchSize(int32_t rule, int32_t size, int32_t old_parent, int32_t new_parent) {
  switch (rule) {
    case kStretchScale: {
      if (old_parent == 0) return size;
      // In double, then truncated: 200 wide, parent 652 to 800, gives 245.39, so 245.
      double scaled = static_cast<double>(size) * new_parent / old_parent;
      if (scaled >= 2147483647.0) return INT32_MAX;
      if (scaled <= -2147483648.0) return INT32_MIN;
      return static_cast<int32_t>(scaled);  // truncated toward zero
    }
    case kStretchFill:
      // Adds the parent's growth and may go below zero: 200 wide, parent 652 to 300, gives -152.
      return Clamp32(static_cast<int64_t>(size) + new_parent - old_parent);
    default:
      return size;
  }
}

}  // namespace

LayoutBox Relayout(const LayoutBox& box, const LayoutCodes& codes, int32_t old_w, int32_t old_h,
                   int32_t new_w, int32_t new_h) {
  LayoutBox out = box;
  // Centring uses the width before this pass's stretch, as the position is
  // settled first.
  out.left = Place(codes.x_anchor, kAnchorRight, box.left, box.loaded_left, box.width, new_w);
  out.top = Place(codes.y_anchor, kAnchorBottom, box.top, box.loaded_top, box.height, new_h);
  out.width = StretchSize(codes.x_stretch, box.width, old_w, new_w);
  out.height = StretchSize(codes.y_stretch, box.height, old_h, new_h);
  return out;
}

}  // namespace ui
