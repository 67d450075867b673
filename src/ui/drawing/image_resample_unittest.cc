#include "ui/drawing/image_resample.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ui {
namespace {

uint32_t Grey(int v, int a = 255) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(v) << 16 |
         static_cast<uint32_t>(v) << 8 | static_cast<uint32_t>(v);
}
int Channel(uint32_t p, int c) { return static_cast<int>((p >> (8 * c)) & 0xFF); }

TEST(ImageResampleTest, SameSizeIsTheSamePicture) {
  std::vector<uint32_t> src;
  for (int i = 0; i < 7 * 5; ++i) src.push_back(static_cast<uint32_t>(i * 2654435761u) | 0xFF000000u);
  EXPECT_EQ(src, ResampleImage(src, 7, 5, 7, 5));
}

TEST(ImageResampleTest, FlatStaysFlatAtEverySize) {
  const uint32_t colour = 0xC0604020u;  // premultiplied: every channel at or below alpha
  const std::vector<uint32_t> src(30 * 12, colour);
  for (auto [w, h] : {std::pair{25, 10}, {20, 8}, {15, 6}, {37, 15}, {60, 24}, {1, 1}}) {
    const auto out = ResampleImage(src, 30, 12, w, h);
    ASSERT_EQ(out.size(), static_cast<size_t>(w * h));
    for (uint32_t p : out) ASSERT_EQ(colour, p) << w << "x" << h;
  }
}

// 150 % down to 125 %: a one-pixel line keeps its ink (spread over the
// pixels it covers, not dropped as a nearest-pixel shrink drops every
// sixth column), about as much ink wherever it lies.
TEST(ImageResampleTest, ShrinkingKeepsThinLines) {
  const int w = 30, h = 1;
  for (int line = 0; line < w; ++line) {
    std::vector<uint32_t> src(w, Grey(0));
    src[static_cast<size_t>(line)] = Grey(240);
    const auto out = ResampleImage(src, w, h, 25, 1);
    int ink = 0, brightest = 0;
    for (uint32_t p : out) {
      ink += Channel(p, 0);
      brightest = std::max(brightest, Channel(p, 0));
    }
    EXPECT_NEAR(ink, 240 * 25 / 30, 20) << "line at " << line;
    EXPECT_GE(brightest, 90) << "line at " << line;
  }
}

TEST(ImageResampleTest, PremultipliedStaysPremultiplied) {
  // An opaque white dot beside transparent black: no channel above alpha,
  // and the edge does not darken (colour / alpha stays white).
  std::vector<uint32_t> src(9 * 9, 0);
  for (int y = 3; y < 6; ++y)
    for (int x = 3; x < 6; ++x) src[static_cast<size_t>(y * 9 + x)] = 0xFFFFFFFFu;
  for (int size : {4, 6, 7, 13, 18}) {
    for (uint32_t p : ResampleImage(src, 9, 9, size, size)) {
      for (int c = 0; c < 3; ++c) {
        ASSERT_LE(Channel(p, c), Channel(p, 3)) << size;
        ASSERT_GE(Channel(p, c) + 1, Channel(p, 3)) << size;
      }
    }
  }
}

TEST(ImageResampleTest, GrowingInterpolates) {
  const std::vector<uint32_t> src = {Grey(0), Grey(200)};
  const auto out = ResampleImage(src, 2, 1, 4, 1);
  ASSERT_EQ(4u, out.size());
  EXPECT_EQ(0, Channel(out[0], 0));
  EXPECT_EQ(200, Channel(out[3], 0));
  EXPECT_LT(Channel(out[1], 0), Channel(out[2], 0));
  EXPECT_GT(Channel(out[1], 0), 0);
}

TEST(ImageResampleTest, RefusesBadSizes) {
  const std::vector<uint32_t> src(4, 0xFF000000u);
  EXPECT_TRUE(ResampleImage(src, 2, 2, 0, 3).empty());
  EXPECT_TRUE(ResampleImage(src, 2, 2, 3, -1).empty());
  EXPECT_TRUE(ResampleImage(src, 3, 2, 3, 3).empty());  // too few pixels
  EXPECT_TRUE(ResampleImage(src, 0, 2, 3, 3).empty());
}

}  // namespace
}  // namespace ui
