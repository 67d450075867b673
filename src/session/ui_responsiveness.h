// Two figures of the installer's responsiveness, for the benchmarks:
//
// - the UI thread's longest gap: a heartbeat task on the UI loop reposts
//   itself every 10 ms; the longest time between two of its runs is how
//   long the UI thread at worst did not get to its queue (messages and
//   tasks), plus the heartbeat's own period. Logged as
//   "UI longest gap: %.1f ms (heartbeats %d)" when the session ends.
// - start to first paint: milliseconds from the process's creation to the
//   first picture pushed to the shown window (the opening animation's first
//   frame). Logged once as "Start to first paint: %.1f ms".
//
// UI thread only.
#ifndef VYN_SESSION_UI_RESPONSIVENESS_H_
#define VYN_SESSION_UI_RESPONSIVENESS_H_

#include <cstdint>

namespace session {

class UiResponsiveness {
 public:
  static constexpr int kHeartbeatMs = 10;

  // Starts the heartbeat on the UI loop (once).
  void Start();
  // Forgets the gaps so far: the figure covers what follows (the
  // installation), not the time the user spent on the main screen.
  void Restart();
  // Stops it and logs the longest gap (once).
  void StopAndLog();
  double longest_gap_ms() const { return longest_gap_ms_; }

  // Logs the first paint (the first call only).
  void FirstPaint();

 private:
  void Beat();

  bool running_ = false;
  bool logged_ = false;
  bool painted_ = false;
  int64_t last_beat_us_ = 0;
  double longest_gap_ms_ = 0;
  int beats_ = 0;
};

// The process's one instance (its heartbeat tasks may outlive any window).
UiResponsiveness& TheUiResponsiveness();

// Milliseconds since the process was created (GetProcessTimes).
double MillisecondsSinceProcessStart();

}  // namespace session

#endif  // VYN_SESSION_UI_RESPONSIVENESS_H_
