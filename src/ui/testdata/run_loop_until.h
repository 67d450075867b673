// Test support: runs a UI loop until a condition holds, so window tests wait
// on what they watch (a repaint, a closed dialog) rather than a fixed sleep.
#ifndef VYN_UI_TESTDATA_RUN_LOOP_UNTIL_H_
#define VYN_UI_TESTDATA_RUN_LOOP_UNTIL_H_

#include <windows.h>

#include <functional>

#include "base/message_loop.h"
#include "base/task.h"

namespace ui {

// Runs |loop| (the calling thread's) until |done| or |timeout_ms| have
// passed; |done| is polled every 20 ms as a task of the loop.
inline void RunLoopUntil(base::MessageLoop* loop, const std::function<bool()>& done,
                         int timeout_ms) {
  const DWORD start = ::GetTickCount();
  std::function<void()> poll;
  poll = [&] {
    if (done() || ::GetTickCount() - start > static_cast<DWORD>(timeout_ms)) {
      loop->PostQuit();
      return;
    }
    loop->PostDelayedTask(base::NewClosureTask(poll), 20 * 1000);
  };
  loop->PostTask(base::NewClosureTask(poll));
  loop->Run();
}

}  // namespace ui

#endif  // VYN_UI_TESTDATA_RUN_LOOP_UNTIL_H_
