/*
 * Test support for fetcher tests. ChunkLog records the byte count after each chunk a fetcher
 * writes. ExpectedResumeProgress recomputes the progress reports a resume should make from that
 * log. FetcherTest runs a UI loop on the test thread and an IO thread, both registered with the
 * thread registry. Tests drive the UI loop with RunUntil or RunFor, so UI-thread callbacks run
 * only inside those calls.
 */
#include "net/fetcher_test_fixture.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/task.h"
#include "base/thread_registry.h"
#include "base/time_ticks.h"

namespace net {

URLFetcher::ChunkObserver ChunkLog::Observer(std::function<void(URLFetcher*, size_t)> then) {
  // The returned callback captures this, so the log must outlive every fetcher it is attached to.
  return [this, then](URLFetcher* fetcher, uint32_t bytes_done) {
    size_t count;
    {
      // The lock lets Ends and Count read the log while the callback appends to it.
      std::lock_guard<std::mutex> hold(lock_);
      ends_.push_back(bytes_done);
      count = ends_.size();
    }
    // Called outside the lock with the 1-based count including this chunk, so the hook may read
    // the log itself.
    if (then) then(fetcher, count);
  };
}

std::vector<uint32_t> ChunkLog::Ends() const {
  std::lock_guard<std::mutex> hold(lock_);
  return ends_;
}

size_t ChunkLog::Count() const {
  std::lock_guard<std::mutex> hold(lock_);
  return ends_.size();
}

std::vector<float> ExpectedResumeProgress(const std::vector<uint32_t>& chunk_ends,
                                          uint32_t range_start, uint32_t content_length,
                                          uint32_t progress_base) {
  std::vector<float> reports;
  // Counting starts at the range start, so the first chunk's size is its end minus range_start.
  uint32_t previous = range_start, since_report = 0;
  for (uint32_t end : chunk_ends) {
    since_report += end - previous;
    previous = end;
    // Example: with range_start 10000 and content_length 390000, a chunk ending at 170000 brings
    // the count to 160000, which triggers a report of 170000/400000 = 0.425 and resets the count.
    if (since_report >= 153601) {
      since_report = 0;
      reports.push_back(static_cast<float>((end - progress_base) /
                                           (static_cast<double>(content_length) + range_start)));
    }
  }
  return reports;
}

void FetcherTest::SetUp() {
  ASSERT_TRUE(standin_.ok());
  // The UI loop belongs to the test thread and must be registered before any fetcher posts UI
  // work.
  ui_loop_ = std::make_unique<base::MessageLoop>(base::LOOP_UI);
  base::SetThreadLoop(base::THREAD_UI, ui_loop_.get());
  base::ThreadOptions options;
  options.message_loop_type = base::LOOP_IO;
  ASSERT_TRUE(io_thread_.Start(options));
  base::SetThreadLoop(base::THREAD_IO, io_thread_.message_loop());
}

void FetcherTest::TearDown() {
  // The IO thread stops before the UI loop goes, so no IO task can post to a freed loop.
  io_thread_.Stop();
  ui_loop_.reset();
}

bool FetcherTest::RunUntil(const std::function<bool()>& done, int timeout_ms) {
  base::TimeTicks deadline = base::NowTicks() + static_cast<base::TimeDelta>(timeout_ms) * 1000;
  bool met = false;
  // Each poll either quits the loop or schedules itself again, so Run returns only on success or
  // after the deadline; met tells the two apart.
  std::function<void()> poll = [&] {
    if (done()) {
      met = true;
      ui_loop_->PostQuit();
    } else if (base::NowTicks() >= deadline) {
      ui_loop_->PostQuit();
    } else {
      ui_loop_->PostDelayedTask(base::NewClosureTask(poll), 5000);
    }
  };
  ui_loop_->PostTask(base::NewClosureTask(poll));
  ui_loop_->Run();
  return met;
}

void FetcherTest::RunFor(int ms) {
  base::TimeTicks end = base::NowTicks() + static_cast<base::TimeDelta>(ms) * 1000;
  // The extra second keeps RunUntil's own timeout from ending the wait before the end time.
  RunUntil([end] { return base::NowTicks() >= end; }, ms + 1000);
}

std::string FetcherTest::Pattern(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  // A fixed congruential sequence, so the same size and seed always give the same bytes; each byte
  // is the state's top 8 bits.
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    bytes[i] = static_cast<char>(x >> 24);
  }
  return bytes;
}

std::string FetcherTest::ReadFileBytes(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  std::ostringstream bytes;
  // A file that cannot be opened yields the empty string.
  bytes << in.rdbuf();
  return bytes.str();
}

bool FetcherTest::FileExists(const std::wstring& path) {
  // Any existing path counts, directories included.
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace net
