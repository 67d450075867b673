// base::Lock: an exclusive lock over a critical section (spins briefly before
// sleeping, and is cheaper than the alternatives under load), kept opaque so
// that the runtime's headers need not include <windows.h>.
// Not to be taken recursively. Any thread.
#ifndef VYN_BASE_LOCK_H_
#define VYN_BASE_LOCK_H_

#include <cstddef>

namespace base {

class Lock {
 public:
  Lock();
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  void Acquire();
  void Release();

 private:
  // Room for a CRITICAL_SECTION (checked where <windows.h> is included).
  static constexpr size_t kStorageSize = sizeof(void*) == 8 ? 40 : 24;
  alignas(void*) unsigned char storage_[kStorageSize];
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
