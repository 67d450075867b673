// MessagePumpWin: what the UI and IO pumps share: pump observers, the next
// delayed time, the keep-running flag and the have-work flag that collapses
// wake-ups (at most one wake-up message or packet is outstanding).
#ifndef VYN_BASE_MESSAGE_PUMP_WIN_H_
#define VYN_BASE_MESSAGE_PUMP_WIN_H_

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "base/message_pump.h"
#include "base/observer_list.h"

namespace base {

class MessagePumpWin : public MessagePump {
 public:
  // Sees every window message the UI pump dispatches. Owning thread only.
  class MessagePumpObserver {
   public:
    virtual void BeforeDispatch(const MSG& message) = 0;
    virtual void AfterDispatch(const MSG& message) = 0;

   protected:
    ~MessagePumpObserver() = default;
  };

  void AddObserver(MessagePumpObserver* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(MessagePumpObserver* observer) { observers_.RemoveObserver(observer); }

  void Quit() override { keep_running_ = false; }

  // The due time the next wait uses; 0 when none (owning thread; tests).
  TimeTicks delayed_work_time() const { return delayed_work_time_; }

  // Wake-up messages or packets actually posted so far (diagnostics).
  uint64_t WakeUpsPosted() const { return wakeups_posted_.load(std::memory_order_relaxed); }

 protected:
  // -1 when no delayed time is set, else the milliseconds until it (rounded
  // up, never below 0).
  int CurrentDelay() const;

  ObserverListBase<MessagePumpObserver> observers_;
  TimeTicks delayed_work_time_ = 0;
  bool keep_running_ = true;
  std::atomic<int32_t> have_work_{0};
  std::atomic<uint64_t> wakeups_posted_{0};
};

}  // namespace base

#endif  // VYN_BASE_MESSAGE_PUMP_WIN_H_
