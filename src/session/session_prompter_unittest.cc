#include "session/session_prompter.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <thread>

#include "base/message_loop.h"
#include "base/message_pump.h"
#include "base/thread_registry.h"

namespace session {
namespace {

// A pump that never runs anything and tells when work was posted to it: a UI
// loop whose thread has stopped running it.
class StoppedPump : public base::MessagePump {
 public:
  explicit StoppedPump(HANDLE posted) : posted_(posted) {}
  void Run(Delegate*) override {}
  void Quit() override {}
  void WakeUp() override { ::SetEvent(posted_); }
  void WakeUpAt(base::TimeTicks) override {}

 private:
  HANDLE posted_;
};

// A question from the file thread while the UI loop stops (the user closed
// the window as the question came) is answered "no" once the loop is gone,
// rather than waiting forever for a dialog that will never show; once the
// loop is gone, questions are answered at once.
TEST(SessionPrompterTest, QuestionFromAWorkerEndsWhenTheUiLoopStops) {
  HANDLE posted = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE answered = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> dialogs{0};
  SessionPrompter prompter(false, [&](int, const std::wstring&) {
    ++dialogs;
    return 1;
  });

  // The loop lives on a thread of its own, as the UI thread's does, and
  // goes with it; this thread plays the file thread.
  HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE finish = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  base::MessageLoop* ui = nullptr;
  std::thread ui_thread([&] {
    base::MessageLoop loop(base::LOOP_DEFAULT, std::make_unique<StoppedPump>(posted));
    ui = &loop;
    ::SetEvent(ready);
    ::WaitForSingleObject(finish, INFINITE);
  });
  ASSERT_EQ(::WaitForSingleObject(ready, INFINITE), WAIT_OBJECT_0);
  base::SetThreadLoop(base::THREAD_UI, ui);

  std::atomic<int> answer{-1};
  std::thread file_thread([&] {
    answer = prompter.Ask(stages::PromptMode::kConfirm, L"Question") ? 1 : 0;
    ::SetEvent(answered);
  });
  ASSERT_EQ(::WaitForSingleObject(posted, 30000), WAIT_OBJECT_0) << "the question was never posted";
  base::SetThreadLoop(base::THREAD_UI, nullptr);  // what the process does after its UI loop
  const bool ended = ::WaitForSingleObject(answered, 30000) == WAIT_OBJECT_0;
  EXPECT_TRUE(ended) << "the question still waits for a UI loop that is gone";
  if (ended) {
    file_thread.join();
  } else {
    file_thread.detach();  // never answered: leave it rather than hang the test program
  }
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(dialogs, 0);
  EXPECT_FALSE(prompter.Ask(stages::PromptMode::kConfirm, L"Later"));
  ::SetEvent(finish);
  ui_thread.join();
  for (HANDLE h : {posted, answered, ready, finish}) ::CloseHandle(h);
}

}  // namespace
}  // namespace session
