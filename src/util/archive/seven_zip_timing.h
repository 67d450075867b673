// Where an extraction's time goes on the output side: every call of the
// output (and of its lanes, one per block thread) timed and summed by kind,
// for the benchmark's breakdown (`vyntool extract7z --times`). What the
// threads spend outside these calls is decoding and checking. No <windows.h>.
#ifndef VYN_UTIL_ARCHIVE_SEVEN_ZIP_TIMING_H_
#define VYN_UTIL_ARCHIVE_SEVEN_ZIP_TIMING_H_

#include <atomic>
#include <cstdint>
#include <memory>

#include "util/archive/seven_zip_unpack.h"

namespace util {

// Nanoseconds of wall time inside each kind of call, summed over threads
// (so they can add up to more than the run's wall time).
struct SevenZipOutputTimes {
  std::atomic<uint64_t> folder_ns{0};      // CreateFolder
  std::atomic<uint64_t> open_ns{0};        // OpenFile (creation, the size set)
  std::atomic<uint64_t> write_ns{0};       // Write
  std::atomic<uint64_t> close_ns{0};       // CloseFile and DiscardFile
  std::atomic<uint64_t> attributes_ns{0};  // SetAttributes
  std::atomic<uint64_t> written_bytes{0};
  std::atomic<uint64_t> files{0};          // files opened
};

// |inner| with every call timed into |times| (which outlives the result);
// its lanes are timed into the same sums.
[[nodiscard]] std::unique_ptr<SevenZipOutput> TimedSevenZipOutput(SevenZipOutput& inner,
                                                                  SevenZipOutputTimes* times);

}  // namespace util

#endif  // VYN_UTIL_ARCHIVE_SEVEN_ZIP_TIMING_H_
