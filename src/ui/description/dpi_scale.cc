#include "ui/description/dpi_scale.h"

#include <limits>

namespace ui {
namespace {

// A description may hold sizes near the 32-bit limit; scaled up they stay
// at the limit rather than wrapping to negative pixels.
int32_t Saturated(int64_t value) {
  constexpr int64_t lo = std::numeric_limits<int32_t>::min();
  constexpr int64_t hi = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value < lo ? lo : value > hi ? hi : value);
}

}  // namespace

int NormalDpi(int dpi) { return dpi < 1 ? kBaseDpi : dpi; }

int32_t ScaleToDpi(int32_t value, int dpi) {
  dpi = NormalDpi(dpi);
  if (dpi == kBaseDpi) return value;
  // floor((2 * value * dpi + 96) / 192): round half up with a floor
  // division, so negative values follow the same rule as positive ones.
  const int64_t twice = 2 * static_cast<int64_t>(value) * dpi + kBaseDpi;
  const int64_t divisor = 2 * kBaseDpi;
  int64_t q = twice / divisor;
  if (twice % divisor != 0 && twice < 0) --q;
  return Saturated(q);
}

int32_t UnscaleFromDpi(int32_t pixels, int dpi) {
  dpi = NormalDpi(dpi);
  if (dpi == kBaseDpi) return pixels;
  const int64_t twice = 2 * static_cast<int64_t>(pixels) * kBaseDpi + dpi;
  const int64_t divisor = 2 * static_cast<int64_t>(dpi);
  int64_t q = twice / divisor;
  if (twice % divisor != 0 && twice < 0) --q;
  return Saturated(q);
}

EdgeRect ScaleEdges(const EdgeRect& rect, int dpi) {
  return {ScaleToDpi(rect.left, dpi), ScaleToDpi(rect.top, dpi), ScaleToDpi(rect.right, dpi),
          ScaleToDpi(rect.bottom, dpi)};
}

EdgeRect ScalePosSize(int32_t left, int32_t top, int32_t width, int32_t height, int dpi) {
  return ScaleEdges({left, top, left + width, top + height}, dpi);
}

}  // namespace ui
