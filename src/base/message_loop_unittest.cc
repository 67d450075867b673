#include "base/message_loop.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/message_pump_default.h"
#include "base/message_pump_io.h"
#include "base/message_pump_ui.h"
#include "base/thread.h"
#include "util/scoped_handle.h"

namespace base {
namespace {

// Records events from any thread.
class Recorder {
 public:
  void Add(const std::string& event) {
    std::lock_guard<std::mutex> hold(lock_);
    events_.push_back(event);
  }
  std::vector<std::string> events() {
    std::lock_guard<std::mutex> hold(lock_);
    return events_;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> events_;
};

class Event {
 public:
  Event() : handle_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  void Signal() { ::SetEvent(handle_.get()); }
  bool Wait(DWORD ms = 10000) { return ::WaitForSingleObject(handle_.get(), ms) == WAIT_OBJECT_0; }

 private:
  util::ScopedHandle handle_;
};

// The same behaviour over every pump kind, each on a real worker thread.
class MessageLoopTest : public testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    ThreadOptions options;
    options.message_loop_type = GetParam();
    ASSERT_TRUE(thread_.Start(options));
  }
  MessageLoop* loop() { return thread_.message_loop(); }
  Task* Record(const std::string& event) {
    return NewClosureTask([this, event] { recorder_.Add(event); });
  }

  Thread thread_{"test_thread"};
  Recorder recorder_;
};

TEST_P(MessageLoopTest, RunsInPostingOrderAndNestedPostsAfterQueuedOnes) {
  Event gate, done;
  loop()->PostTask(NewClosureTask([&] { gate.Wait(); }));  // hold the loop until all is queued
  loop()->PostTask(NewClosureTask([&] {
    recorder_.Add("first");
    MessageLoop::Current()->PostTask(NewClosureTask([&] {
      recorder_.Add("posted-while-running");
      done.Signal();
    }));
  }));
  for (int i = 0; i < 50; ++i) loop()->PostTask(Record("t" + std::to_string(i)));
  gate.Signal();
  ASSERT_TRUE(done.Wait());
  std::vector<std::string> events = recorder_.events();
  ASSERT_EQ(events.size(), 52u);
  EXPECT_EQ(events[0], "first");
  for (int i = 0; i < 50; ++i) EXPECT_EQ(events[1 + i], "t" + std::to_string(i));
  EXPECT_EQ(events[51], "posted-while-running");
}

TEST_P(MessageLoopTest, DelayedTasksRunByDueTimeTiesInPostingOrder) {
  Event done;
  // Posted in one tight burst, many of these share a millisecond and hence a
  // run time; every tie must keep posting order.
  loop()->PostTask(NewClosureTask([&] {
    MessageLoop* self = MessageLoop::Current();
    self->PostDelayedTask(Record("late"), 200000);
    self->PostDelayedTask(Record("early"), 20000);
    for (int i = 0; i < 40; ++i) self->PostDelayedTask(Record("tie" + std::to_string(i)), 30000);
    self->PostDelayedTask(NewClosureTask([&] { done.Signal(); }), 250000);
  }));
  ASSERT_TRUE(done.Wait());
  std::vector<std::string> events = recorder_.events();
  ASSERT_EQ(events.size(), 42u);
  EXPECT_EQ(events[0], "early");
  for (int i = 0; i < 40; ++i) EXPECT_EQ(events[1 + i], "tie" + std::to_string(i));
  EXPECT_EQ(events[41], "late");
}

TEST_P(MessageLoopTest, ImmediateTasksOvertakeDelayedOnes) {
  // The loop is held until all three are queued, so the delayed task may well
  // be due when the loop takes them: the immediate one still runs first.
  Event gate, done;
  loop()->PostTask(NewClosureTask([&] { gate.Wait(); }));
  loop()->PostDelayedTask(Record("delayed"), 1000);
  loop()->PostTask(Record("immediate"));
  loop()->PostDelayedTask(NewClosureTask([&] { done.Signal(); }), 2000);
  gate.Signal();
  ASSERT_TRUE(done.Wait());
  EXPECT_EQ(recorder_.events(), (std::vector<std::string>{"immediate", "delayed"}));
}

std::string PumpName(const testing::TestParamInfo<int32_t>& info) {
  static const char* const kNames[] = {"Default", "UI", "IO"};
  return kNames[info.param];
}

INSTANTIATE_TEST_SUITE_P(Pumps, MessageLoopTest, testing::Values(LOOP_DEFAULT, LOOP_UI, LOOP_IO), PumpName);

// A default pump that, once armed, stays inside the next WakeUp until the
// pump has been destroyed (or two seconds passed) and notes which came first.
class WakeUpOutlastingPump : public MessagePumpDefault {
 public:
  struct Shared {
    util::ScopedHandle destroyed{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<bool> armed{false};
    std::atomic<bool> destroyed_during_wakeup{false};
  };
  explicit WakeUpOutlastingPump(Shared* shared) : shared_(shared) {}
  ~WakeUpOutlastingPump() override { ::SetEvent(shared_->destroyed.get()); }
  void WakeUp() override {
    Shared* shared = shared_;  // |this| may be gone once the loop was woken
    MessagePumpDefault::WakeUp();
    if (!shared->armed.exchange(false)) return;
    if (::WaitForSingleObject(shared->destroyed.get(), 2000) == WAIT_OBJECT_0) shared->destroyed_during_wakeup = true;
  }

 private:
  Shared* shared_;
};

TEST(MessageLoopLifetimeTest, LoopOutlivesAPostStillWakingIt) {
  // Thread::Stop posts the quit through a raw pointer: the loop thread may
  // take it, end and destroy the loop while the poster is still waking the
  // pump. The destructor must wait for that post.
  WakeUpOutlastingPump::Shared shared;
  std::atomic<MessageLoop*> loop{nullptr};
  Event ready;
  std::thread worker([&] {
    MessageLoop worker_loop(LOOP_DEFAULT, std::make_unique<WakeUpOutlastingPump>(&shared));
    loop = &worker_loop;
    ready.Signal();
    worker_loop.Run();
  });
  ASSERT_TRUE(ready.Wait());
  shared.armed = true;
  loop.load()->PostQuit();
  worker.join();
  EXPECT_FALSE(shared.destroyed_during_wakeup);
}

class ObserverRecorder : public MessageLoop::DestructionObserver {
 public:
  explicit ObserverRecorder(Recorder* recorder, MessageLoop* loop) : recorder_(recorder), loop_(loop) {}
  void OnLoopDestroying() override {
    recorder_->Add(MessageLoop::Current() == loop_ ? "observer(current)" : "observer(no current)");
  }

 private:
  Recorder* recorder_;
  MessageLoop* loop_;
};

// Destruction on the owning thread, for every pump kind.
class MessageLoopDestructionTest : public testing::TestWithParam<int32_t> {};

TEST_P(MessageLoopDestructionTest, DropsPendingTasksThenTellsObserversThenRunsCleanup) {
  Recorder recorder;
  std::vector<std::string> ran;
  {
    MessageLoop loop(GetParam());
    ObserverRecorder observer(&recorder, &loop);
    loop.AddDestructionObserver(&observer);
    loop.AddDestructionObserver(&observer);  // once only
    loop.PostCleanupTask(NewClosureTask([&] {
      recorder.Add(MessageLoop::Current() == nullptr ? "cleanup1(no current)" : "cleanup1(current)");
    }));
    loop.PostCleanupTask(NewClosureTask([&] { recorder.Add("cleanup2"); }));
    loop.PostTask(NewClosureTask([&] { recorder.Add("pending"); }));
    loop.PostDelayedTask(NewClosureTask([&] { recorder.Add("delayed"); }), 5000000);
    // Running the loop until idle leaves the clean-up tasks queued.
    loop.PostTask(NewClosureTask([&] { recorder.Add("ran"); }));
    loop.PostQuit();
    loop.Run();
    ran = recorder.events();
    loop.PostTask(NewClosureTask([&] { recorder.Add("after-run"); }));
    loop.PostDelayedTask(NewClosureTask([&] { recorder.Add("after-run-delayed"); }), 1);
  }
  // A loop type without a pump never runs anything but is destroyed alike.
  std::vector<std::string> expected_run;
  if (GetParam() != 7) expected_run = {"pending", "ran"};
  EXPECT_EQ(ran, expected_run);
  expected_run.insert(expected_run.end(), {"observer(current)", "cleanup1(no current)", "cleanup2"});
  EXPECT_EQ(recorder.events(), expected_run);
  MSG msg;
  ::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

INSTANTIATE_TEST_SUITE_P(Pumps, MessageLoopDestructionTest, testing::Values(LOOP_DEFAULT, LOOP_UI, LOOP_IO, 7));

TEST(MessageLoopCleanupTest, CleanupTasksPostedDuringCleanupRunToo) {
  Recorder recorder;
  {
    MessageLoop loop(LOOP_DEFAULT);
    MessageLoop* self = &loop;
    loop.PostCleanupTask(NewClosureTask([&recorder, self] {
      recorder.Add("first");
      self->PostCleanupTask(NewClosureTask([&recorder, self] {
        recorder.Add("posted-by-first");
        self->PostCleanupTask(NewClosureTask([&recorder] { recorder.Add("posted-by-posted"); }));
      }));
      // Another thread posting while the clean-up runs.
      std::thread other([&recorder, self] {
        self->PostCleanupTask(NewClosureTask([&recorder] { recorder.Add("other-thread"); }));
      });
      other.join();
    }));
    loop.PostCleanupTask(NewClosureTask([&recorder] { recorder.Add("second"); }));
  }
  EXPECT_EQ(recorder.events(),
            (std::vector<std::string>{"first", "second", "posted-by-first", "other-thread", "posted-by-posted"}));
}

TEST(MessagePumpForUITest, ThousandPostsMakeOneWakeUpMessage) {
  MessageLoop loop(LOOP_UI);
  HWND window = loop.ui_pump()->window();
  ASSERT_NE(window, nullptr);
  int ran = 0;
  for (int i = 0; i < 1000; ++i) loop.PostTask(NewClosureTask([&] { ++ran; }));
  int messages = 0;
  MSG msg;
  while (::PeekMessageW(&msg, window, MessagePumpForUI::kWakeUpMessage, MessagePumpForUI::kWakeUpMessage,
                        PM_REMOVE)) {
    EXPECT_EQ(msg.wParam, reinterpret_cast<WPARAM>(loop.pump()));
    ++messages;
    ::DispatchMessageW(&msg);  // re-arms the wake-up; no task runs before Run
  }
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(loop.ui_pump()->WakeUpsPosted(), 1u);
  EXPECT_EQ(ran, 0);
  loop.PostQuit();  // re-armed: this post sends the second message
  loop.Run();
  EXPECT_EQ(ran, 1000);
  EXPECT_EQ(loop.ui_pump()->WakeUpsPosted(), 2u);
}

TEST(MessagePumpForUITest, QuitDuringModalLayerEndsMainLoopAfterTheLayer) {
  Recorder recorder;
  std::atomic<MessageLoop*> ui_loop{nullptr};
  Event layer_pushed;
  std::thread ui([&] {
    MessageLoop loop(LOOP_UI);
    ui_loop = &loop;
    loop.PostTask(NewClosureTask([&] {
      MessageLoop::LayerLoop layer;
      layer.pump()->SetOuterPump(loop.ui_pump());
      MessageLoop::PushLayer(&layer);
      ::PostQuitMessage(3);  // e.g. the main window closing under a dialog
      layer_pushed.Signal();
      layer.Run();  // ends only when the task below quits it
      MessageLoop::PopLayer();
      recorder.Add("layer-returned");
    }));
    loop.Run();
    recorder.Add("main-returned");
    MSG msg;
    EXPECT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    ui_loop = nullptr;
  });
  ASSERT_TRUE(layer_pushed.Wait());
  // Nothing ends the layer but this task, so the loop is still there to take
  // it; it runs inside the layer although a WM_QUIT is already waiting.
  MessageLoop* loop = ui_loop.load();
  ASSERT_NE(loop, nullptr);
  loop->PostTask(NewClosureTask([&] {
    recorder.Add("task-in-layer(count " + std::to_string(MessageLoop::LayerCount()) + ")");
    MessageLoop::Current()->PostTask(NewClosureTask([&] {
      recorder.Add("layer-quit(count " + std::to_string(MessageLoop::LayerCount()) + ")");
      MessageLoop::TopLayer()->pump()->Quit();
    }));
  }));
  ui.join();
  EXPECT_EQ(recorder.events(), (std::vector<std::string>{"task-in-layer(count 1)", "layer-quit(count 1)",
                                                          "layer-returned", "main-returned"}));
  EXPECT_EQ(MessageLoop::LayerCount(), 0);
}

TEST(MessagePumpForUITest, LayerWaitUsesTheDueTimeTheLayerComputed) {
  MessageLoop loop(LOOP_UI);
  MessagePumpForUI* outer = loop.ui_pump();
  TimeTicks wait_due = 0, now = 0;
  loop.PostTask(NewClosureTask([&] {
    MessageLoop* self = MessageLoop::Current();
    self->PostDelayedTask(NewClosureTask([] {}), int64_t{3600} * 1000000);  // still pending afterwards
    self->PostDelayedTask(NewClosureTask([&] {
      // Runs inside the layer; the due time the layer's next wait will use
      // must be the hour-away task's, not this one's (already past).
      wait_due = outer->delayed_work_time();
      now = NowTicks();
      MessageLoop::TopLayer()->pump()->Quit();
    }), 1000);
    // Both are still in the incoming queue: let the short one fall due, so
    // the layer's own pass runs it before any timer of the outer pump fires.
    TimeTicks due = NowTicks() + 1000;
    while (NowTicks() <= due) ::Sleep(1);
    MessageLoop::LayerLoop layer;
    layer.pump()->SetOuterPump(outer);
    MessageLoop::PushLayer(&layer);
    layer.Run();
    MessageLoop::PopLayer();
    self->PostQuit();
  }));
  loop.Run();
  ASSERT_NE(now, 0);
  EXPECT_GT(wait_due, now + int64_t{3000} * 1000000);
}

class CountingHandler : public MessagePumpForIO::IOHandler {
 public:
  void OnIoComplete(OVERLAPPED* context, DWORD bytes, DWORD error) override {
    contexts.push_back(context);
    total_bytes += bytes;
    last_error = error;
    if (done) done->Signal();
  }
  std::vector<OVERLAPPED*> contexts;
  DWORD total_bytes = 0;
  DWORD last_error = 0;
  Event* done = nullptr;
};

TEST(MessagePumpForIOTest, DeliversCompletionsOfAttachedHandles) {
  Thread io("io_thread");
  ThreadOptions options;
  options.message_loop_type = LOOP_IO;
  ASSERT_TRUE(io.Start(options));
  wchar_t dir[MAX_PATH], path[MAX_PATH];
  ::GetTempPathW(MAX_PATH, dir);
  ::GetTempFileNameW(dir, L"iop", 0, path);
  util::ScopedFileHandle file(::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_FLAG_OVERLAPPED | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  ASSERT_TRUE(file);
  CountingHandler handler;
  Event done;
  handler.done = &done;
  OVERLAPPED overlapped = {};
  Event attached;
  bool ok = false;
  io.message_loop()->PostTask(NewClosureTask([&] {
    ok = MessageLoop::Current()->io_pump()->AttachHandle(file.get(), &handler);
    attached.Signal();
  }));
  ASSERT_TRUE(attached.Wait());
  ASSERT_TRUE(ok);
  static const char kData[] = "0123456789";
  BOOL written = ::WriteFile(file.get(), kData, 10, nullptr, &overlapped);
  ASSERT_TRUE(written || ::GetLastError() == ERROR_IO_PENDING);
  ASSERT_TRUE(done.Wait());
  io.Stop();
  ASSERT_EQ(handler.contexts.size(), 1u);
  EXPECT_EQ(handler.contexts[0], &overlapped);
  EXPECT_EQ(handler.total_bytes, 10u);
  EXPECT_EQ(handler.last_error, 0u);
}

}  // namespace
}  // namespace base
