/*
 * Runs the IO thread's loop on a completion port. Each pass runs one task, takes at most one
 * packet without waiting, and runs one due delayed task. When none of these did anything and there
 * is no idle work, it blocks on the port until a packet arrives or the next delayed time comes.
 */
#include "base/message_pump_io.h"

namespace base {

MessagePumpForIO::MessagePumpForIO() : port_(::CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 0)) {}

void MessagePumpForIO::WakeUp() {
  // Only the caller that turns the flag from 0 to 1 posts a packet; if the post fails, the flag is
  // cleared so a later WakeUp can try again.
  if (have_work_.exchange(1) != 0) return;
  if (::PostQueuedCompletionStatus(port_.get(), 0, reinterpret_cast<ULONG_PTR>(this),
                                   reinterpret_cast<OVERLAPPED*>(this)))
    wakeups_posted_.fetch_add(1, std::memory_order_relaxed);
  else
    have_work_.exchange(0);
}

bool MessagePumpForIO::AttachHandle(HANDLE file, IOHandler* handler) {
  return ::CreateIoCompletionPort(file, port_.get(), reinterpret_cast<ULONG_PTR>(handler), 0) == port_.get();
}

bool MessagePumpForIO::WaitForIOCompletion(DWORD timeout_ms) {
  DWORD bytes = 0;
  ULONG_PTR key = 0;
  OVERLAPPED* overlapped = nullptr;
  DWORD error = 0;
  if (!::GetQueuedCompletionStatus(port_.get(), &bytes, &key, &overlapped, timeout_ms)) {
    // When the call fails, no OVERLAPPED means nothing was dequeued; with one, a failed I/O was
    // dequeued, and its error goes to the handler with 0 bytes.
    if (overlapped == nullptr) return false;  // time-out (or no port)
    bytes = 0;
    error = ::GetLastError();
  }
  // Bit 0 only marks a poster's own packet, so it is masked off to recover the handler address.
  auto* handler = reinterpret_cast<IOHandler*>(key & ~static_cast<ULONG_PTR>(1));
  // Only the wake-up packet has the pump as both key and context; taking it clears the flag so the
  // next WakeUp posts again.
  if (reinterpret_cast<void*>(handler) == this && reinterpret_cast<void*>(overlapped) == this) {
    have_work_.exchange(0);
    return true;
  }
  if (handler) handler->OnIoComplete(overlapped, bytes, error);
  return true;
}

void MessagePumpForIO::Run(Delegate* delegate) {
  delegate_ = delegate;
  for (;;) {
    bool more = delegate->RunNextTask();
    if (!keep_running_) break;
    // A zero time-out polls, so completions are handled between tasks even while tasks keep
    // coming.
    more |= WaitForIOCompletion(0);
    if (!keep_running_) break;
    more |= delegate->RunDueDelayedTask(&delayed_work_time_);
    if (!keep_running_) break;
    if (more) continue;
    bool idle = delegate->RunIdleTask();
    if (!keep_running_) break;
    if (idle) continue;
    int delay = CurrentDelay();
    WaitForIOCompletion(delay < 0 ? INFINITE : static_cast<DWORD>(delay));
  }
}

}  // namespace base
