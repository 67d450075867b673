// LazyThread: static storage for one Thread, constructed in place on first
// use and destroyed (which stops it) by the AtExitRegistry's callbacks.
//
// Declare instances with static storage duration. Not thread-safe: only the
// main thread touches these holders. Without an AtExitRegistry in existence
// the thread is never destroyed by the holder.
#ifndef VYN_BASE_LAZY_THREAD_H_
#define VYN_BASE_LAZY_THREAD_H_

#include <new>

#include "base/thread.h"

namespace base {

class LazyThread {
 public:
  constexpr LazyThread() = default;
  LazyThread(const LazyThread&) = delete;
  LazyThread& operator=(const LazyThread&) = delete;

  // The thread, created (not started) on first call.
  Thread* Pointer();
  // The thread if it was created, else null.
  Thread* GetIfCreated() const { return instance_; }

 private:
  static void Destroy(void* holder);

  alignas(Thread) unsigned char storage_[sizeof(Thread)] = {};
  Thread* instance_ = nullptr;
};

}  // namespace base

#endif  // VYN_BASE_LAZY_THREAD_H_
