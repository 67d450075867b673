#include "util/archive/seven_zip_parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "util/archive/seven_zip_entry.h"
#include "util/archive/seven_zip_extract.h"
#include "util/archive/seven_zip_reader.h"

namespace util {
namespace {

constexpr UInt32 kNone = 0xFFFFFFFF;
// How often a thread that waits looks at the cancel flag, which is set from
// outside without a notification.
constexpr auto kCancelPoll = std::chrono::milliseconds(20);

std::atomic<SevenZipParallelObserverForTesting*> g_observer{nullptr};

// What the threads of one run share.
class ParallelRun {
 public:
  ParallelRun(SevenZipReader& reader, const SevenZipUnpackOptions& options,
              const std::vector<UInt32>& same_path_before)
      : reader_(reader),
        db_(reader.db()),
        options_(options),
        same_path_before_(same_path_before),
        observer_(g_observer.load()),
        sequenced_(NextWithoutData(0)) {
    if (same_path_before_.empty()) return;
    awaited_.assign(db_.NumFiles, 0);
    finished_.assign(db_.NumFiles, 0);
    for (UInt32 before : same_path_before_)
      if (before != kNone) awaited_[before] = 1;
  }

  bool Cancelled() const {
    return options_.cancel && options_.cancel->load(std::memory_order_relaxed);
  }
  // Whether the work on entry |index| must stop: a cancel, or the failure of
  // an earlier entry.
  bool StopAt(UInt32 index) const {
    return Cancelled() || index > first_failure_.load(std::memory_order_relaxed);
  }

  // The calling thread: the entries without data, in archive order.
  void RunEntriesWithoutData() {
    std::vector<UInt16> buffer;
    std::wstring name;
    for (UInt32 i = 0; i < db_.NumFiles; ++i) {
      if (db_.FileToFolder[i] != kNone) continue;
      if (StopAt(i)) break;
      const UInt32 next = NextWithoutData(i + 1);
      if (!WaitForSamePathBefore(i)) break;
      const int r = RunEntry(reader_, i, *output_, &buffer, &name);
      if (r != 0) break;
      Sequenced(next);
    }
    Sequenced(db_.NumFiles);  // nothing more to wait for (or a stop)
  }

  // A block thread: blocks in turn while there are any.
  void RunBlocks(SevenZipReader& reader, SevenZipOutput& lane) {
    std::vector<UInt16> buffer;
    std::wstring name;
    UInt64 cost = 0;
    for (UInt32 folder; (folder = TakeBlock(&cost)) != kNone;) {
      if (observer_) observer_->BlockTaken(folder);
      for (UInt32 i = db_.FolderToFile[folder]; i < db_.FolderToFile[folder + 1]; ++i) {
        if (db_.FileToFolder[i] != folder) continue;
        if (!WaitForEntriesBefore(i) || !WaitForSamePathBefore(i)) break;
        if (RunEntry(reader, i, lane, &buffer, &name) != 0) break;
      }
      ReleaseBlock(cost);
    }
  }

  void set_output(SevenZipOutput* output) { output_ = output; }
  // Called once every thread has ended.
  SevenZipRunResult Result() const {
    SevenZipRunResult result;
    if (failed_ != kNone) {
      result.code = code_;
      result.message = message_;
      result.failed = failed_;
    } else if (done_.load() < db_.NumFiles) {
      result.code = k7zCancelled;  // only a cancel leaves entries undone
    }
    return result;
  }

 private:
  UInt32 NextWithoutData(UInt32 from) const {
    while (from < db_.NumFiles && db_.FileToFolder[from] != kNone) ++from;
    return from;
  }

  // One entry, with |reader| and |output|; 0 when it was done (or skipped).
  int RunEntry(SevenZipReader& reader, UInt32 index, SevenZipOutput& output,
               std::vector<UInt16>* buffer, std::wstring* name) {
    int r = 0;
    const char* message = nullptr;
    // An exception from the output (a library under it) must not end the
    // process from a block thread: it fails the entry.
    try {
      if (!SevenZipEntryName(db_, index, buffer, name)) {
        r = k7zNoMemory;
      } else if (SzArEx_IsDir(&db_, index)) {
        r = CreateSevenZipFolder(db_, index, *name, output, &message);
      } else {
        r = WriteSevenZipFile(reader, index, *name, output, [this, index] { return StopAt(index); },
                              &message);
      }
    } catch (const std::bad_alloc&) {
      r = k7zNoMemory;
    } catch (...) {
      r = k7zOutputError;
      message = "can not write output file";
    }
    if (r != 0 && r != kEntrySkipped && r != kEntryStopped) Fail(index, r, message);
    if (!awaited_.empty() && awaited_[index]) Finished(index);
    if (r == 0 || r == kEntrySkipped) {
      done_.fetch_add(1);
      return 0;
    }
    return r;
  }

  void Fail(UInt32 index, int code, const char* message) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index < failed_) {
      failed_ = index;
      code_ = code;
      message_ = message;
      first_failure_.store(index);
    }
    changed_.notify_all();
  }

  void Sequenced(UInt32 upto) {
    std::lock_guard<std::mutex> lock(mutex_);
    sequenced_ = std::max(sequenced_, upto);
    changed_.notify_all();
  }
  // Waits until every entry without data before |index| is done; false when
  // the work on |index| must stop instead.
  bool WaitForEntriesBefore(UInt32 index) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (sequenced_ <= index && !StopAt(index)) changed_.wait_for(lock, kCancelPoll);
    return !StopAt(index);
  }

  // An entry that names the path of an earlier one is written after it, as
  // on one thread: waits until that one is over; false when the work on
  // |index| must stop instead (which its failure also brings).
  bool WaitForSamePathBefore(UInt32 index) {
    if (same_path_before_.empty() || same_path_before_[index] == kNone) return !StopAt(index);
    const UInt32 before = same_path_before_[index];
    std::unique_lock<std::mutex> lock(mutex_);
    while (!finished_[before] && !StopAt(index)) changed_.wait_for(lock, kCancelPoll);
    return !StopAt(index);
  }
  void Finished(UInt32 index) {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_[index] = 1;
    changed_.notify_all();
  }

  // The next block, once the memory budget has room for it (or no other
  // block is in flight); kNone when no block is left or the run stops
  // before the next one's entries.
  UInt32 TakeBlock(UInt64* cost) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (next_block_ >= db_.db.NumFolders || StopAt(db_.FolderToFile[next_block_])) return kNone;
      const UInt64 need = reader_.MemoryFor(next_block_);
      if (in_flight_ == 0 || need <= options_.memory_budget - std::min(in_use_, options_.memory_budget)) {
        in_use_ += need;
        ++in_flight_;
        *cost = need;
        return next_block_++;
      }
      if (observer_) observer_->WaitingForMemory(next_block_);
      changed_.wait_for(lock, kCancelPoll);
    }
  }
  void ReleaseBlock(UInt64 cost) {
    std::lock_guard<std::mutex> lock(mutex_);
    in_use_ -= cost;
    --in_flight_;
    changed_.notify_all();
  }

  SevenZipReader& reader_;
  const CSzArEx& db_;
  const SevenZipUnpackOptions& options_;
  const std::vector<UInt32>& same_path_before_;  // empty: no two entries share a path
  SevenZipParallelObserverForTesting* const observer_;
  std::vector<char> awaited_;  // a later entry names the same path
  SevenZipOutput* output_ = nullptr;

  std::mutex mutex_;
  std::condition_variable changed_;
  UInt32 sequenced_;  // entries without data before this one are done
  UInt32 next_block_ = 0;
  UInt64 in_use_ = 0;
  unsigned in_flight_ = 0;
  std::vector<char> finished_;  // awaited entries that are over (done or not)
  UInt32 failed_ = kNone;  // the earliest failed entry, its code and text
  int code_ = 0;
  const char* message_ = nullptr;
  std::atomic<UInt32> first_failure_{kNone};
  std::atomic<UInt32> done_{0};
};

}  // namespace

void SetSevenZipParallelObserverForTesting(SevenZipParallelObserverForTesting* observer) {
  g_observer.store(observer);
}

bool UnpackBlocksInParallel(SevenZipReader& reader, SevenZipOutput& output,
                            const SevenZipUnpackOptions& options,
                            const std::vector<UInt32>& same_path_before,
                            SevenZipRunResult* result) {
  const CSzArEx& db = reader.db();
  const unsigned wanted = unsigned(std::min<UInt64>(options.threads, db.db.NumFolders));
  std::vector<std::unique_ptr<SevenZipReader>> readers;
  std::vector<std::unique_ptr<SevenZipOutput>> lanes;
  for (unsigned i = 0; i < wanted; ++i) {
    std::unique_ptr<SevenZipReader> worker = reader.NewWorker();
    std::unique_ptr<SevenZipOutput> lane = worker ? output.NewLane() : nullptr;
    if (!lane) break;
    readers.push_back(std::move(worker));
    lanes.push_back(std::move(lane));
  }
  if (readers.size() < 2) return false;

  ParallelRun run(reader, options, same_path_before);
  run.set_output(&output);
  {
    // Declared last: joined first, while what the threads use still exists.
    std::vector<std::jthread> threads;
    for (size_t i = 0; i < readers.size(); ++i) {
      try {
        threads.emplace_back([&run, &r = *readers[i], &l = *lanes[i]] { run.RunBlocks(r, l); });
      } catch (const std::system_error&) {
        break;  // fewer threads; the ones started take every block
      }
    }
    if (threads.empty()) return false;
    run.RunEntriesWithoutData();
  }
  *result = run.Result();
  return true;
}

}  // namespace util
