#include "session/progress_steps.h"

#include <gtest/gtest.h>

namespace session {
namespace {

TEST(ProgressStepsTest, StepsAtTheirEdges) {
  struct Case {
    double from;
    bool stop;
    double next;
    int delay_ms;
  } cases[] = {
      {0.03, false, 0.039, 270},     {0.7299, false, 0.7389, 270},
      {0.73, false, 0.7305, 1000},   {0.7799, false, 0.7804, 1000},
      {0.78, false, 0.7805, 2000},   {0.7999, false, 0.8004, 2000},
      {0.80, true, 0.80, 0},         {0.95, true, 0.95, 0},
  };
  for (const Case& c : cases) {
    ProgressStep step = NextProgressStep(c.from);
    EXPECT_EQ(step.stop, c.stop) << c.from;
    EXPECT_NEAR(step.next, c.next, 1e-9) << c.from;
    EXPECT_EQ(step.delay_ms, c.delay_ms) << c.from;
  }
}

TEST(ProgressStepsTest, WholeAnimationFromItsStart) {
  // 0.03 to 0.732 in 78 steps of 0.009 every 270 ms, then 96 steps of 1 s
  // and 40 of 2 s: the bar reaches 0.80 after about three and a quarter
  // minutes and waits there for the engine installer.
  double fraction = kAnimationStart;
  int steps = 0, total_ms = 0;
  for (; steps < 1000; ++steps) {
    ProgressStep step = NextProgressStep(fraction);
    if (step.stop) break;
    fraction = step.next;
    total_ms += step.delay_ms;
  }
  EXPECT_EQ(steps, 78 + 96 + 40);
  EXPECT_NEAR(fraction, kAnimationEnd, 1e-6);
  EXPECT_EQ(total_ms, 78 * 270 + 96 * 1000 + 40 * 2000);
}

TEST(ProgressStepsTest, LinesAndTheShownRange) {
  EXPECT_EQ(ProgressLine(0.03), "progress=3.0");
  EXPECT_EQ(ProgressLine(0.8205), "progress=82.0");
  EXPECT_EQ(ProgressLine(1.0), "progress=100.0");
  EXPECT_TRUE(IsShownFraction(1.0));
  EXPECT_FALSE(IsShownFraction(1.0001));
}

}  // namespace
}  // namespace session
