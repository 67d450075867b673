// For the tests of the side-by-side 7z path through the real folders: while
// one is alive, the first two blocks a run's threads take wait for each
// other before their entries (each at most kBound). Only two block threads
// at work at once pass; the one-thread loop never takes a block at all, and
// a run left with one block thread waits out the bound. Either way Met()
// is false and the test fails.
#ifndef VYN_UTIL_ARCHIVE_TESTDATA_TWO_BLOCKS_AT_ONCE_H_
#define VYN_UTIL_ARCHIVE_TESTDATA_TWO_BLOCKS_AT_ONCE_H_

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "util/archive/seven_zip_parallel.h"

namespace util::testing {

class TwoBlocksAtOnce : public SevenZipParallelObserverForTesting {
 public:
  static constexpr auto kBound = std::chrono::seconds(20);

  TwoBlocksAtOnce() { SetSevenZipParallelObserverForTesting(this); }
  ~TwoBlocksAtOnce() override { SetSevenZipParallelObserverForTesting(nullptr); }
  TwoBlocksAtOnce(const TwoBlocksAtOnce&) = delete;
  TwoBlocksAtOnce& operator=(const TwoBlocksAtOnce&) = delete;

  void BlockTaken(UInt32) override {
    std::unique_lock<std::mutex> lock(mutex_);
    if (++taken_ > 2) return;
    changed_.notify_all();
    if (!changed_.wait_for(lock, kBound, [this] { return taken_ >= 2; })) missed_ = true;
  }

  // Whether two blocks were taken and in flight together, neither after
  // waiting out its bound.
  bool Met() {
    std::lock_guard<std::mutex> lock(mutex_);
    return taken_ >= 2 && !missed_;
  }
  // Blocks taken so far by the block threads.
  int taken() {
    std::lock_guard<std::mutex> lock(mutex_);
    return taken_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int taken_ = 0;
  bool missed_ = false;
};

}  // namespace util::testing

#endif  // VYN_UTIL_ARCHIVE_TESTDATA_TWO_BLOCKS_AT_ONCE_H_
