// MessagePumpDefault: waits on an auto-reset event (worker threads such as
// the file and log threads).
#ifndef VYN_BASE_MESSAGE_PUMP_DEFAULT_H_
#define VYN_BASE_MESSAGE_PUMP_DEFAULT_H_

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
};

}  // namespace base

#endif  // VYN_BASE_MESSAGE_PUMP_DEFAULT_H_
