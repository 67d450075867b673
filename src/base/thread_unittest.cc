#include "base/thread.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "base/at_exit.h"
#include "base/lazy_thread.h"
#include "base/thread_registry.h"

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
