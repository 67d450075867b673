// The scaled artwork on real GDI/GDI+: which drawing of a picture a paint
// DPI uses, nine-grid corners drawn pixel for pixel from it, pictures
// without scaled drawings stretched as before, and an animation's scaled
// drawing. Fixtures: "SCALED" (20 x 20, red), "SCALED.150" (green),
// "SCALED.200" (blue), each a 2-unit border round a flat centre;
// "LOADING" and "LOADING.150" (other colours).
#include <gtest/gtest.h>

#include <memory>

#include "base/message_loop.h"
#include "base/thread_registry.h"
#include "ui/description/dpi_scale.h"
#include "ui/drawing/gdi_resource.h"
#include "ui/drawing/paint_surface.h"
#include "ui/window/trans_window.h"
#include "ui/window/window_dpi.h"

namespace ui {
namespace {

class ScaledArtworkTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { CGDIResource::Instance().Start(L""); }
  static void TearDownTestSuite() { CGDIResource::Instance().Stop(); }
  void TearDown() override { SetDpiOverride(0); }
  CGDIResource& gdi() { return CGDIResource::Instance(); }
  HBITMAP Scaled() { return gdi().ImageFromResourceCached(nullptr, L"SCALED", kImageResourceType); }
};

COLORREF Colour(const PaintSurface& s, int x, int y) {
  ::GdiFlush();
  const uint8_t* p = s.bits() + (static_cast<size_t>(y) * s.width() + x) * 4;
  return RGB(p[2], p[1], p[0]);
}

TEST_F(ScaledArtworkTest, EachDpiDrawsFromTheNearestScaleAtOrAbove) {
  const struct {
    int dpi;
    COLORREF centre, border;
  } cases[] = {
      {96, RGB(100, 0, 0), RGB(200, 0, 0)},   // the 100 % picture itself
      {120, RGB(0, 100, 0), RGB(0, 200, 0)},  // 150 % made smaller, not 100 % made larger
      {144, RGB(0, 100, 0), RGB(0, 200, 0)},
      {168, RGB(0, 0, 100), RGB(0, 0, 200)},
      {192, RGB(0, 0, 100), RGB(0, 0, 200)},
      {240, RGB(0, 0, 100), RGB(0, 0, 200)},  // only above 200 % made larger
  };
  for (const auto& c : cases) {
    CGDIResource::ScopedPaintDpi paint_dpi(c.dpi);
    const int size = ScaleToDpi(20, c.dpi);
    PaintSurface s(size, size);
    gdi().BlitWhole(s.dc(), Scaled(), 0, 0, size, size, kBlitAlpha, 255);
    EXPECT_EQ(Colour(s, size / 2, size / 2), c.centre) << c.dpi;
    EXPECT_EQ(Colour(s, 0, size / 2), c.border) << c.dpi;
    EXPECT_EQ(Colour(s, size - 1, size - 1), c.border) << c.dpi;
  }
}

// At 144 DPI the 150 % drawing is used pixel for pixel: its 3-pixel border
// (2 units) stays 3 pixels on every side of a nine-grid of any size, with
// no blurred step in between, and a strip's frame is cut at scaled edges.
TEST_F(ScaledArtworkTest, NineGridCornersAndPartsAtTheScale) {
  CGDIResource::ScopedPaintDpi paint_dpi(144);
  PaintSurface s(150, 90);
  gdi().NineGrid(s.dc(), Scaled(), {0, 0, 150, 90}, {0, 0, 20, 20}, 255, {2, 2, 2, 2});
  const COLORREF border = RGB(0, 200, 0), centre = RGB(0, 100, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Colour(s, i, 45), border) << i;
    EXPECT_EQ(Colour(s, 149 - i, 45), border) << i;
    EXPECT_EQ(Colour(s, 75, i), border) << i;
    EXPECT_EQ(Colour(s, 75, 89 - i), border) << i;
    EXPECT_EQ(Colour(s, i, i), border) << i;
  }
  EXPECT_EQ(Colour(s, 3, 45), centre);
  EXPECT_EQ(Colour(s, 146, 45), centre);
  EXPECT_EQ(Colour(s, 75, 3), centre);
  EXPECT_EQ(Colour(s, 75, 86), centre);
  // The right half of the 100 % picture (units 10..20): 15 pixels, its
  // border on the right only.
  PaintSurface part(15, 30);
  gdi().BlitPart(part.dc(), Scaled(), {0, 0, 15, 30}, {10, 0, 20, 20}, kBlitAlpha);
  EXPECT_EQ(Colour(part, 0, 15), centre);
  EXPECT_EQ(Colour(part, 11, 15), centre);
  EXPECT_EQ(Colour(part, 12, 15), border);
  EXPECT_EQ(Colour(part, 14, 15), border);
}

TEST_F(ScaledArtworkTest, PicturesWithoutScaledDrawingsAreStretched) {
  HBITMAP frame = gdi().ImageFromResourceCached(nullptr, L"FRAME", kImageResourceType);
  EXPECT_EQ(gdi().ImageAtDpi(frame, 144), nullptr);
  EXPECT_EQ(gdi().ImageAtDpi(Scaled(), 96), nullptr);
  EXPECT_NE(gdi().ImageAtDpi(Scaled(), 144), nullptr);
  CGDIResource::ScopedPaintDpi paint_dpi(144);
  PaintSurface s(150, 150);
  gdi().BlitWhole(s.dc(), frame, 0, 0, 150, 150, kBlitAlpha, 255);
  ::GdiFlush();
  EXPECT_EQ(s.bits()[(75 * 150 + 75) * 4 + 3], 250);  // the 100 % centre's alpha
  EXPECT_EQ(s.bits()[3], 0);                           // its transparent corner
}

TEST_F(ScaledArtworkTest, AnimationDrawsItsScaledDrawing) {
  base::MessageLoop loop(base::LOOP_UI);
  base::SetThreadLoop(base::THREAD_UI, &loop);
  const struct {
    int dpi;
    COLORREF first_frame;
  } cases[] = {{96, RGB(0xE0, 0x40, 0x40)}, {144, RGB(0xE0, 0xE0, 0x40)}};
  for (const auto& c : cases) {
    SetDpiOverride(c.dpi);
    auto window = std::make_unique<CTransWindow>();
    ASSERT_TRUE(window->CreateFromUtf8(R"(<window style="2248146944" width="100" height="100">
      <GifAnim id="anim" image="LOADING" left="10" top="10" width="24" height="24"/>
    </window>)", nullptr));
    const int size = ScaleToDpi(100, c.dpi);
    PaintSurface s(size, size);
    window->PaintContent(s.dc(), size, size);
    const int middle = ScaleToDpi(22, c.dpi);
    EXPECT_EQ(Colour(s, middle, middle), c.first_frame) << c.dpi;
    // The whole scaled rectangle is covered, edge to edge.
    EXPECT_EQ(Colour(s, ScaleToDpi(10, c.dpi), ScaleToDpi(10, c.dpi)), c.first_frame) << c.dpi;
    EXPECT_EQ(Colour(s, ScaleToDpi(34, c.dpi) - 1, ScaleToDpi(34, c.dpi) - 1), c.first_frame) << c.dpi;
  }
  base::SetThreadLoop(base::THREAD_UI, nullptr);
}

}  // namespace
}  // namespace ui
