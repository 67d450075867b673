#include "session/progress_steps.h"

#include <cstdio>

namespace session {

ProgressStep NextProgressStep(double fraction) {
  // The thresholds are compared with a little slack: 0.03 plus 0.009 steps
  // lands a hair below 0.73 in binary, and the bar must not crawl a step
  // early or late because of it.
  constexpr double kSlack = 1e-9;
  if (fraction < 0.73 - kSlack) return {false, fraction + 0.009, 270};
  if (fraction < 0.78 - kSlack) return {false, fraction + 0.0005, 1000};
  if (fraction < kAnimationEnd - kSlack) return {false, fraction + 0.0005, 2000};
  return {true, fraction, 0};
}

std::string ProgressLine(double fraction) {
  char line[48];
  std::snprintf(line, sizeof(line), "progress=%.1f", fraction * 100.0);
  return line;
}

}  // namespace session
