#include "base/thread_registry.h"

#include <windows.h>

#include "base/message_loop.h"

namespace base {
namespace {

MessageLoop* g_loops[THREAD_COUNT] = {};
// Shared by posters, exclusive for changes: a post through the registry
// finishes (wake-up included) before the loop it found can be destroyed.
SRWLOCK g_registry_lock = SRWLOCK_INIT;

bool ValidId(int id) { return id >= 0 && id < THREAD_COUNT; }

}  // namespace

MessageLoop* GetThreadLoop(int id) {
  if (!ValidId(id)) return nullptr;
  ::AcquireSRWLockShared(&g_registry_lock);
  MessageLoop* loop = g_loops[id];
  ::ReleaseSRWLockShared(&g_registry_lock);
  return loop;
}

void SetThreadLoop(int id, MessageLoop* loop) {
  if (!ValidId(id)) return;
  ::AcquireSRWLockExclusive(&g_registry_lock);
  g_loops[id] = loop;
  ::ReleaseSRWLockExclusive(&g_registry_lock);
}

bool PostDelayedTaskToThread(int id, Task* task, TimeDelta delay) {
  if (task == nullptr) return false;
  MessageLoop* loop = nullptr;
  if (ValidId(id)) {
    ::AcquireSRWLockShared(&g_registry_lock);
    loop = g_loops[id];
    if (loop) loop->PostDelayedTask(task, delay);
    ::ReleaseSRWLockShared(&g_registry_lock);
  }
  // Only a task nobody took is released here. A queued one belongs to its
  // loop alone: holding it past the post would make this thread's release the
  // last one whenever the loop ran and dropped it first, and its counted
  // target would be destroyed here instead of on the loop's thread.
  // Released outside the lock: a target's destructor may post again.
  if (loop == nullptr) scoped_refptr<Task> drop(task);
  return loop != nullptr;
}

bool PostTaskToThread(int id, Task* task) { return PostDelayedTaskToThread(id, task, 0); }

namespace internal {

void ForgetThreadLoop(MessageLoop* loop) {
  ::AcquireSRWLockExclusive(&g_registry_lock);
  for (MessageLoop*& entry : g_loops)
    if (entry == loop) entry = nullptr;
  ::ReleaseSRWLockExclusive(&g_registry_lock);
}

}  // namespace internal
}  // namespace base
