// Test support: runs a UI loop until a condition holds, so window tests wait
// on what they watch (a repaint, a closed dialog) rather than a fixed sleep.
#ifndef VYN_UI_TESTDATA_RUN_LOOP_UNTIL_H_
#define VYN_UI_TESTDATA_RUN_LOOP_UNTIL_H_

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>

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

// Whether a window has pushed its first picture, as seen on its UI thread.
struct FirstPaintWatch {
  std::atomic<bool> painted{false};
  std::atomic<bool> stop{false};  // set when the window goes: look no more
};

// Looks every 5 ms, as a task of |loop| (a modal loop runs them too), whether
// |window| (a CTransWindow or any with layered_paint_count() and
// layered_painting()) has painted, and then sets |watch|->painted. Another
// thread waits on that before it clicks. Set |watch|->stop before |window|
// goes.
template <typename Window>
void WatchFirstPaint(base::MessageLoop* loop, const Window* window,
                     std::shared_ptr<FirstPaintWatch> watch) {
  if (watch->stop) return;
  if (window->layered_paint_count() > 0 || !window->layered_painting()) {
    watch->painted = true;
    return;
  }
  loop->PostDelayedTask(
      base::NewClosureTask([loop, window, watch] { WatchFirstPaint(loop, window, watch); }),
      5 * 1000);
}

}  // namespace ui

#endif  // VYN_UI_TESTDATA_RUN_LOOP_UNTIL_H_
