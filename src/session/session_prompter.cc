#include "session/session_prompter.h"

#include <memory>

#include "app/prompt_loader.h"
#include "app/prompt_texts.h"
#include "base/log_assist.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "base/thread_registry.h"
#include "util/text_convert.h"

namespace session {
namespace {

bool SameKey(std::string_view a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return i == a.size() && !b[i];
}

}  // namespace

std::wstring PromptTextFor(std::string_view key) {
  for (int k = 0; k < app::kPromptKeyCount; ++k) {
    if (SameKey(key, app::PromptKeyName(k))) return app::PromptText(static_cast<app::PromptKey>(k));
  }
  return util::Utf8ToWide(key);
}

SessionPrompter::SessionPrompter(bool silent, std::function<int(int, const std::wstring&)> ask)
    : silent_(silent), ask_(std::move(ask)) {}

bool SessionPrompter::Ask(stages::PromptMode mode, const std::wstring& text) {
  if (silent_ || !ask_) {
    SIMLOG("silent prompt %d answered yes: %s", static_cast<int>(mode),
           util::WideToUtf8(text).c_str());
    return true;
  }
  base::MessageLoop* ui = base::GetThreadLoop(base::THREAD_UI);
  if (ui && base::MessageLoop::Current() == ui) return ask_(static_cast<int>(mode), text) == 1;
  // From the file thread: the dialog runs on the UI thread, this thread
  // waits for its answer. The event and answer are shared with the task, so
  // a task that runs after a time-out never writes to a dead frame.
  struct Waiter {
    HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    int answer = 0;
    ~Waiter() { ::CloseHandle(done); }
  };
  auto waiter = std::make_shared<Waiter>();
  auto ask = ask_;
  const int int_mode = static_cast<int>(mode);
  if (!base::PostTaskToThread(base::THREAD_UI, base::NewClosureTask([waiter, ask, int_mode, text]() {
        waiter->answer = ask(int_mode, text);
        ::SetEvent(waiter->done);
      })))
    return false;
  // The UI loop may end (the user closed the window) before the dialog
  // shows: the dropped task never signals, so wait in slices and give up
  // when the loop is gone.
  while (::WaitForSingleObject(waiter->done, 200) == WAIT_TIMEOUT) {
    if (!base::GetThreadLoop(base::THREAD_UI)) return false;
  }
  return waiter->answer == 1;
}

std::wstring SessionPrompter::Text(std::string_view key) { return PromptTextFor(key); }

}  // namespace session
