#include "base/thread.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <thread>

#include "base/at_exit.h"
#include "base/lazy_thread.h"
#include "base/message_pump_default.h"
#include "base/thread_registry.h"
#include "util/scoped_handle.h"

namespace base {
namespace {

class Target : public RefCountedThreadSafe<Target> {
 public:
  explicit Target(bool* destroyed) : destroyed_(destroyed) {}
  ~Target() { *destroyed_ = true; }
  void Touch() { ++touched; }
  int touched = 0;

 private:
  bool* destroyed_;
};

TEST(ThreadTest, StartRunsALoopAndStopIsIdempotent) {
  Thread never("never");
  never.Stop();  // never started: returns at once
  EXPECT_FALSE(never.IsRunning());

  Thread thread;
  EXPECT_TRUE(thread.SetName("worker"));
  EXPECT_FALSE(thread.SetName("other"));
  ASSERT_TRUE(thread.Start());
  EXPECT_TRUE(thread.IsRunning());
  ASSERT_NE(thread.message_loop(), nullptr);
  EXPECT_EQ(thread.message_loop()->thread_name(), "worker");
  DWORD ran_on = 0;
  thread.message_loop()->PostTask(NewClosureTask([&] { ran_on = ::GetCurrentThreadId(); }));
  thread.Stop();
  EXPECT_EQ(ran_on, thread.thread_id());
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(thread.message_loop(), nullptr);
  thread.Stop();  // second stop: nothing to join
}

TEST(ThreadRegistryTest, PostingToAMissingOrStoppedLoopDropsAndReleases) {
  bool destroyed = false;
  auto* target = new Target(&destroyed);
  scoped_refptr<Target> owner(target);

  SetThreadLoop(THREAD_FILE, nullptr);
  EXPECT_FALSE(PostTaskToThread(THREAD_FILE, NewCountedTask(target, &Target::Touch)));
  EXPECT_FALSE(PostTaskToThread(42, NewCountedTask(target, &Target::Touch)));

  Thread file("file_thread");
  ASSERT_TRUE(file.Start());
  SetThreadLoop(THREAD_FILE, file.message_loop());
  EXPECT_TRUE(PostTaskToThread(THREAD_FILE, NewCountedTask(target, &Target::Touch)));
  file.Stop();
  EXPECT_EQ(GetThreadLoop(THREAD_FILE), nullptr);  // the loop left the registry when it died
  EXPECT_FALSE(PostDelayedTaskToThread(THREAD_FILE, NewCountedTask(target, &Target::Touch), 1000));

  EXPECT_EQ(target->touched, 1);
  owner = nullptr;
  EXPECT_TRUE(destroyed);  // no dropped task kept it
}

// Notes the thread that destroys it, then signals |gone|.
class ThreadNotingTarget : public RefCountedThreadSafe<ThreadNotingTarget> {
 public:
  ThreadNotingTarget(DWORD* destroyed_on, HANDLE gone) : destroyed_on_(destroyed_on), gone_(gone) {}
  virtual ~ThreadNotingTarget() {
    *destroyed_on_ = ::GetCurrentThreadId();
    ::SetEvent(gone_);
  }
  void Touch() {}

 private:
  DWORD* destroyed_on_;
  HANDLE gone_;
};

// A default pump that, once armed, holds the next poster inside WakeUp (that
// is, inside the post) until |release| is signalled: the loop runs and drops
// the task while the post has not returned yet.
class PosterHoldingPump : public MessagePumpDefault {
 public:
  explicit PosterHoldingPump(HANDLE release) : release_(release) {}
  void Arm() { armed_ = true; }
  void WakeUp() override {
    MessagePumpDefault::WakeUp();
    if (armed_.exchange(false)) ::WaitForSingleObject(release_, 10000);
  }

 private:
  HANDLE release_;
  std::atomic<bool> armed_{false};
};

TEST(ThreadRegistryTest, CountedTargetOfARunTaskIsReleasedOnTheLoopThread) {
  util::ScopedHandle target_gone(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  util::ScopedHandle ready(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  PosterHoldingPump* pump = nullptr;
  MessageLoop* loop = nullptr;
  DWORD loop_thread = 0;
  std::thread worker([&] {
    auto owned = std::make_unique<PosterHoldingPump>(target_gone.get());
    pump = owned.get();
    MessageLoop worker_loop(LOOP_DEFAULT, std::move(owned));
    loop = &worker_loop;
    loop_thread = ::GetCurrentThreadId();
    ::SetEvent(ready.get());
    worker_loop.Run();
  });
  ASSERT_EQ(::WaitForSingleObject(ready.get(), 10000), WAIT_OBJECT_0);
  SetThreadLoop(THREAD_FILE, loop);

  DWORD destroyed_on = 0;
  // The task holds the only reference; the poster stays inside the post
  // until the target is gone (or ten seconds passed).
  auto* target = new ThreadNotingTarget(&destroyed_on, target_gone.get());
  pump->Arm();
  EXPECT_TRUE(PostTaskToThread(THREAD_FILE, NewCountedTask(target, &ThreadNotingTarget::Touch)));
  EXPECT_EQ(destroyed_on, loop_thread);
  EXPECT_NE(destroyed_on, ::GetCurrentThreadId());

  loop->PostQuit();
  worker.join();
  EXPECT_EQ(GetThreadLoop(THREAD_FILE), nullptr);
}

LazyThread g_lazy;

TEST(LazyThreadTest, CreatedOnFirstUseAndDestroyedAtExit) {
  {
    AtExitRegistry at_exit;
    EXPECT_EQ(g_lazy.GetIfCreated(), nullptr);
    Thread* thread = g_lazy.Pointer();
    EXPECT_EQ(g_lazy.Pointer(), thread);
    EXPECT_TRUE(thread->SetName("lazy"));
    ASSERT_TRUE(thread->Start());
    EXPECT_TRUE(thread->IsRunning());
  }
  EXPECT_EQ(g_lazy.GetIfCreated(), nullptr);
}

}  // namespace
}  // namespace base
