// Windows at a DPI above 96: sizes, element rectangles, hit testing, the
// caption band, fonts and the answer to WM_DPICHANGED. Wine has one DPI for
// every monitor and never sends WM_DPICHANGED, so the test sends it as
// Windows would (the new DPI and the suggested rectangle).
#include "ui/window/window_dpi.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>

#include "base/message_loop.h"
#include "base/thread_registry.h"
#include "ui/drawing/gdi_resource.h"
#include "ui/drawing/paint_surface.h"
#include "ui/testdata/run_loop_until.h"
#include "ui/window/trans_window.h"

namespace ui {
namespace {

class WindowDpiTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { CGDIResource::Instance().Start(L""); }
  static void TearDownTestSuite() { CGDIResource::Instance().Stop(); }
  void SetUp() override { base::SetThreadLoop(base::THREAD_UI, &loop_); }
  void TearDown() override { SetDpiOverride(0); }

  static std::unique_ptr<CTransWindow> Load(const wchar_t* resource, int dpi) {
    SetDpiOverride(dpi);
    auto window = std::make_unique<CTransWindow>();
    if (!window->CreateFromResource(nullptr, resource, nullptr)) return nullptr;
    return window;
  }
  static SIZE WindowSize(HWND window) {
    RECT r = {};
    ::GetWindowRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
  }
  // Runs the loop until the window's posted messages (its repaint) are done.
  void Settle(HWND window) {
    RunLoopUntil(&loop_, [window]() {
      MSG m;
      return !::PeekMessageW(&m, window, 0, 0, PM_NOREMOVE);
    }, 5000);
  }

  base::MessageLoop loop_{base::LOOP_UI};
};

TEST_F(WindowDpiTest, WindowAndElementsAreScaledByEdges) {
  struct Case {
    int dpi;
    SIZE window;
    RECT right_button;  // "id_right": right-anchored 38, top 10, 32 x 32
    RECT in_panel;      // "id_in_panel_center": 174,210 304 x 30
  } cases[] = {
      {96, {652, 412}, {614, 10, 646, 42}, {174, 210, 478, 240}},
      {120, {815, 515}, {768, 13, 808, 53}, {218, 263, 598, 300}},
      {144, {978, 618}, {921, 15, 969, 63}, {261, 315, 717, 360}},
      {192, {1304, 824}, {1228, 20, 1292, 84}, {348, 420, 956, 480}},
  };
  for (const auto& c : cases) {
    auto window = Load(L"UI_LAYOUT", c.dpi);
    ASSERT_NE(window, nullptr) << c.dpi;
    EXPECT_EQ(window->dpi(), c.dpi);
    const SIZE size = WindowSize(window->hwnd());
    EXPECT_EQ(size.cx, c.window.cx) << c.dpi;
    EXPECT_EQ(size.cy, c.window.cy) << c.dpi;
    CBaseElementCtl* button = window->FindElement(L"id_right");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->left(), 614) << "design units stay";
    const RECT r = button->GetRect();
    EXPECT_EQ(r.left, c.right_button.left) << c.dpi;
    EXPECT_EQ(r.top, c.right_button.top) << c.dpi;
    EXPECT_EQ(r.right, c.right_button.right) << c.dpi;
    EXPECT_EQ(r.bottom, c.right_button.bottom) << c.dpi;
    // Hit testing takes the window's pixels, right and bottom inclusive.
    EXPECT_TRUE(button->HitTest(r.right, r.bottom)) << c.dpi;
    EXPECT_FALSE(button->HitTest(r.right + 1, r.top + 1)) << c.dpi;
    const RECT p = window->FindElement(L"id_in_panel_center")->GetRect();
    EXPECT_EQ(p.left, c.in_panel.left) << c.dpi;
    EXPECT_EQ(p.top, c.in_panel.top) << c.dpi;
    EXPECT_EQ(p.right, c.in_panel.right) << c.dpi;
    EXPECT_EQ(p.bottom, c.in_panel.bottom) << c.dpi;
  }
}

TEST_F(WindowDpiTest, CaptionBandAndFontsScale) {
  // UI_CLICK sits at 100,100 with a 40-unit caption band.
  auto window = Load(L"UI_CLICK", 144);
  ASSERT_NE(window, nullptr);
  HWND hwnd = window->hwnd();
  RECT at = {};
  ::GetWindowRect(hwnd, &at);
  auto hit = [&](int y) { return ::SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(at.left + 50, at.top + y)); };
  EXPECT_EQ(hit(6), HTCLIENT);    // the top 4 units (6 pixels) never drag
  EXPECT_EQ(hit(7), HTCAPTION);
  EXPECT_EQ(hit(60), HTCAPTION);  // 40 units
  EXPECT_EQ(hit(61), HTCLIENT);
  // A window made at 144 DPI: its tool tip wraps at 260 units.
  EXPECT_EQ(::SendMessageW(window->tooltip(), TTM_GETMAXTIPWIDTH, 0, 0), 390);

  auto& gdi = CGDIResource::Instance();
  LOGFONTW at96 = {}, at144 = {};
  ASSERT_NE(::GetObjectW(gdi.Font(FontKind::kBig), sizeof(at96), &at96), 0);
  ASSERT_NE(::GetObjectW(gdi.FontForDpi(gdi.Font(FontKind::kBig), 144), sizeof(at144), &at144), 0);
  EXPECT_EQ(at144.lfHeight, ScaleToDpi(at96.lfHeight, 144));
  EXPECT_EQ(at144.lfWeight, at96.lfWeight);
  EXPECT_STREQ(at144.lfFaceName, at96.lfFaceName);
  EXPECT_EQ(gdi.FontForDpi(gdi.Font(FontKind::kBig), 96), gdi.Font(FontKind::kBig));
}

TEST_F(WindowDpiTest, DpiChangeTakesTheSuggestedRectangleAndRelaysOut) {
  auto window = Load(L"UI_LAYOUT", 96);
  ASSERT_NE(window, nullptr);
  HWND hwnd = window->hwnd();
  CBaseElementCtl* button = window->FindElement(L"id_right");
  ASSERT_NE(button, nullptr);
  Settle(hwnd);

  struct Step {
    int dpi;
    RECT suggested;
    RECT button;
  } steps[] = {
      {192, {40, 30, 40 + 1304, 30 + 824}, {1228, 20, 1292, 84}},
      {120, {41, 31, 41 + 815, 31 + 515}, {768, 13, 808, 53}},
      {96, {42, 32, 42 + 652, 32 + 412}, {614, 10, 646, 42}},
  };
  for (const auto& s : steps) {
    ::SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(s.dpi, s.dpi),
                   reinterpret_cast<LPARAM>(&s.suggested));
    RECT now = {};
    ::GetWindowRect(hwnd, &now);
    EXPECT_EQ(now.left, s.suggested.left) << s.dpi;
    EXPECT_EQ(now.top, s.suggested.top) << s.dpi;
    EXPECT_EQ(now.right, s.suggested.right) << s.dpi;
    EXPECT_EQ(now.bottom, s.suggested.bottom) << s.dpi;
    EXPECT_EQ(window->dpi(), s.dpi);
    // The tool tip wraps at 260 units.
    EXPECT_EQ(::SendMessageW(window->tooltip(), TTM_GETMAXTIPWIDTH, 0, 0), ScaleToDpi(260, s.dpi));
    // The layout is the one of the design size: the anchors hold.
    EXPECT_EQ(window->width(), 652) << s.dpi;
    EXPECT_EQ(button->left(), 614) << s.dpi;
    const RECT r = button->GetRect();
    EXPECT_EQ(r.left, s.button.left) << s.dpi;
    EXPECT_EQ(r.top, s.button.top) << s.dpi;
    EXPECT_EQ(r.right, s.button.right) << s.dpi;
    EXPECT_EQ(r.bottom, s.button.bottom) << s.dpi;
    // The window is drawn again whole, at its new size.
    Settle(hwnd);
    if (window->layered_painting()) {
      ASSERT_NE(window->layered_surface(), nullptr);
      EXPECT_EQ(window->layered_surface()->width(), s.suggested.right - s.suggested.left);
      EXPECT_EQ(window->layered_surface()->height(), s.suggested.bottom - s.suggested.top);
    }
  }
}

}  // namespace
}  // namespace ui
