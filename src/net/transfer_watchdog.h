// TransferWatchdog: ends a blocking WinINet transfer from outside.
//
// WinINet's time-outs are per call and not honoured by every implementation:
// against a server that accepts the connection and never answers, Wine's
// WinINet waits in InternetOpenUrlA without end. At the deadline (or at once
// when the process shuts down) the watchdog closes the session handle from
// another thread, which on Windows makes every blocking call made on it
// return with an error; Wine's WinINet goes on waiting, so the deadline
// also calls the owner's deadline function, which gives up on the transfer
// without waiting for its thread.
//
// One transfer at a time: the pool thread arms the watchdog with the
// transfer's session handle, extends the deadline whenever bytes arrive and
// disarms it at the end; any thread may abort. A session handle is closed
// exactly once, by whichever of Disarm and Abort comes first.
#ifndef VYN_NET_TRANSFER_WATCHDOG_H_
#define VYN_NET_TRANSFER_WATCHDOG_H_

#include <windows.h>
#include <wininet.h>

#include <mutex>

namespace net {

class TransferWatchdog {
 public:
  TransferWatchdog() = default;
  TransferWatchdog(const TransferWatchdog&) = delete;
  TransferWatchdog& operator=(const TransferWatchdog&) = delete;
  ~TransferWatchdog();

  // Pool thread, before the first blocking call: watches |session| (which
  // the watchdog now owns) and closes it |deadline_ms| from now. When Abort
  // came first (shutdown before the transfer began), |session| is closed at
  // once and every call on it fails.
  // |on_deadline|(|context|), when given, runs on a pool thread at the
  // deadline, after the session was closed.
  using DeadlineFunction = void (*)(void* context);
  void Arm(HINTERNET session, DWORD deadline_ms, DeadlineFunction on_deadline = nullptr,
           void* context = nullptr);
  // Pool thread: bytes arrived; the deadline becomes |deadline_ms| from now.
  void Extend(DWORD deadline_ms);
  // Pool thread, after the transfer's last call (child handles closed):
  // stops the timer and closes the session unless Abort did. Returns whether
  // the transfer was ended from outside. Makes the watchdog ready for the
  // next transfer.
  bool Disarm();
  // Any thread: closes the session now (a transfer not yet armed will find
  // it closed).
  void Abort();

 private:
  static void CALLBACK OnDeadline(void* self, BOOLEAN);
  void StopTimer();

  std::mutex lock_;
  HINTERNET session_ = nullptr;  // guarded by lock_
  bool aborted_ = false;         // guarded by lock_
  HANDLE timer_ = nullptr;       // pool thread only
  DeadlineFunction on_deadline_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace net

#endif  // VYN_NET_TRANSFER_WATCHDOG_H_
