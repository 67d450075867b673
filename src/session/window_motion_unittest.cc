#include "session/window_motion.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace session {
namespace {

TEST(WindowMotionTest, OpeningAnimationFrames) {
  // Counter 10 is the start, 9..5 the first timer (picture in the enlarged
  // frame), 4..1 the second (the window itself), 0 the window at rest.
  const int sizes[] = {2, 6, 14, 26, 40, -10, -49, -77, -94, -100};  // counters 1..10
  const int opacities[] = {90, 80, 75, 70, 65, 60, 55, 45, 40, 35};
  for (int counter = 1; counter <= 10; ++counter) {
    OpeningFrame frame = OpeningFrameFor(counter);
    EXPECT_EQ(frame.size, sizes[counter - 1]) << counter;
    EXPECT_EQ(frame.opacity, opacities[counter - 1]) << counter;
    EXPECT_EQ(frame.in_window, counter <= 4) << counter;
    EXPECT_FALSE(frame.last);
  }
  OpeningFrame rest = OpeningFrameFor(0);
  EXPECT_TRUE(rest.last);
  EXPECT_EQ(rest.size, 0);
  EXPECT_EQ(rest.opacity, 100);
  EXPECT_EQ(OpacityToAlpha(100), 255);
  EXPECT_EQ(OpacityToAlpha(35), 89);
}

TEST(WindowMotionTest, CarouselCycle) {
  CarouselState state;
  // Fade in picture 2: 20 -> 50 -> 100 -> 150 -> 180 -> 220 -> 255, 100 ms
  // apart, then 4 s at rest.
  EXPECT_EQ(StepCarousel(&state), 100);
  EXPECT_TRUE(state.fading);
  EXPECT_EQ(state.index, 2);
  EXPECT_EQ(state.alpha, 20);
  const int alphas[] = {50, 100, 150, 180, 220, 255};
  for (int alpha : alphas) {
    EXPECT_EQ(StepCarousel(&state), 100);
    EXPECT_EQ(state.alpha, alpha);
  }
  EXPECT_EQ(StepCarousel(&state), 4000);
  EXPECT_FALSE(state.fading);
  // 2 -> 3 -> 4 -> 1.
  for (int expected : {3, 4, 1}) {
    StepCarousel(&state);
    EXPECT_EQ(state.index, expected);
    while (state.fading) StepCarousel(&state);
  }
}

TEST(WindowMotionTest, ShakeCirclesAndComesBack) {
  int moved = 0;
  for (int step = 1; step < kShakeSteps; ++step) {
    Offset offset = ShakeOffset(step);
    EXPECT_LE(offset.dx, 0);
    EXPECT_LE(offset.dy, 0);
    EXPECT_GE(offset.dx, -2);
    EXPECT_GE(offset.dy, -2);
    if (offset.dx != 0 || offset.dy != 0) ++moved;
    // Consecutive steps differ by one move of 2 pixels.
    Offset before = ShakeOffset(step - 1);
    EXPECT_EQ(std::abs(offset.dx - before.dx) + std::abs(offset.dy - before.dy), 2) << step;
  }
  EXPECT_GT(moved, 5);
  EXPECT_EQ(ShakeOffset(kShakeSteps).dx, 0);
  EXPECT_EQ(ShakeOffset(kShakeSteps).dy, 0);
}

}  // namespace
}  // namespace session
