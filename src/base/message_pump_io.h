// MessagePumpForIO: waits on an I/O completion port (the IO thread).
//
// Handles attached with AttachHandle complete into the port with their
// handler's address as completion key; the pump calls the handler's
// OnIoComplete on its own thread. Wake-ups are a packet whose key and
// overlapped pointer are the pump itself (at most one outstanding).
//
// Code that posts its own packets (PostQueuedCompletionStatus on IoPort())
// uses a handler address as key; setting bit 0 of the key marks the context
// as not being an OVERLAPPED of a real I/O (the handler gets it unchanged).
//
// Threading: Run, AttachHandle on the owning thread; WakeUp from any thread.
#ifndef VYN_BASE_MESSAGE_PUMP_IO_H_
#define VYN_BASE_MESSAGE_PUMP_IO_H_

#include "base/message_pump_win.h"
#include "util/scoped_handle.h"

namespace base {

class MessagePumpForIO : public MessagePumpWin {
 public:
  class IOHandler {
   public:
    virtual ~IOHandler() = default;
    // |context| is the OVERLAPPED of the finished operation (or the poster's
    // pointer); |error| is 0 on success, else the Win32 error.
    virtual void OnIoComplete(OVERLAPPED* context, DWORD bytes_transferred, DWORD error) = 0;
  };

  MessagePumpForIO();

  void Run(Delegate* delegate) override;
  void WakeUp() override;
  void WakeUpAt(TimeTicks time) override { delayed_work_time_ = time; }
  void* IoPort() const override { return port_.get(); }

  // Associates |file| (opened for overlapped I/O) with the port; false when
  // the system refuses it.
  [[nodiscard]] bool AttachHandle(HANDLE file, IOHandler* handler);

 private:
  // Waits up to |timeout_ms| (INFINITE allowed) for one packet and handles
  // it; true when a packet (wake-up or completion) was taken.
  bool WaitForIOCompletion(DWORD timeout_ms);

  util::ScopedHandle port_;
  Delegate* delegate_ = nullptr;
};

}  // namespace base

#endif  // VYN_BASE_MESSAGE_PUMP_IO_H_
