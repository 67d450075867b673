/*
 * Extends 32-bit millisecond readings across wraps and scales them to microseconds.
 */
#include "base/time_ticks.h"

#include <windows.h>
#include <mmsystem.h>

#include "base/lock.h"

namespace base {

TimeTicks TickRollover::Extend(uint32_t now_ms) {
  // Any reading below the last counts as one wrap: 0xFFFFFFF0 then 5 adds 2^32 ms.
  if (now_ms < last_ms_) rollover_ms_ += int64_t{1} << 32;
  last_ms_ = now_ms;
  return (rollover_ms_ + now_ms) * 1000;
}

TimeTicks NowTicks() {
  static Lock lock;
  static TickRollover rollover;
  AutoLock hold(lock);
  return rollover.Extend(::timeGetTime());
}

}  // namespace base
