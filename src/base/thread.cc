/*
 * Starts a Windows thread that builds and runs its own MessageLoop, and stops it by posting a quit
 * and joining. Start passes a StartupData that lives on its own stack through startup_data_, and
 * blocks on an event until ThreadMain has published the loop. Stop needs message_loop_ set;
 * ThreadMain clears it just before deleting the loop.
 */
#include "base/thread.h"

#include <objbase.h>
#include <process.h>

namespace base {

Thread::~Thread() { Stop(); }

bool Thread::SetName(const std::string& name) {
  if (!name_.empty()) return false;
  name_ = name;
  return true;
}

bool Thread::Start(const ThreadOptions& options) {
  if (started_) return false;
  // Auto-reset and unsignalled; ThreadMain sets it once the loop is published, ending the wait
  // below.
  util::ScopedHandle event(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!event) return false;
  StartupData startup{options, event.get()};
  // Points at a local of this call, so ThreadMain reads the options before it sets the event.
  startup_data_ = &startup;
  unsigned flags = options.stack_size ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0;
  unsigned id = 0;
  HANDLE handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, options.stack_size, &Thread::ThreadProc, this,
                                                          flags, &id));
  if (handle == nullptr) {
    startup_data_ = nullptr;
    return false;
  }
  thread_.reset(handle);
  started_ = true;
  ::WaitForSingleObject(event.get(), INFINITE);
  startup_data_ = nullptr;
  return true;
}

void Thread::Stop() {
  MessageLoop* loop = message_loop_.load();
  // A never-started or already-stopped thread returns here, as does one whose loop is not yet
  // published.
  if (!started_ || stopping_ || loop == nullptr) return;
  stopping_ = true;
  loop->PostQuit();
  ::WaitForSingleObject(thread_.get(), INFINITE);
  thread_.reset();
  started_ = false;
  stopping_ = false;
}

unsigned __stdcall Thread::ThreadProc(void* param) {
  static_cast<Thread*>(param)->ThreadMain();
  return 0;
}

void Thread::ThreadMain() {
  MessageLoop* loop = new MessageLoop(startup_data_->options.message_loop_type);
  thread_id_ = ::GetCurrentThreadId();
  loop->SetThreadName(name_);
  // Stored before the event is set, so message_loop() is non-null when Start returns.
  message_loop_.store(loop);
  bool com = false;
  if (com_mode_ != 0)
    com = SUCCEEDED(::CoInitializeEx(nullptr, com_mode_ == 1 ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED));
  running_.store(true);
  ::SetEvent(startup_data_->event);  // |startup_data_| is gone after this

  loop->Run();

  running_.store(false);
  OnThreadExit();
  if (com) ::CoUninitialize();
  // Cleared before the delete, so message_loop() reads null rather than a loop being destroyed.
  message_loop_.store(nullptr);
  delete loop;
}

}  // namespace base
