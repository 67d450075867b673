#include "base/message_loop.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "base/message_pump_default.h"
#include "base/message_pump_io.h"
#include "base/message_pump_ui.h"
#include "base/thread_registry.h"

namespace base {
namespace {

thread_local MessageLoop* g_current_loop = nullptr;

static_assert(sizeof(SRWLOCK) == sizeof(void*), "post_guard_ holds an SRWLOCK");

// Holds a loop's post guard shared for one post.
class PostInFlight {
 public:
  explicit PostInFlight(void* guard) : guard_(static_cast<SRWLOCK*>(guard)) { ::AcquireSRWLockShared(guard_); }
  ~PostInFlight() { ::ReleaseSRWLockShared(guard_); }
  PostInFlight(const PostInFlight&) = delete;
  PostInFlight& operator=(const PostInFlight&) = delete;

 private:
  SRWLOCK* guard_;
};

std::unique_ptr<MessagePump> CreatePump(int32_t type) {
  switch (type) {
    case LOOP_DEFAULT:
      return std::make_unique<MessagePumpDefault>();
    case LOOP_UI:
      return std::make_unique<MessagePumpForUI>();
    case LOOP_IO:
      return std::make_unique<MessagePumpForIO>();
    default:
      return nullptr;
  }
}

}  // namespace

bool MessageLoop::DueLater::operator()(const QueuedTask& a, const QueuedTask& b) const {
  if (a.delayed_run_time != b.delayed_run_time) return a.delayed_run_time > b.delayed_run_time;
  // Posted first runs first; the difference survives the 32-bit wrap.
  return static_cast<int32_t>(a.sequence_num - b.sequence_num) > 0;
}

MessageLoop::MessageLoop(int32_t type) : MessageLoop(type, CreatePump(type)) {}

MessageLoop::MessageLoop(int32_t type, std::unique_ptr<MessagePump> pump) : type_(type), pump_(std::move(pump)) {
  g_current_loop = this;
}

MessageLoop::~MessageLoop() {
  // Posts through the registry must stop reaching this loop before it goes.
  internal::ForgetThreadLoop(this);

  work_queue_.clear();
  work_queue_head_ = 0;
  delayed_heap_.clear();
  std::vector<QueuedTask> incoming;
  {
    AutoLock hold(lock_);
    incoming.swap(incoming_queue_);
  }
  incoming.clear();  // outside the lock: a released target may post here

  FOR_EACH_OBSERVER(DestructionObserver, destruction_observers_, OnLoopDestroying());

  if (g_current_loop == this) g_current_loop = nullptr;

  // A clean-up task may post further clean-up tasks (or another thread may
  // still be posting one): take the queue until it stays empty, so each of
  // them runs. Ordinary tasks they post are dropped unrun, and dropping them
  // may post clean-up work in turn.
  for (;;) {
    std::vector<QueuedTask> cleanup;
    {
      AutoLock hold(lock_);
      cleanup.swap(cleanup_queue_);
      incoming.swap(incoming_queue_);
    }
    if (cleanup.empty() && incoming.empty()) break;
    incoming.clear();  // outside the lock, as above
    for (QueuedTask& entry : cleanup) {
      scoped_refptr<Task> task = std::move(entry.task);
      task->Run();
    }
  }

  // Posts still waking the pump finish before it is destroyed with the
  // members; a post that starts after this is the caller's fault (see the
  // header).
  auto* guard = reinterpret_cast<SRWLOCK*>(&post_guard_);
  ::AcquireSRWLockExclusive(guard);
  ::ReleaseSRWLockExclusive(guard);
}

MessageLoop* MessageLoop::Current() { return g_current_loop; }

void MessageLoop::PostTask(Task* task) { PostDelayedTask(task, 0); }

void MessageLoop::PostDelayedTask(Task* task, TimeDelta delay) {
  if (task == nullptr) return;
  QueuedTask entry;
  entry.task = task;
  entry.delayed_run_time = delay != 0 ? NowTicks() + delay : 0;
  PostInFlight in_flight(&post_guard_);
  {
    AutoLock hold(lock_);
    entry.sequence_num = ++next_sequence_num_;
    incoming_queue_.push_back(std::move(entry));
  }
  if (pump_) pump_->WakeUp();
}

void MessageLoop::PostCleanupTask(Task* task) {
  if (task == nullptr) return;
  QueuedTask entry;
  entry.task = task;
  PostInFlight in_flight(&post_guard_);
  AutoLock hold(lock_);
  entry.sequence_num = ++next_sequence_num_;
  cleanup_queue_.push_back(std::move(entry));
}

void MessageLoop::PostQuit() { PostTask(NewUnretainedTask(this, &MessageLoop::QuitPump)); }

void MessageLoop::QuitPump() {
  if (pump_) pump_->Quit();
}

void MessageLoop::Run() {
  running_ = true;
  if (pump_) pump_->Run(this);
  running_ = false;
}

void MessageLoop::AddDestructionObserver(DestructionObserver* observer) {
  destruction_observers_.AddObserver(observer);
}

void MessageLoop::RemoveDestructionObserver(DestructionObserver* observer) {
  destruction_observers_.RemoveObserver(observer);
}

void MessageLoop::SetThreadName(const std::string& name) {
  if (thread_name_.empty()) thread_name_ = name;
}

MessagePumpForUI* MessageLoop::ui_pump() const {
  return type_ == LOOP_UI ? static_cast<MessagePumpForUI*>(pump_.get()) : nullptr;
}

MessagePumpForIO* MessageLoop::io_pump() const {
  return type_ == LOOP_IO ? static_cast<MessagePumpForIO*>(pump_.get()) : nullptr;
}

bool MessageLoop::ReloadWorkQueue() {
  work_queue_.clear();
  work_queue_head_ = 0;
  AutoLock hold(lock_);
  if (incoming_queue_.empty()) return false;
  work_queue_.swap(incoming_queue_);
  return true;
}

void MessageLoop::RunTask(QueuedTask entry) {
  // The entry (and its reference) dies after the task ran, on this thread.
  entry.task->Run();
}

bool MessageLoop::RunNextTask() {
  // Delayed entries move to the heap; the incoming list is taken at most
  // twice per call so that a stream of delayed posts cannot hold the thread.
  for (int pass = 0; pass < 2; ++pass) {
    if (work_queue_head_ == work_queue_.size() && !ReloadWorkQueue()) return false;
    while (work_queue_head_ < work_queue_.size()) {
      QueuedTask entry = std::move(work_queue_[work_queue_head_++]);
      if (entry.delayed_run_time == 0) {
        RunTask(std::move(entry));
        return true;
      }
      TimeTicks run_time = entry.delayed_run_time;
      uint32_t sequence_num = entry.sequence_num;
      delayed_heap_.push_back(std::move(entry));
      std::push_heap(delayed_heap_.begin(), delayed_heap_.end(), DueLater());
      if (delayed_heap_.front().sequence_num == sequence_num && pump_) pump_->WakeUpAt(run_time);
    }
  }
  return false;
}

bool MessageLoop::RunDueDelayedTask(TimeTicks* next_due_time) {
  if (delayed_heap_.empty()) {
    *next_due_time = 0;
    recent_time_ = 0;
    return false;
  }
  TimeTicks first = delayed_heap_.front().delayed_run_time;
  if (first > recent_time_) {
    recent_time_ = NowTicks();
    if (first > recent_time_) {
      *next_due_time = first;
      return false;
    }
  }
  std::pop_heap(delayed_heap_.begin(), delayed_heap_.end(), DueLater());
  QueuedTask entry = std::move(delayed_heap_.back());
  delayed_heap_.pop_back();
  *next_due_time = delayed_heap_.empty() ? 0 : delayed_heap_.front().delayed_run_time;
  RunTask(std::move(entry));
  return true;
}

}  // namespace base
