// The anchor and stretch arithmetic.
#include "ui/description/layout.h"

#include <gtest/gtest.h>

#include "ui/description/attribute_parse.h"

namespace ui {
namespace {

TEST(LayoutTest, AnchorsAndStretches) {
  struct Case {
    const char* what;
    LayoutBox box;
    LayoutCodes codes;
    int old_w, old_h, new_w, new_h;
    LayoutBox expected;
  } cases[] = {
      // "left" is the distance from the right edge: 652 - 38 = 614, ends at 646.
      {"right", {38, 8, 32, 24, 38, 8}, {kAnchorRight, kAnchorTop}, 652, 412, 652, 412,
       {614, 8, 32, 24, 38, 8}},
      {"bottom", {10, 50, 40, 20, 10, 50}, {kAnchorLeft, kAnchorBottom}, 652, 412, 652, 412,
       {10, 362, 40, 20, 10, 50}},
      // Centre in a 640-wide parent: (640 - 304) / 2 = 168.
      {"center", {0, 10, 304, 30, 0, 10}, {kAnchorCenter, kAnchorTop}, 640, 120, 640, 120,
       {168, 10, 304, 30, 0, 10}},
      {"center odd", {0, 0, 101, 31, 0, 0}, {kAnchorCenter, kAnchorCenter}, 0, 0, 652, 412,
       {275, 190, 101, 31, 0, 0}},
      // Equal sizes: scale and fill keep the loaded size.
      {"scale same", {10, 100, 200, 50, 10, 100}, {1, 2, kStretchScale, kStretchScale}, 652, 412,
       652, 412, {10, 100, 200, 50, 10, 100}},
      {"scale", {0, 0, 200, 50, 0, 0}, {1, 2, kStretchScale, kStretchScale}, 652, 412, 800, 500,
       {0, 0, 245, 60, 0, 0}},  // 200*800/652 = 245.39, 50*500/412 = 60.67: truncated
      {"fill", {0, 0, 200, 50, 0, 0}, {1, 2, kStretchFill, kStretchFill}, 652, 412, 800, 500,
       {0, 0, 348, 138, 0, 0}},
      {"fill shrink", {0, 0, 200, 50, 0, 0}, {1, 2, kStretchFill, kStretchNone}, 652, 412, 300,
       412, {0, 0, -152, 50, 0, 0}},
      // A zero old size cannot scale: the size stays.
      {"scale from zero", {0, 0, 200, 50, 0, 0}, {1, 2, kStretchScale, kStretchScale}, 0, 0, 800,
       500, {0, 0, 200, 50, 0, 0}},
      // Words of the other axis do nothing.
      {"xAlignment top", {7, 9, 20, 20, 7, 9}, {kAnchorTop, kAnchorLeft}, 652, 412, 100, 100,
       {7, 9, 20, 20, 7, 9}},
  };
  for (const auto& c : cases) {
    LayoutBox out = Relayout(c.box, c.codes, c.old_w, c.old_h, c.new_w, c.new_h);
    EXPECT_EQ(out.left, c.expected.left) << c.what;
    EXPECT_EQ(out.top, c.expected.top) << c.what;
    EXPECT_EQ(out.width, c.expected.width) << c.what;
    EXPECT_EQ(out.height, c.expected.height) << c.what;
  }
}

TEST(LayoutTest, AbsurdSizesSaturate) {
  LayoutBox box{0, 0, 2000000000, 2000000000, -2000000000, 0};
  LayoutBox out =
      Relayout(box, {kAnchorRight, 2, kStretchScale, kStretchFill}, 1, 1, 2000000000, 2000000000);
  EXPECT_EQ(out.left, INT32_MAX);
  EXPECT_EQ(out.width, INT32_MAX);
  EXPECT_EQ(out.height, INT32_MAX);
}

}  // namespace
}  // namespace ui
