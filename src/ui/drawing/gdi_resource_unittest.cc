// The drawing resources on real GDI/GDI+: the image cache, the nine-grid and
// GDI+ text, drawn into the same premultiplied surface the layered window
// uses. The fixture images are resources of this test executable.
#include "ui/drawing/gdi_resource.h"

#include <gtest/gtest.h>

#include "ui/drawing/paint_surface.h"

namespace ui {
namespace {

class GdiResourceTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { CGDIResource::Instance().Start(L""); }
  static void TearDownTestSuite() { CGDIResource::Instance().Stop(); }
  CGDIResource& gdi() { return CGDIResource::Instance(); }
};

uint32_t Pixel(const PaintSurface& s, int x, int y) {
  ::GdiFlush();
  const uint8_t* p = s.bits() + (static_cast<size_t>(y) * s.width() + x) * 4;
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Rows of |s| within [x0, x1) that hold any non-transparent pixel.
std::pair<int, int> InkRows(const PaintSurface& s, int x0, int x1) {
  ::GdiFlush();
  int first = -1, last = -1;
  for (int y = 0; y < s.height(); ++y)
    for (int x = x0; x < x1; ++x)
      if (s.bits()[(static_cast<size_t>(y) * s.width() + x) * 4 + 3] != 0) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return {first, last};
}

TEST_F(GdiResourceTest, CacheDecodesOnceAndKeysByNameOnly) {
  const int before = gdi().decode_count_for_testing();
  HBITMAP first = gdi().ImageFromResourceCached(nullptr, L"LOGO", kImageResourceType);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(gdi().ImageFromResourceCached(nullptr, L"LOGO", kImageResourceType), first);
  EXPECT_EQ(gdi().decode_count_for_testing(), before + 1);
  EXPECT_EQ(BitmapSize(first).cx, 18);

  // Named type first, numeric type later: the first bitmap answers both.
  HBITMAP gif = gdi().ImageFromResourceCached(nullptr, L"LOADING", L"GIF");
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ(gdi().ImageFromResourceCached(nullptr, L"LOADING", kImageResourceType), gif);
  EXPECT_EQ(BitmapSize(gif).cx, 24);

  // Missing: none, twice, and nothing decoded or cached.
  const int decoded = gdi().decode_count_for_testing();
  EXPECT_EQ(gdi().ImageFromResourceCached(nullptr, L"NO_SUCH", kImageResourceType), nullptr);
  EXPECT_EQ(gdi().ImageFromResourceCached(nullptr, L"NO_SUCH", kImageResourceType), nullptr);
  EXPECT_EQ(gdi().decode_count_for_testing(), decoded);
}

TEST_F(GdiResourceTest, DecodedImagesKeepPremultipliedAlpha) {
  // The frame's corner pixel is transparent, its centre nearly opaque.
  HBITMAP frame = gdi().ImageFromResourceCached(nullptr, L"FRAME", kImageResourceType);
  PaintSurface s(100, 100);
  gdi().BlitWhole(s.dc(), frame, 0, 0, 100, 100, kBlitAlpha, 255);
  EXPECT_EQ(Pixel(s, 0, 0) >> 24, 0u);
  const uint32_t centre = Pixel(s, 50, 50);
  EXPECT_EQ(centre >> 24, 250u);
  // Premultiplied: no colour channel above alpha anywhere (no bright fringes).
  ::GdiFlush();
  for (int i = 0; i < 100 * 100; ++i) {
    const uint8_t* p = s.bits() + i * 4;
    ASSERT_LE(p[0], p[3]);
    ASSERT_LE(p[1], p[3]);
    ASSERT_LE(p[2], p[3]);
  }
}

TEST_F(GdiResourceTest, NineGridKeepsCornersUnscaled) {
  HBITMAP frame = gdi().ImageFromResourceCached(nullptr, L"FRAME", kImageResourceType);
  PaintSurface source(100, 100), target(652, 412);
  gdi().BlitWhole(source.dc(), frame, 0, 0, 100, 100, kBlitAlpha, 255);
  gdi().NineGrid(target.dc(), frame, {0, 0, 652, 412}, {0, 0, 100, 100}, 255, {10, 10, 10, 10});
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      ASSERT_EQ(Pixel(target, x, y), Pixel(source, x, y)) << x << "," << y;
      ASSERT_EQ(Pixel(target, 642 + x, 402 + y), Pixel(source, 90 + x, 90 + y)) << x << "," << y;
    }
  // The centre is stretched, the edges in one direction only.
  EXPECT_EQ(Pixel(target, 326, 206), Pixel(source, 50, 50));
  EXPECT_EQ(Pixel(target, 300, 0), Pixel(source, 50, 0));
}

TEST_F(GdiResourceTest, GdiplusTextFlags) {
  // DT_BOTTOM alone is not translated: the text sits at the top.
  PaintSurface bottom(200, 60), centred(200, 60);
  gdi().GdiplusText(bottom.dc(), L"Text", {0, 0, 200, 60}, gdi().DefaultFont(), 0xFFFFFF,
                    DT_BOTTOM | DT_SINGLELINE);
  gdi().GdiplusText(centred.dc(), L"Text", {0, 0, 200, 60}, gdi().DefaultFont(), 0xFFFFFF,
                    DT_VCENTER | DT_CENTER | DT_SINGLELINE);
  auto [top_first, top_last] = InkRows(bottom, 0, 200);
  auto [mid_first, mid_last] = InkRows(centred, 0, 200);
  ASSERT_GE(top_first, 0);
  EXPECT_LT(top_first, 8);
  EXPECT_GT(mid_first, top_first + 10);
  // Antialiased: some edge pixels are partly transparent.
  ::GdiFlush();
  int partial = 0;
  for (int i = 0; i < 200 * 60; ++i) {
    uint8_t a = centred.bits()[i * 4 + 3];
    if (a > 0 && a < 250) ++partial;
  }
  EXPECT_GT(partial, 10);
}

TEST_F(GdiResourceTest, ChineseTextUsesTheMappedFont) {
  // A glyph of the mapped font differs from the empty box a missing glyph
  // draws (the private-use character has no glyph anywhere).
  PaintSurface chinese(40, 30), missing(40, 30);
  gdi().GdiplusText(chinese.dc(), L"\x5B89", {0, 0, 40, 30}, gdi().DefaultFont(), 0xFFFFFF, 0);
  gdi().GdiplusText(missing.dc(), L"\xE000", {0, 0, 40, 30}, gdi().DefaultFont(), 0xFFFFFF, 0);
  ::GdiFlush();
  int ink = 0, differ = 0;
  for (int i = 0; i < 40 * 30; ++i) {
    if (chinese.bits()[i * 4 + 3]) ++ink;
    if (chinese.bits()[i * 4 + 3] != missing.bits()[i * 4 + 3]) ++differ;
  }
  EXPECT_GT(ink, 20);
  EXPECT_GT(differ, 20);
}

// Columns of |s| that hold any non-transparent pixel.
std::pair<int, int> InkColumns(const PaintSurface& s) {
  ::GdiFlush();
  int first = -1, last = -1;
  for (int x = 0; x < s.width(); ++x)
    for (int y = 0; y < s.height(); ++y)
      if (s.bits()[(static_cast<size_t>(y) * s.width() + x) * 4 + 3] != 0) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

// GDI+ keeps side margins of a sixth of the em and wrapped a label whose
// glyphs fit its box into two lines (the complete screen's Chinese link):
// a text that fits its box's width is drawn on one line, the cached and the
// direct way, left- and right-aligned; a text that does not fit still wraps.
TEST_F(GdiResourceTest, TextThatFitsItsBoxStaysOnOneLine) {
  const std::wstring text = L"\x5BFC\x5165\x5907\x4EFD\x6570\x636E";  // 导入备份数据
  PaintSurface wide(300, 60);
  gdi().GdiplusText(wide.dc(), text, {0, 0, 300, 60}, gdi().DefaultFont(), 0xFFFFFF, DT_SINGLELINE);
  auto [ink_left, ink_right] = InkColumns(wide);
  auto [line_top, line_bottom] = InkRows(wide, 0, 300);
  ASSERT_GE(ink_left, 0);
  const int line_height = line_bottom - line_top + 1;
  // The glyphs' advance is the ink plus their side bearings (about two
  // pixels here); GDI+ wants its margins on top of that (Wine's a pixel or
  // two, Windows' a third of the em) and wrapped the text in this box.
  const int box_width = ink_right - ink_left + 1 + 3;
  for (UINT format : {UINT{DT_VCENTER}, UINT{DT_RIGHT | DT_VCENTER}, UINT{DT_CENTER},
                      UINT{DT_VCENTER | DT_SINGLELINE}}) {
    for (int repeat = 0; repeat < 2; ++repeat) {  // drawn into the cache, then from it
      PaintSurface s(box_width + 20, 60);
      gdi().GdiplusText(s.dc(), text, {10, 0, 10 + box_width, 60}, gdi().DefaultFont(), 0xFFFFFF,
                        format);
      auto [top, bottom] = InkRows(s, 0, box_width + 20);
      ASSERT_GE(top, 0) << format;
      EXPECT_LE(bottom - top + 1, line_height + 1) << "format " << format << " wrapped";
      auto [left, right] = InkColumns(s);
      EXPECT_EQ(right - left, ink_right - ink_left) << "format " << format << " clipped";
    }
  }
  PaintSurface narrow(200, 60);
  gdi().GdiplusText(narrow.dc(), text, {0, 0, box_width / 2, 60}, gdi().DefaultFont(), 0xFFFFFF, 0);
  auto [top, bottom] = InkRows(narrow, 0, 200);
  EXPECT_GT(bottom - top + 1, line_height * 3 / 2);
}

TEST_F(GdiResourceTest, AbsurdAndEmptyRectanglesDrawNothing) {
  HBITMAP frame = gdi().ImageFromResourceCached(nullptr, L"FRAME", kImageResourceType);
  PaintSurface s(50, 50);
  gdi().NineGrid(s.dc(), frame, {40, 40, 10, 10}, {0, 0, 100, 100}, 255, {10, 10, 10, 10});
  gdi().GdiplusRoundRect(s.dc(), {10, 10, 5, 5}, 0xFF, 0xFF);
  gdi().BlitWhole(s.dc(), nullptr, 0, 0, 50, 50, kBlitAlpha, 255);
  gdi().GdiplusFramedRect(s.dc(), {0, 0, -5, 100}, 0xFF, 0xFF);
  EXPECT_EQ(InkRows(s, 0, 50).first, -1);
  EXPECT_FALSE(PaintSurface(-1, 10).valid());
  EXPECT_FALSE(PaintSurface(100000, 100000).valid());
  // The caps: a side of 8192, 16 million pixels in all.
  const struct {
    int width, height;
    bool valid;
  } sizes[] = {{8192, 2048, true}, {2048, 8192, true}, {8193, 1, false},
               {1, 8193, false}, {8192, 2049, false}, {5000, 5000, false}};
  for (const auto& size : sizes)
    EXPECT_EQ(PaintSurface(size.width, size.height).valid(), size.valid) << size.width << "x" << size.height;
}

}  // namespace
}  // namespace ui
