// MessagePump: how a MessageLoop waits for work on its thread.
//
// The pump's Run calls back into its Delegate (the loop) to run one immediate
// task, one due delayed task or idle work, and waits in between. Run, Quit and
// WakeUpAt are called on the owning thread only; WakeUp may be called from any
// thread, after a task has been queued.
#ifndef VYN_BASE_MESSAGE_PUMP_H_
#define VYN_BASE_MESSAGE_PUMP_H_

#include "base/time_ticks.h"

namespace base {

class MessagePump {
 public:
  class Delegate {
   public:
    // Runs one immediate task; true when it did.
    virtual bool RunNextTask() = 0;
    // Runs one due delayed task; true when it did. |next_due_time| receives
    // the run time of the next pending delayed task, 0 when none.
    virtual bool RunDueDelayedTask(TimeTicks* next_due_time) = 0;
    virtual bool RunIdleTask() = 0;

   protected:
    ~Delegate() = default;
  };

  virtual void Run(Delegate* delegate) = 0;
  // Makes Run return at its next check.
  virtual void Quit() = 0;
  // Any thread: work was queued.
  virtual void WakeUp() = 0;
  // Owning thread: the earliest delayed task is due at |time|.
  virtual void WakeUpAt(TimeTicks time) = 0;
  virtual ~MessagePump() = default;
  // The completion port of an IO pump; null for the others.
  virtual void* IoPort() const { return nullptr; }
};

}  // namespace base

#endif  // VYN_BASE_MESSAGE_PUMP_H_
