// base::Lock: a small exclusive lock over a slim reader/writer lock, kept out
// of line so that headers of the runtime need not include <windows.h>.
// Not re-entrant. Any thread.
#ifndef VYN_BASE_LOCK_H_
#define VYN_BASE_LOCK_H_

namespace base {

class Lock {
 public:
  Lock() = default;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  void Acquire();
  void Release();

 private:
  void* srw_ = nullptr;  // an SRWLOCK is one pointer; zero is its initial state
};

class AutoLock {
 public:
  explicit AutoLock(Lock& lock) : lock_(lock) { lock_.Acquire(); }
  ~AutoLock() { lock_.Release(); }
  AutoLock(const AutoLock&) = delete;
  AutoLock& operator=(const AutoLock&) = delete;

 private:
  Lock& lock_;
};

}  // namespace base

#endif  // VYN_BASE_LOCK_H_
