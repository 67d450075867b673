/*
 * Keeps a stack of registries through one atomic top pointer. Each new registry becomes the top
 * and remembers the one below; its destruction runs its tasks and restores that one.
 */
#include "base/at_exit.h"

#include <atomic>

namespace base {
namespace {

std::atomic<AtExitRegistry*> g_top{nullptr};

}  // namespace

AtExitRegistry::AtExitRegistry() : previous_(g_top.exchange(this)) {}

AtExitRegistry::~AtExitRegistry() {
  RunAllCallbacks();
  g_top.store(previous_);
}

void AtExitRegistry::Register(Callback callback, void* param) {
  AtExitRegistry* top = g_top.load();
  if (top == nullptr || callback == nullptr) return;
  std::lock_guard<std::recursive_mutex> hold(top->lock_);
  top->tasks_.emplace_back(NewFunctionTask(callback, param));
}

void AtExitRegistry::RunAll() {
  if (AtExitRegistry* top = g_top.load()) top->RunAllCallbacks();
}

void AtExitRegistry::RunAllCallbacks() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  while (!tasks_.empty()) {
    // The task leaves the deque before it runs, so a callback that registers another sees that one
    // run next in this loop.
    scoped_refptr<Task> task = std::move(tasks_.back());
    tasks_.pop_back();
    task->Run();
  }
}

}  // namespace base
