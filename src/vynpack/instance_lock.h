// The installer's claim to run alone in this logon session, and the
// single-instance check of the start.
//
// Two signs of another installer, and any program of the same user can make
// either of them, since both names are public:
// - the start lock, a session-local mutex that an installer takes first
//   thing and holds (owns) for its whole life. It closes the gap in which
//   two installers started at the same moment would both find no window.
// - the installer's utility window: its class, fixed name and marker. It is
//   believed only when its process runs at least as elevated as this one
//   (an elevated installer never yields to a program of the unelevated
//   user; an unelevated start believes any).
// So a believed window decides "another installer runs" (exit 107, that
// installer comes to the front). A lock held by someone else only means
// "wait": for a believed window (an installer just starting shows one
// within seconds) or for the lock to come free, at most a bounded time;
// after that the start goes on, since whatever holds the lock is no
// installer that got as far as its window. A squatter can thus delay a
// start, never stop it.
//
// Process entry only (the first thread), before the threads and the log.
#ifndef VYN_VYNPACK_INSTANCE_LOCK_H_
#define VYN_VYNPACK_INSTANCE_LOCK_H_

#include <windows.h>

#include <string>

#include "util/scoped_handle.h"

namespace vynpack {

// "Local\" (this session's namespace) plus a name made from the installer
// window class of the build settings, so that two products' installers do
// not exclude each other.
std::wstring InstanceMutexName(const std::wstring& window_class);

// The longest wait for a start lock that someone else holds.
inline constexpr DWORD kForeignLockWaitMs = 30000;

class InstanceLock {
 public:
  // Creates or opens the mutex of |window_class| and takes it when it is
  // free (new, released, or left by an installer that ended). The claim is
  // this thread's (the process's first thread, which lives as long as the
  // process) and lasts as long as this object.
  explicit InstanceLock(const std::wstring& window_class);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Whether this process holds the claim.
  [[nodiscard]] bool held() const { return held_; }
  // Waits at most |ms| for the lock to come free and takes it; true when
  // held. Without a mutex (another user's object of that name) it only
  // waits.
  bool WaitToTake(DWORD ms);

 private:
  util::ScopedHandle mutex_;
  bool held_ = false;
};

// What identifies a running installer's utility window, and the message
// that brings that installer to the front.
struct InstallerWindowIdentity {
  std::wstring window_class;
  const wchar_t* window_name = nullptr;
  LONG_PTR marker = 0;
  UINT show_message = 0;
};

// Another process's utility window with that class, name and marker (below
// HWND_MESSAGE, or top-level from an older installer), whose process runs at
// least as elevated as this one; null when there is none.
HWND FindRunningInstaller(const InstallerWindowIdentity& identity);

enum class InstanceDecision {
  kRun,                 // this process holds the lock and no installer runs
  kRunPastForeignLock,  // the lock stayed held by something that is no installer
  kAnotherRuns,         // an installer runs; it was asked to come to the front
};

// The check of the start (see the top of this file), waiting at most
// |wait_ms| for a lock that someone else holds. Records its decision for
// StartedPastForeignLock.
InstanceDecision CheckSingleInstance(InstanceLock& lock, const InstallerWindowIdentity& identity,
                                     DWORD wait_ms);

// Whether this process's check went on past a lock held by something that
// is not an installer (for the log, which starts later).
bool StartedPastForeignLock();

}  // namespace vynpack

#endif  // VYN_VYNPACK_INSTANCE_LOCK_H_
