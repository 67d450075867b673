// The three well-known loops, by fixed id, so that any code can post to the
// UI, IO or file thread.
//
// SetThreadLoop is called at start-up on the main thread. A loop removes
// itself from the registry when it is destroyed, so an entry is either a
// live loop or null. PostTaskToThread and PostDelayedTaskToThread are the safe
// way to post from code that may run while threads stop: with no live loop
// under the id the task is dropped at once (its bound arguments and counted
// targets released on the calling thread) and false is returned. A queued
// task is owned by the loop alone from then on: it is run and released on the
// loop's thread, never on the poster's.
// GetThreadLoop hands out the raw pointer; use it only where the loop is
// known to outlive the call (its own thread, or before shutdown begins).
#ifndef VYN_BASE_THREAD_REGISTRY_H_
#define VYN_BASE_THREAD_REGISTRY_H_

#include "base/task.h"
#include "base/time_ticks.h"

namespace base {

class MessageLoop;

enum ThreadId {
  THREAD_UI = 0,
  THREAD_IO = 1,
  THREAD_FILE = 2,
  THREAD_COUNT = 3,
};

MessageLoop* GetThreadLoop(int id);
void SetThreadLoop(int id, MessageLoop* loop);

// Any thread. True when the task was queued on a live loop. The result is
// informational; dropping is the designed outcome during shutdown.
bool PostTaskToThread(int id, Task* task);
bool PostDelayedTaskToThread(int id, Task* task, TimeDelta delay);

namespace internal {
// Called by ~MessageLoop: clears every entry naming |loop| and waits for
// posts in flight through the registry.
void ForgetThreadLoop(MessageLoop* loop);
}  // namespace internal

}  // namespace base

#endif  // VYN_BASE_THREAD_REGISTRY_H_
