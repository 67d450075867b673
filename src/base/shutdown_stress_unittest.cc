// Shutdown under load: the IO, file and log threads stop, in the process's
// order, while other threads keep posting to them through the registry and
// logging. Nothing may hang or crash, and every task must be either run or
// dropped with its counted target released.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/at_exit.h"
#include "base/log_assist.h"
#include "base/message_loop.h"
#include "base/thread.h"
#include "base/thread_registry.h"
#include "util/text_convert.h"

namespace base {
namespace {

std::atomic<int> g_ran{0};
std::atomic<int> g_released{0};

class Work : public RefCountedThreadSafe<Work> {
 public:
  void Do() { g_ran.fetch_add(1); }

 private:
  friend class RefCountedThreadSafe<Work>;
  ~Work() { g_released.fetch_add(1); }
};

TEST(ShutdownStressTest, StoppingThreadsWhilePostingNeitherHangsNorLeaks) {
  constexpr int kPosters = 4;
  constexpr int kPerPoster = 3000;
  simlog::LogAssist log;
  AtExitRegistry at_exit;
  MessageLoop ui_loop(LOOP_UI);
  SetThreadLoop(THREAD_UI, &ui_loop);

  Thread io("io_thread"), file("file_thread");
  ThreadOptions io_options;
  io_options.message_loop_type = LOOP_IO;
  ASSERT_TRUE(io.Start(io_options));
  ASSERT_TRUE(file.Start());
  SetThreadLoop(THREAD_IO, io.message_loop());
  SetThreadLoop(THREAD_FILE, file.message_loop());

  char temp[MAX_PATH];
  ::GetTempPathA(MAX_PATH, temp);
  std::string folder = std::string(temp) + "vynstress_" + std::to_string(::GetCurrentProcessId());
  log.SetPrefix("Stress");
  log.Init(3, util::AnsiToWide(folder));

  // Each poster posts a third before the stop begins, a third while the
  // threads stop, and the rest once they have stopped (all dropped).
  std::atomic<int> posted{0};
  std::atomic<bool> stopped{false};
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      for (int i = 0; i < kPerPoster; ++i) {
        if (i == kPerPoster * 2 / 3)
          while (!stopped.load()) ::Sleep(1);
        Work* work = new Work;
        int id = (i % 2) ? THREAD_IO : THREAD_FILE;
        if (i % 7 == 0)
          PostDelayedTaskToThread(id, NewCountedTask(work, &Work::Do), 1000);
        else
          PostTaskToThread(id, NewCountedTask(work, &Work::Do));
        if (i % 10 == 0) log.Log("stress.cc", p, 3, "poster " + std::to_string(p) + " at " + std::to_string(i), true);
        posted.fetch_add(1);
      }
    });
  }

  // Let the UI thread forward log lines while the posters are at it, then
  // stop the workers in the process's order mid-stream.
  while (posted.load() < kPosters * kPerPoster / 3) {
    ui_loop.PostDelayedTask(NewClosureTask([] {}), 1000);
    ui_loop.PostQuit();
    ui_loop.Run();
  }
  io.Stop();
  file.Stop();
  log.StopLogThread();
  stopped.store(true);
  for (std::thread& t : posters) t.join();
  ui_loop.PostQuit();
  ui_loop.Run();  // forwarding after the log thread stopped drops the lines

  EXPECT_EQ(GetThreadLoop(THREAD_IO), nullptr);
  EXPECT_EQ(GetThreadLoop(THREAD_FILE), nullptr);
  EXPECT_GT(g_ran.load(), 0);
  EXPECT_LE(g_ran.load(), kPosters * kPerPoster * 2 / 3);  // the last third never runs
  EXPECT_EQ(g_released.load(), kPosters * kPerPoster);

  for (const char* name : {"\\Stress0.log", "\\Stress1.log"}) ::DeleteFileA((folder + name).c_str());
  ::RemoveDirectoryA(folder.c_str());
}

}  // namespace
}  // namespace base
