/*
 * Converts the next delayed time into a wait time-out in whole milliseconds.
 */
#include "base/message_pump_win.h"

#include <climits>
#include <cmath>

namespace base {

int MessagePumpWin::CurrentDelay() const {
  if (delayed_work_time_ == 0) return -1;
  // Example: 2.3 ms left gives 3; a time already past gives 0.
  double ms = std::ceil(ToMillisecondsF(delayed_work_time_ - NowTicks()));
  if (ms < 0) return 0;
  if (ms > INT_MAX) return INT_MAX;
  return static_cast<int>(ms);
}

}  // namespace base
