// AtExitRegistry: the process's exit-callback list.
//
// One instance lives on the stack of the program's entry function; its
// destruction runs every registered callback, newest first. Registering with
// no instance in existence drops the callback silently. Instances nest (a
// test may make its own); the newest one receives registrations.
//
// Threading: any thread may Register; the lock is re-entrant and held while
// callbacks run, so a callback may register another (it runs next).
#ifndef VYN_BASE_AT_EXIT_H_
#define VYN_BASE_AT_EXIT_H_

#include <deque>
#include <mutex>

#include "base/ref_counted.h"
#include "base/task.h"

namespace base {

class AtExitRegistry {
 public:
  using Callback = void (*)(void*);

  AtExitRegistry();
  ~AtExitRegistry();
  AtExitRegistry(const AtExitRegistry&) = delete;
  AtExitRegistry& operator=(const AtExitRegistry&) = delete;

  static void Register(Callback callback, void* param);
  // Runs and drops the callbacks of the current instance, newest first.
  static void RunAll();

 private:
  void RunAllCallbacks();

  std::recursive_mutex lock_;
  std::deque<scoped_refptr<Task>> tasks_;
  AtExitRegistry* previous_;
};

}  // namespace base

#endif  // VYN_BASE_AT_EXIT_H_
