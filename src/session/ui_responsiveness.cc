/*
 * Measures two UI timings and logs them. A heartbeat task reposts itself on the UI thread while
 * `running_` is set, and each run widens the longest gap seen. First paint is timed from the
 * process's creation time. `logged_` stops a heartbeat from starting again once its figure has
 * been logged.
 */
#include "session/ui_responsiveness.h"

#include <windows.h>

#include <algorithm>

#include "base/log_assist.h"
#include "base/task.h"
#include "base/thread_registry.h"

namespace session {
namespace {

int64_t NowMicroseconds() {
  static const int64_t frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return static_cast<int64_t>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  // Multiplying before dividing keeps sub-second precision: at frequency 10,000,000, a counter of
  // 25,000,000 gives 2,500,000 µs.
  return static_cast<int64_t>(now.QuadPart) * 1000000 / frequency;
}

}  // namespace

UiResponsiveness& TheUiResponsiveness() {
  static UiResponsiveness instance;
  return instance;
}

void UiResponsiveness::Start() {
  if (running_ || logged_) return;
  running_ = true;
  last_beat_us_ = NowMicroseconds();
  base::PostDelayedTaskToThread(base::THREAD_UI, base::NewUnretainedTask(this, &UiResponsiveness::Beat),
                                kHeartbeatMs * 1000);
}

void UiResponsiveness::Restart() {
  // Called before any Start, it simply starts.
  if (!running_) return Start();
  longest_gap_ms_ = 0;
  beats_ = 0;
  last_beat_us_ = NowMicroseconds();
}

void UiResponsiveness::Beat() {
  // A beat already queued when StopAndLog runs returns here without reposting, which ends the
  // chain.
  if (!running_) return;
  const int64_t now = NowMicroseconds();
  // Beats 23,400 µs apart give 23.4 ms.
  longest_gap_ms_ = std::max(longest_gap_ms_, static_cast<double>(now - last_beat_us_) / 1000.0);
  last_beat_us_ = now;
  ++beats_;
  base::PostDelayedTaskToThread(base::THREAD_UI, base::NewUnretainedTask(this, &UiResponsiveness::Beat),
                                kHeartbeatMs * 1000);
}

void UiResponsiveness::StopAndLog() {
  if (!running_) return;
  running_ = false;
  logged_ = true;
  SIMLOG("UI longest gap: %.1f ms (heartbeats %d)", longest_gap_ms_, beats_);
}

void UiResponsiveness::FirstPaint() {
  if (painted_) return;
  painted_ = true;
  SIMLOG("Start to first paint: %.1f ms", MillisecondsSinceProcessStart());
}

double MillisecondsSinceProcessStart() {
  FILETIME created, exited, kernel, user, now;
  if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  ::GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER a, b;
  a.LowPart = created.dwLowDateTime;
  a.HighPart = created.dwHighDateTime;
  b.LowPart = now.dwLowDateTime;
  b.HighPart = now.dwHighDateTime;
  // FILETIME counts 100 ns units, so 1,250,000 units give 125.0 ms; a clock behind creation gives
  // 0.
  return b.QuadPart > a.QuadPart ? static_cast<double>(b.QuadPart - a.QuadPart) / 10000.0 : 0.0;
}

}  // namespace session
