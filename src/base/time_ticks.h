// NowTicks: a monotonic clock in microseconds for delays and due times.
//
// The multimedia timer's 32-bit millisecond count wraps every ~49.7 days;
// NowTicks extends it with a rollover count (a reading below the previous one
// adds 2^32) under one process-wide lock, then scales to microseconds. 0 is
// never a valid reading in practice and means "no time" to callers.
#ifndef VYN_BASE_TIME_TICKS_H_
#define VYN_BASE_TIME_TICKS_H_

#include <cstdint>

namespace base {

using TimeTicks = int64_t;  // microseconds
using TimeDelta = int64_t;  // microseconds, signed

TimeTicks NowTicks();

// The wrap extension itself, separated so that a wrap can be shown without
// waiting 49 days. Not thread-safe; NowTicks guards its own instance.
class TickRollover {
 public:
  // Microseconds for a raw millisecond reading.
  TimeTicks Extend(uint32_t now_ms);

 private:
  uint32_t last_ms_ = 0;
  int64_t rollover_ms_ = 0;
};

inline int64_t ToMilliseconds(TimeDelta us) { return us / 1000; }
inline int64_t ToMillisecondsRoundedUp(TimeDelta us) { return (us + 999) / 1000; }
inline double ToMillisecondsF(TimeDelta us) { return static_cast<double>(us) / 1000.0; }
inline int64_t ToSeconds(TimeDelta us) { return us / 1000000; }
inline int64_t ToMinutes(TimeDelta us) { return us / 60000000; }

}  // namespace base

#endif  // VYN_BASE_TIME_TICKS_H_
