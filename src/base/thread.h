// Thread: a worker thread that creates and runs its own MessageLoop.
//
// Start returns once the new thread's loop exists and is about to run, so the
// caller can post to message_loop() at once. Stop posts a quit after the tasks
// already queued, joins the thread (no time limit) and is a no-op unless the
// thread was started; a second Stop does nothing. Destroying a Thread stops it.
//
// Threading: Start, Stop, SetName and destruction on the owning (creating)
// thread. message_loop() and IsRunning() may be read from any thread;
// message_loop() is null before Start and after the loop ends.
#ifndef VYN_BASE_THREAD_H_
#define VYN_BASE_THREAD_H_

#include <atomic>
#include <cstdint>
#include <string>

#include "base/message_loop.h"
#include "util/scoped_handle.h"

namespace base {

struct ThreadOptions {
  uint32_t stack_size = 0;  // 0: the system default; otherwise a reservation
  int32_t message_loop_type = LOOP_DEFAULT;
};

class Thread {
 public:
  Thread() = default;
  explicit Thread(const std::string& name) : name_(name) {}
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // True (and takes effect) only while the name is empty.
  bool SetName(const std::string& name);
  // False when the thread could not be created (or was already started).
  [[nodiscard]] bool Start(const ThreadOptions& options = ThreadOptions());
  void Stop();
  bool IsRunning() const { return running_.load(); }

  MessageLoop* message_loop() const { return message_loop_.load(); }
  const std::string& name() const { return name_; }
  uint32_t thread_id() const { return thread_id_; }

 protected:
  // The thread body: creates, runs and destroys the loop.
  virtual void ThreadMain();
  // On the thread, after its loop has returned and before it is destroyed.
  virtual void OnThreadExit() {}

 private:
  static unsigned __stdcall ThreadProc(void* param);

  std::atomic<MessageLoop*> message_loop_{nullptr};
  util::ScopedHandle thread_;
  std::string name_;
  uint32_t thread_id_ = 0;
  bool started_ = false;
  bool stopping_ = false;
  std::atomic<bool> running_{false};
  int com_mode_ = 0;  // 0 none, 1 single-threaded apartment, 2 multithreaded
  struct StartupData {
    ThreadOptions options;
    HANDLE event = nullptr;
  };
  StartupData* startup_data_ = nullptr;
};

}  // namespace base

#endif  // VYN_BASE_THREAD_H_
