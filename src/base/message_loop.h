// MessageLoop: the task queue of one thread.
//
// Any thread posts; the owning thread runs tasks in posting order, delayed
// tasks by due time (ties in posting order). Posting takes one lock and
// appends to the incoming queue; the owning thread swaps the whole incoming
// list into its private work queue under that lock, so a busy loop takes the
// lock once per batch, not per task. The pump (chosen by the loop type)
// decides how the thread waits: an event (LOOP_DEFAULT), the Windows message
// queue (LOOP_UI) or an I/O completion port (LOOP_IO).
//
// Lifetime: construct and destroy on the owning thread. Destruction drops the
// pending immediate and delayed tasks unrun (releasing what they hold), tells
// the destruction observers, clears MessageLoop::Current, then runs the
// clean-up tasks in posting order, until none is left (a clean-up task
// posted by another, or by a thread racing the destructor, runs too).
// Posting to a loop that has finished running but still exists is harmless:
// the task is dropped at destruction.
// Posting through a raw pointer to a destroyed loop is not; code that may
// outlive a thread posts through base::PostTaskToThread (thread_registry.h).
// A post that began before the destructor finishes first (the quit of
// Thread::Stop is one).
#ifndef VYN_BASE_MESSAGE_LOOP_H_
#define VYN_BASE_MESSAGE_LOOP_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/lock.h"
#include "base/message_pump.h"
#include "base/observer_list.h"
#include "base/ref_counted.h"
#include "base/task.h"
#include "base/time_ticks.h"

namespace base {

class MessagePumpForIO;
class MessagePumpForUI;

enum LoopType : int32_t {
  LOOP_DEFAULT = 0,  // MessagePumpDefault
  LOOP_UI = 1,       // MessagePumpForUI with its own window
  LOOP_IO = 2,       // MessagePumpForIO
};

struct QueuedTask {
  TimeTicks delayed_run_time = 0;  // 0 for an immediate task
  uint32_t sequence_num = 0;
  scoped_refptr<Task> task;
};

class MessageLoop : public MessagePump::Delegate {
 public:
  class DestructionObserver {
   public:
    virtual void OnLoopDestroying() = 0;

   protected:
    ~DestructionObserver() = default;
  };

  // A nested loop layer for modal dialogs on the UI thread: a delegate that
  // never has work of its own and a window-less UI pump. Set the pump's outer
  // pump to the UI loop's pump, push the layer, run it, pop it; end it with
  // Quit on the pump of TopLayer().
  class LayerLoop : public MessagePump::Delegate {
   public:
    LayerLoop();
    ~LayerLoop();
    LayerLoop(const LayerLoop&) = delete;
    LayerLoop& operator=(const LayerLoop&) = delete;

    bool RunNextTask() override { return false; }
    bool RunDueDelayedTask(TimeTicks* next_due_time) override;
    bool RunIdleTask() override { return false; }

    MessagePumpForUI* pump() const { return pump_.get(); }
    // Runs the layer's pump with this layer as delegate until its Quit.
    void Run();

   private:
    std::unique_ptr<MessagePumpForUI> pump_;
  };

  // Any other |type| than the LoopType values gives a loop without a pump.
  explicit MessageLoop(int32_t type = LOOP_DEFAULT);
  // Seam for tests: runs over a pump of the caller's making (e.g. one that
  // pauses a poster inside WakeUp). |type| must name the pump's kind.
  MessageLoop(int32_t type, std::unique_ptr<MessagePump> pump);
  virtual ~MessageLoop();
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  // The calling thread's loop, or null.
  static MessageLoop* Current();

  // Any thread. The loop takes |task| (made by a factory, count 0); a null
  // task is ignored. |delay| in microseconds.
  void PostTask(Task* task);
  void PostDelayedTask(Task* task, TimeDelta delay);
  // Any thread. Runs on the owning thread when the loop is destroyed, never
  // earlier; does not wake the pump.
  void PostCleanupTask(Task* task);
  // Any thread. Posts a task that quits the pump; tasks posted before it run.
  void PostQuit();

  // Owning thread. Runs the pump until it quits.
  void Run();
  bool running() const { return running_; }

  // Owning thread; an observer already present is not added twice.
  void AddDestructionObserver(DestructionObserver* observer);
  void RemoveDestructionObserver(DestructionObserver* observer);

  // Takes effect only while the name is empty.
  void SetThreadName(const std::string& name);
  const std::string& thread_name() const { return thread_name_; }
  int32_t type() const { return type_; }
  MessagePump* pump() const { return pump_.get(); }
  // The pump as a UI pump when type() is LOOP_UI, else null.
  MessagePumpForUI* ui_pump() const;
  // The pump as an IO pump when type() is LOOP_IO, else null (owning thread
  // attaches handles through it).
  MessagePumpForIO* io_pump() const;

  // MessagePump::Delegate, owning thread.
  bool RunNextTask() override;
  bool RunDueDelayedTask(TimeTicks* next_due_time) override;
  bool RunIdleTask() override { return false; }

  // Nested layers of the UI thread (UI thread only).
  static void PushLayer(LayerLoop* layer);
  static void PopLayer();
  static LayerLoop* TopLayer();
  static int LayerCount();

 private:
  // Ordering of the delayed heap: true when |a| is due after |b|.
  struct DueLater {
    bool operator()(const QueuedTask& a, const QueuedTask& b) const;
  };

  void QuitPump();
  // Moves the incoming queue into the (empty) work queue; false when there
  // was nothing to take.
  bool ReloadWorkQueue();
  void RunTask(QueuedTask entry);

  bool running_ = false;
  std::string thread_name_;
  int32_t type_;
  std::unique_ptr<MessagePump> pump_;
  ObserverListBase<DestructionObserver> destruction_observers_;

  // Guarded by lock_.
  std::vector<QueuedTask> incoming_queue_;
  uint32_t next_sequence_num_ = 0;
  std::vector<QueuedTask> cleanup_queue_;

  // Owning thread only. The work queue is consumed from work_queue_head_.
  std::vector<QueuedTask> work_queue_;
  size_t work_queue_head_ = 0;
  std::vector<QueuedTask> delayed_heap_;

  Lock lock_;
  TimeTicks recent_time_ = 0;

  // An SRWLOCK (opaque here, like Lock): every post holds it shared from
  // queuing its task until the pump is woken; the destructor takes it
  // exclusively before the pump goes. Without it, a post through a raw
  // pointer (Thread::Stop's quit) could still be inside WakeUp when the
  // loop, having found the quit task on its own, is destroyed.
  void* post_guard_ = nullptr;
};

}  // namespace base

#endif  // VYN_BASE_MESSAGE_LOOP_H_
