// MessagePumpDefault: waits on an auto-reset event (worker threads such as
// the file and log threads).
//
// Signalling an event is a kernel call per post. A have-work flag, cleared
// only just before the pump would sleep, lets posts to a busy pump skip it:
// the pump looks for work once more after clearing the flag, so no post is
// missed.
#ifndef VYN_BASE_MESSAGE_PUMP_DEFAULT_H_
#define VYN_BASE_MESSAGE_PUMP_DEFAULT_H_

#include <atomic>
#include <cstdint>

#include "base/message_pump.h"
#include "util/scoped_handle.h"

namespace base {

class MessagePumpDefault : public MessagePump {
 public:
  MessagePumpDefault();

  void Run(Delegate* delegate) override;
  void Quit() override { keep_running_ = false; }
  void WakeUp() override;
  void WakeUpAt(TimeTicks time) override { delayed_work_time_ = time; }

 private:
  bool keep_running_ = true;
  util::ScopedHandle event_;
  TimeTicks delayed_work_time_ = 0;
  std::atomic<int32_t> have_work_{0};
};

}  // namespace base

#endif  // VYN_BASE_MESSAGE_PUMP_DEFAULT_H_
