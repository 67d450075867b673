/*
 * Wraps a SevenZipOutput so that each forwarded call's wall time, plus file and byte counts, is
 * added to one shared SevenZipOutputTimes. Timed measures a call with a scoped clock, and
 * TimedOutput routes every output method through it except the two after-run notes, which pass
 * straight through. NewLane wraps each inner lane the same way and owns it, so every thread adds
 * into the same atomic sums.
 */
#include "util/archive/seven_zip_timing.h"

#include <chrono>
#include <utility>

namespace util {
namespace {

// |call|'s result, its wall time added to |sum| (however it returns).
template <typename Call>
auto Timed(std::atomic<uint64_t>& sum, Call call) {
  // The time is added in the destructor, so it is counted after call() returns and also when it
  // throws.
  struct Clock {
    std::atomic<uint64_t>& sum;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    ~Clock() {
      sum += uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count());
    }
  } clock{sum};
  // Returning a void call's result is allowed, so this one helper also serves SetAttributes and
  // DiscardFile.
  return call();
}

class TimedOutput : public SevenZipOutput {
 public:
  TimedOutput(SevenZipOutput& inner, std::unique_ptr<SevenZipOutput> owned,
              SevenZipOutputTimes* times)
      : inner_(inner), owned_(std::move(owned)), times_(times) {}

  Open CreateFolder(const std::wstring& name) override {
    return Timed(times_->folder_ns, [&]() { return inner_.CreateFolder(name); });
  }
  Open OpenFile(const std::wstring& name, UInt64 size) override {
    // Counted before the inner call, so opens that fail or are skipped are counted too.
    ++times_->files;
    return Timed(times_->open_ns, [&]() { return inner_.OpenFile(name, size); });
  }
  bool Write(const Byte* data, size_t size) override {
    times_->written_bytes += size;
    return Timed(times_->write_ns, [&]() { return inner_.Write(data, size); });
  }
  bool CloseFile() override {
    return Timed(times_->close_ns, [&]() { return inner_.CloseFile(); });
  }
  void SetAttributes(const std::wstring& name, UInt32 attributes) override {
    Timed(times_->attributes_ns, [&]() { inner_.SetAttributes(name, attributes); });
  }
  void DiscardFile() override {
    Timed(times_->close_ns, [&]() { inner_.DiscardFile(); });
  }
  void OpenFailed(const std::wstring& name) override { inner_.OpenFailed(name); }
  void Redirected(const std::wstring& name) override { inner_.Redirected(name); }
  std::unique_ptr<SevenZipOutput> NewLane() override {
    std::unique_ptr<SevenZipOutput> lane = inner_.NewLane();
    if (!lane) return nullptr;
    // The reference is taken before the move; moving the unique_ptr leaves the lane where it is,
    // so inner_ and owned_ name the same object.
    SevenZipOutput& lane_ref = *lane;
    return std::make_unique<TimedOutput>(lane_ref, std::move(lane), times_);
  }

 private:
  SevenZipOutput& inner_;
  std::unique_ptr<SevenZipOutput> owned_;  // a lane's
  SevenZipOutputTimes* times_;
};

}  // namespace

std::unique_ptr<SevenZipOutput> TimedSevenZipOutput(SevenZipOutput& inner,
                                                    SevenZipOutputTimes* times) {
  return std::make_unique<TimedOutput>(inner, nullptr, times);
}

}  // namespace util
