/*
 * Pairs one transfer's session handle with a one-shot timer-queue timer; the mutex makes Disarm
 * and Abort agree on which closes the session.
 */
#include "net/transfer_watchdog.h"

namespace net {

TransferWatchdog::~TransferWatchdog() {
  StopTimer();
  if (session_) ::InternetCloseHandle(session_);
}

void TransferWatchdog::Arm(HINTERNET session, DWORD deadline_ms, DeadlineFunction on_deadline,
                           void* context) {
  on_deadline_ = on_deadline;
  context_ = context;
  {
    std::lock_guard<std::mutex> hold(lock_);
    session_ = session;
    // Abort ran before any session existed, so this one is closed at once and the transfer's calls
    // fail; no timer starts.
    if (aborted_) {
      ::InternetCloseHandle(session_);
      session_ = nullptr;
      return;
    }
  }
  // WT_EXECUTEONLYONCE fires OnDeadline once; if creation fails, timer_ stays null and Extend and
  // StopTimer do nothing.
  if (!::CreateTimerQueueTimer(&timer_, nullptr, &TransferWatchdog::OnDeadline, this, deadline_ms,
                               0, WT_EXECUTEONLYONCE))
    timer_ = nullptr;
}

void TransferWatchdog::Extend(DWORD deadline_ms) {
  if (timer_) (void)::ChangeTimerQueueTimer(nullptr, timer_, deadline_ms, 0);
}

bool TransferWatchdog::Disarm() {
  StopTimer();  // waits for a deadline callback that is running
  std::lock_guard<std::mutex> hold(lock_);
  const bool aborted = aborted_;
  if (session_) ::InternetCloseHandle(session_);
  session_ = nullptr;
  // Cleared so the next Arm is not taken as aborted.
  aborted_ = false;
  return aborted;
}

void TransferWatchdog::Abort() {
  std::lock_guard<std::mutex> hold(lock_);
  aborted_ = true;
  if (session_) ::InternetCloseHandle(session_);
  session_ = nullptr;
}

void CALLBACK TransferWatchdog::OnDeadline(void* self, BOOLEAN) {
  auto* watchdog = static_cast<TransferWatchdog*>(self);
  watchdog->Abort();
  if (watchdog->on_deadline_) watchdog->on_deadline_(watchdog->context_);
}

void TransferWatchdog::StopTimer() {
  if (!timer_) return;
  (void)::DeleteTimerQueueTimer(nullptr, timer_, INVALID_HANDLE_VALUE);
  timer_ = nullptr;
}

}  // namespace net
