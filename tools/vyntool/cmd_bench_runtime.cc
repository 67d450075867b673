// bench-runtime: throughput and latency of posted tasks for each pump kind,
// next to a plain mutex + condition-variable queue measured in the same run.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cwchar>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/message_loop.h"
#include "base/message_pump_win.h"
#include "base/thread.h"
#include "tools/vyntool/command.h"
#include "util/scoped_handle.h"

namespace vyntool {
namespace {

// Returns raw performance-counter ticks. Only differences between two calls mean anything, and
// Seconds turns them into time.
int64_t Now() {
  LARGE_INTEGER t;
  ::QueryPerformanceCounter(&t);
  return t.QuadPart;
}
double Seconds(int64_t ticks) {
  static const double frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  return static_cast<double>(ticks) / frequency;
}

// Auto-reset by default, so each Wait consumes one Signal. Measure relies on that to pair every
// wait with exactly one completion. With manual set to true, the event stays signalled once set.
class Event {
 public:
  explicit Event(bool manual = false) : handle_(::CreateEventW(nullptr, manual, FALSE, nullptr)) {}
  void Signal() { ::SetEvent(handle_.get()); }
  void Wait() { ::WaitForSingleObject(handle_.get(), INFINITE); }

 private:
  util::ScopedHandle handle_;
};

// The receiving end of the throughput run.
struct Sink {
  // Signals only on the increment that reaches target. Count must be reset to 0 before each run,
  // or a later run would never hit the target.
  void Tick() {
    if (++count == target) done.Signal();
  }
  // Stores the delay from posting to running. It is read by the posting thread after done is
  // waited on.
  void Stamp(int64_t posted) {
    latency = Now() - posted;
    done.Signal();
  }
  int64_t count = 0;
  int64_t target = 0;
  int64_t latency = 0;
  Event done;
};

// The baseline: one lock, one condition variable, a deque of callables.
class PlainQueue {
 public:
  // worker_ is declared last, so lock_, cv_ and queue_ already exist when the thread starts
  // running Loop.
  PlainQueue() : worker_([this] { Loop(); }) {}
  ~PlainQueue() {
    // An empty callable is the stop marker. Tasks posted before it still run, and the worker then
    // returns so join can finish.
    Post(nullptr);
    worker_.join();
  }
  void Post(std::function<void()> f) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      queue_.push_back(std::move(f));
    }
    // Notifies after the lock is released, so the woken worker does not block straight away on
    // lock_.
    cv_.notify_one();
  }

 private:
  void Loop() {
    std::deque<std::function<void()>> work;
    for (;;) {
      {
        std::unique_lock<std::mutex> hold(lock_);
        cv_.wait(hold, [this] { return !queue_.empty(); });
        // Takes the whole backlog in one swap and runs it without the lock. One wake-up can
        // therefore run many tasks while posters keep adding to queue_.
        work.swap(queue_);
      }
      for (auto& f : work) {
        // Returning here drops any tasks queued after the marker in the same batch.
        if (!f) return;
        f();
      }
      work.clear();
    }
  }

  std::mutex lock_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::thread worker_;
};

struct Figures {
  double tasks_per_second = 0;
  double median_latency_us = 0;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // Picks the upper middle for an even count. With four sorted values it returns values[2]. An
  // empty list gives 0.
  return values.empty() ? 0 : values[values.size() / 2];
}

// post is called as (callable, sink, stamp). Throughput posts Tick closures, while latency posts a
// null callable with stamp set and leaves it to post to build the timed task. tasks == 0 skips the
// throughput part, and rounds == 0 skips latency.
template <class PostFn>
Figures Measure(PostFn post, Sink& sink, int tasks, int rounds) {
  Figures figures;
  // Best of three: the machine's other load only ever makes a run slower.
  for (int run = 0; tasks > 0 && run < 3; ++run) {
    sink.count = 0;
    sink.target = tasks;
    int64_t start = Now();
    // 50000 ticks finishing 0.02 s after start give 2,500,000 tasks/s. The best of the three runs
    // is kept.
    for (int i = 0; i < tasks; ++i) post([&sink] { sink.Tick(); }, &sink, false);
    sink.done.Wait();
    figures.tasks_per_second = std::max(figures.tasks_per_second, tasks / Seconds(Now() - start));
  }
  std::vector<double> latencies;
  // Each round waits for its stamp before posting the next, so only one timed task is ever in
  // flight.
  for (int i = 0; i < rounds; ++i) {
    post(nullptr, &sink, true);
    sink.done.Wait();
    latencies.push_back(Seconds(sink.latency) * 1e6);
  }
  figures.median_latency_us = Median(latencies);
  return figures;
}

int RunBench(const Args& args) {
  // A non-numeric argument parses as 0 and is rejected below, as is any negative count.
  int tasks = args.empty() ? 50000 : static_cast<int>(std::wcstol(args[0].c_str(), nullptr, 10));
  const int rounds = 2000;
  if (tasks <= 0) return Usage("bench-runtime");

  // Two baselines: the plain queue with inline callables (no allocation per
  // post), and the same queue with one heap object per post, as a task that
  // carries its own arguments needs.
  struct Job {
    Sink* sink;
    int64_t posted;
  };
  Figures baseline, baseline_alloc;
  {
    // sink is declared before queue, so the queue's destructor joins the worker before the sink
    // its tasks point to is destroyed.
    Sink sink;
    PlainQueue queue;
    baseline = Measure(
        [&queue](std::function<void()> f, Sink* target, bool stamp) {
          if (stamp) {
            // The posting time is taken before Post, so the lock and the notify count as part of
            // the latency.
            int64_t posted = Now();
            queue.Post([target, posted] { target->Stamp(posted); });
          } else {
            queue.Post(std::move(f));
          }
        },
        sink, tasks, rounds);
  }
  {
    Sink sink;
    PlainQueue queue;
    baseline_alloc = Measure(
        [&queue](std::function<void()>, Sink* target, bool stamp) {
          // posted == 0 marks a throughput task. The task itself deletes the Job after running it.
          Job* job = new Job{target, stamp ? Now() : 0};
          queue.Post([job] {
            if (job->posted)
              job->sink->Stamp(job->posted);
            else
              job->sink->Tick();
            delete job;
          });
        },
        sink, tasks, rounds);
  }
  char line[256];
  snprintf(line, sizeof(line), "tasks per run: %d, latency rounds: %d", tasks, rounds);
  PrintLine(line);
  snprintf(line, sizeof(line), "%-11s %12s %12s %10s %12s %14s", "queue", "tasks/s", "median us", "vs plain",
           "vs plain+new", "wake-ups/1000");
  PrintLine(line);
  // Each row's ratios divide its tasks/s by the two baselines. The plain row shows 1.00 against
  // itself.
  snprintf(line, sizeof(line), "%-11s %12.0f %12.1f %10.2f %12.2f %14s", "plain", baseline.tasks_per_second,
           baseline.median_latency_us, 1.0, baseline.tasks_per_second / baseline_alloc.tasks_per_second, "-");
  PrintLine(line);
  snprintf(line, sizeof(line), "%-11s %12.0f %12.1f %10.2f %12.2f %14s", "plain+new", baseline_alloc.tasks_per_second,
           baseline_alloc.median_latency_us, baseline_alloc.tasks_per_second / baseline.tasks_per_second, 1.0, "-");
  PrintLine(line);

  const struct {
    const char* name;
    int32_t type;
  } kinds[] = {{"default", base::LOOP_DEFAULT}, {"UI", base::LOOP_UI}, {"IO", base::LOOP_IO}};
  for (const auto& kind : kinds) {
    base::Thread thread(std::string("bench_") + kind.name);
    base::ThreadOptions options;
    options.message_loop_type = kind.type;
    if (!thread.Start(options)) return 1;
    base::MessageLoop* loop = thread.message_loop();
    // The default loop has no Windows pump, so it gets no wake-up count. For UI and IO, the pump
    // is cast to MessagePumpWin.
    auto* win_pump = kind.type == base::LOOP_DEFAULT ? nullptr : static_cast<base::MessagePumpWin*>(loop->pump());
    uint64_t wakeups_before = win_pump ? win_pump->WakeUpsPosted() : 0;
    Sink sink;
    // Throughput only (zero rounds), so the wake-up counter difference covers just these tasks.
    Figures figures = Measure(
        [loop](std::function<void()>, Sink* target, bool stamp) {
          if (stamp)
            loop->PostTask(base::NewUnretainedTask(target, &Sink::Stamp, Now()));
          else
            loop->PostTask(base::NewUnretainedTask(target, &Sink::Tick));
        },
        sink, tasks, 0);
    // For example, 250 wake-ups over 50000 tasks give 5.0 per 1000. -1 marks the default loop,
    // which prints as "-".
    double wakeups_per_1000 =
        win_pump ? (win_pump->WakeUpsPosted() - wakeups_before) * 1000.0 / tasks : -1;
    Figures latency = Measure(
        [loop](std::function<void()>, Sink* target, bool stamp) {
          // Now() is evaluated when PostTask is called, so Stamp measures the time from posting to
          // running.
          if (stamp) loop->PostTask(base::NewUnretainedTask(target, &Sink::Stamp, Now()));
        },
        sink, 0, rounds);
    figures.median_latency_us = latency.median_latency_us;
    char wake[32] = "-";
    if (win_pump) snprintf(wake, sizeof(wake), "%.1f", wakeups_per_1000);
    snprintf(line, sizeof(line), "%-11s %12.0f %12.1f %10.2f %12.2f %14s", kind.name, figures.tasks_per_second,
             figures.median_latency_us, figures.tasks_per_second / baseline.tasks_per_second,
             figures.tasks_per_second / baseline_alloc.tasks_per_second, wake);
    PrintLine(line);

    {
      // The two halves apart: posting into a held loop, then draining it.
      Event gate(true), holding;
      // The held task blocks the loop thread. Once holding is signalled, every later post only
      // queues, and nothing runs until gate opens.
      loop->PostTask(base::NewClosureTask([&] {
        holding.Signal();
        gate.Wait();
      }));
      holding.Wait();
      Sink split;
      split.target = tasks;
      int64_t t0 = Now();
      for (int i = 0; i < tasks; ++i) loop->PostTask(base::NewUnretainedTask(&split, &Sink::Tick));
      int64_t t1 = Now();
      gate.Signal();
      // Waiting for the last Tick also means the held task has returned, so gate and holding can
      // go out of scope.
      split.done.Wait();
      int64_t t2 = Now();
      snprintf(line, sizeof(line), "%-11s posting alone %.0f tasks/s, running alone %.0f tasks/s", kind.name,
               tasks / Seconds(t1 - t0), tasks / Seconds(t2 - t1));
      PrintLine(line);
    }
    if (kind.type == base::LOOP_UI) {
      // A burst of 1000 posts while the UI thread is busy.
      Event gate(true), holding;
      loop->PostTask(base::NewClosureTask([&] {
        holding.Signal();
        gate.Wait();
      }));
      holding.Wait();
      // win_pump is non-null here because only the UI kind reaches this block.
      uint64_t before = win_pump->WakeUpsPosted();
      Sink burst;
      burst.target = 1000;
      for (int i = 0; i < 1000; ++i) loop->PostTask(base::NewUnretainedTask(&burst, &Sink::Tick));
      uint64_t during = win_pump->WakeUpsPosted() - before;
      gate.Signal();
      burst.done.Wait();
      snprintf(line, sizeof(line), "UI burst: 1000 posts -> %llu WM_USER+1 message(s) posted",
               static_cast<unsigned long long>(during));
      PrintLine(line);
    }
    // Stops each loop's thread before the next kind starts, so the measurements do not overlap.
    thread.Stop();
  }
  // What one pass of the UI and IO pumps costs in system calls alone: they
  // look at the message queue or the port between any two tasks.
  const int calls = 20000;
  int64_t start = Now();
  MSG msg;
  // PM_NOREMOVE leaves the queue untouched, so each pass measures only the cost of checking it.
  for (int i = 0; i < calls; ++i) {
    ::GetQueueStatus(QS_SENDMESSAGE);
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }
  double ui_pass_us = Seconds(Now() - start) * 1e6 / calls;
  // A port with no handles attached and a zero timeout: each call returns at once with nothing
  // dequeued.
  util::ScopedHandle port(::CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 0));
  start = Now();
  for (int i = 0; i < calls; ++i) {
    DWORD bytes;
    ULONG_PTR key;
    OVERLAPPED* overlapped;
    ::GetQueuedCompletionStatus(port.get(), &bytes, &key, &overlapped, 0);
  }
  double io_pass_us = Seconds(Now() - start) * 1e6 / calls;
  snprintf(line, sizeof(line), "per-pass system calls: UI queue check %.2f us, IO port check %.2f us", ui_pass_us,
           io_pass_us);
  PrintLine(line);
  return 0;
}

VYNTOOL_COMMAND("bench-runtime", "[TASKS]", RunBench);

}  // namespace
}  // namespace vyntool
