#include "ui/description/dpi_scale.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(DpiScaleTest, CoordinatesRoundToNearestHalvesUp) {
  struct Case {
    int32_t value;
    int dpi;
    int32_t expected;
  } cases[] = {
      {652, 96, 652},  {652, 120, 815}, {652, 144, 978}, {652, 192, 1304},
      {38, 120, 48},   // 47.5: the half goes up
      {37, 120, 46},   // 46.25
      {39, 120, 49},   // 48.75
      {1, 144, 2},     // 1.5
      {3, 144, 5},     // 4.5
      {7, 144, 11},    // 10.5
      {-1, 144, -1},   // -1.5 rounds up, like +1.5
      {-3, 144, -4},   // -4.5 -> -4
      {-38, 120, -47}, // -47.5 -> -47
      {0, 192, 0},
      {5, 0, 5},       // a failed query counts as 96
      {412, 72, 309},
      {2000000010, 144, 2147483647},   // 3000000015 saturates
      {-2000000000, 192, -2147483647 - 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, ScaleToDpi(c.value, c.dpi)) << c.value << " at " << c.dpi;
}

TEST(DpiScaleTest, UnscaleGivesBackEveryDesignValue) {
  for (int dpi : {96, 120, 144, 168, 192, 240})
    for (int32_t v = -700; v <= 700; ++v)
      ASSERT_EQ(v, UnscaleFromDpi(ScaleToDpi(v, dpi), dpi)) << v << " at " << dpi;
}

// Elements that meet at 96 DPI meet after scaling: no gap, no overlap, for
// odd positions and sizes at every scale.
TEST(DpiScaleTest, AdjacentRectanglesStayAdjacent) {
  for (int dpi : {96, 120, 144, 192}) {
    for (int32_t left = -3; left < 40; left += 3) {
      for (int32_t width = 1; width < 30; width += 7) {
        const EdgeRect a = ScalePosSize(left, 11, width, 13, dpi);
        const EdgeRect b = ScalePosSize(left + width, 11, 5, 13, dpi);
        const EdgeRect below = ScalePosSize(left, 24, width, 3, dpi);
        EXPECT_EQ(a.right, b.left) << left << "+" << width << " at " << dpi;
        EXPECT_EQ(a.bottom, below.top) << left << " at " << dpi;
      }
    }
  }
  // Scaling position and size separately would open a gap here at 120 DPI:
  // 1 -> 1 (1.25), 1 wide -> 1, so [1,2) then [3,...) where 2 -> 3 (2.5).
  const EdgeRect first = ScalePosSize(1, 0, 1, 1, 120);
  EXPECT_EQ((EdgeRect{1, 0, 3, 1}), first);
  EXPECT_EQ(3, ScalePosSize(2, 0, 1, 1, 120).left);
}

}  // namespace
}  // namespace ui
