// The progress bar's arithmetic, free of any window: the animation that
// drives the bar while the payload is unpacked, and the lines a silent
// installation prints for each value.
//
// Pure: no system calls; any thread.
#ifndef VYN_SESSION_PROGRESS_STEPS_H_
#define VYN_SESSION_PROGRESS_STEPS_H_

#include <string>

namespace session {

// Where the animation starts when the download screen appears.
inline constexpr double kAnimationStart = 0.03;
// Where it stops and waits for the engine installer's own progress.
inline constexpr double kAnimationEnd = 0.80;

struct ProgressStep {
  bool stop = false;    // the animation ends at this value
  double next = 0.0;    // the value of the next step
  int delay_ms = 0;     // when it comes
};

// One step of the animation from |fraction|: below 0.73, 0.009 more after
// 270 ms; below 0.78, 0.0005 after 1 s; below 0.80, 0.0005 after 2 s; from
// 0.80 on it stops.
ProgressStep NextProgressStep(double fraction);

// Whether SetProgress takes |fraction| (a value above 1.0 is ignored).
constexpr bool IsShownFraction(double fraction) { return fraction <= 1.0; }

// "progress=" + fraction x 100 with one decimal ("progress=3.0"), without a
// line end: the silent installation's standard output line and the body of
// its install-info line.
std::string ProgressLine(double fraction);

}  // namespace session

#endif  // VYN_SESSION_PROGRESS_STEPS_H_
