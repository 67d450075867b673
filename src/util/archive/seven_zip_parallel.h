// The solid blocks ("folders") of a 7z archive decoded side by side: each
// block on one worker thread with a reader of its own (SevenZipReader::
// NewWorker), writing its entries through a lane of the output as it
// produces them. The calling thread meanwhile handles the entries without
// data (folders, empty files) in archive order, and every file entry waits
// until those before it are done, so a file never comes before its folder.
//
// The outcome is the one-thread loop's (Unpack7z):
//  - Blocks are started in archive order, as many at a time as the threads
//    and the memory budget allow (each holds its window, or its whole block
//    for the methods the SDK decodes whole); one block always runs.
//  - The failure reported is the one of the earliest entry in archive order,
//    not the first one any thread met: a failure at entry i stops the work on
//    entries after i at once (their open files are discarded), while the
//    entries before i run on, as they would have without it.
//  - An entry that names the path of an earlier one (the same name in
//    another case, say) is written only once that one is over, so the
//    later entry's file is what stays, as on one thread.
//  - A cancel stops every thread at its next piece; open files are
//    discarded; the run ends with k7zCancelled unless an entry failed.
// Threads are joined before UnpackBlocksInParallel returns. No <windows.h>.
#ifndef VYN_UTIL_ARCHIVE_SEVEN_ZIP_PARALLEL_H_
#define VYN_UTIL_ARCHIVE_SEVEN_ZIP_PARALLEL_H_

#include <7zTypes.h>

#include <vector>

#include "util/archive/seven_zip_unpack.h"

namespace util {

class SevenZipReader;

constexpr UInt32 kNoSevenZipEntry = 0xFFFFFFFF;

// How an extraction run ended: a SevenZipResult or decoder code, the text of
// 11 and 23, and the entry that failed (kNoSevenZipEntry for none).
struct SevenZipRunResult {
  int code = 0;
  const char* message = nullptr;
  UInt32 failed = kNoSevenZipEntry;
};

// Unpacks every entry of |reader|'s opened database (names already checked)
// on up to |options|.threads block threads. |same_path_before| is empty, or
// holds for each entry the last earlier entry that names the same path
// (kNoSevenZipEntry for none). False, with nothing written, when no second
// reader, lane or thread can be had: the caller goes on alone.
[[nodiscard]] bool UnpackBlocksInParallel(SevenZipReader& reader, SevenZipOutput& output,
                                          const SevenZipUnpackOptions& options,
                                          const std::vector<UInt32>& same_path_before,
                                          SevenZipRunResult* result);

// What the block threads of a run do, told as it happens, so that a test
// can tell the side-by-side path from the one-thread loop (which tells
// nothing) and hold a block until another one is in flight.
class SevenZipParallelObserverForTesting {
 public:
  virtual ~SevenZipParallelObserverForTesting() = default;
  // A block thread has taken |block| and is about to handle its entries.
  // No lock of the run is held: the call may wait.
  virtual void BlockTaken(UInt32 block) { (void)block; }
  // A block thread waits with |block| until the blocks in flight leave
  // memory for it. Called with the run's lock held: must return at once.
  virtual void WaitingForMemory(UInt32 block) { (void)block; }
};

// Sets the observer of the runs that start from now on (null: none, the
// product's case). Not while a run is going on.
void SetSevenZipParallelObserverForTesting(SevenZipParallelObserverForTesting* observer);

}  // namespace util

#endif  // VYN_UTIL_ARCHIVE_SEVEN_ZIP_PARALLEL_H_
