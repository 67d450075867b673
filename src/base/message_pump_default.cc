#include "base/message_pump_default.h"

#include <cmath>

namespace base {

MessagePumpDefault::MessagePumpDefault() : event_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

void MessagePumpDefault::Run(Delegate* delegate) {
  for (;;) {
    bool more = delegate->RunNextTask();
    if (!keep_running_) break;
    more |= delegate->RunDueDelayedTask(&delayed_work_time_);
    if (!keep_running_) break;
    if (more) continue;
    bool idle = delegate->RunIdleTask();
    if (!keep_running_) break;
    if (idle) continue;
    // A post since the flag was last cleared may have skipped the event.
    if (have_work_.exchange(0) != 0) continue;
    if (delayed_work_time_ == 0) {
      ::WaitForSingleObject(event_.get(), INFINITE);
    } else {
      TimeDelta delay = delayed_work_time_ - NowTicks();
      if (delay > 0)
        ::WaitForSingleObject(event_.get(), static_cast<DWORD>(std::ceil(ToMillisecondsF(delay))));
      else
        delayed_work_time_ = 0;  // due now: the next pass runs it
    }
  }
  keep_running_ = true;
}

void MessagePumpDefault::WakeUp() {
  if (have_work_.exchange(1) == 0) ::SetEvent(event_.get());
}

}  // namespace base
