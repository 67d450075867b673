// libFuzzer target: hostile bytes through the 7z extraction loop (the LZMA
// SDK's database parsing, the name checks, streamed LZMA/LZMA2 blocks and
// whole-block decoding, CRC checks, the helper thread's hand-over, blocks on
// several threads), with an
// output that keeps nothing but checks what the loop hands it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "util/archive/entry_name.h"
#include "util/archive/seven_zip_reader.h"
#include "util/archive/seven_zip_unpack.h"

namespace {

// Traps on anything the loop must never do: an unsafe name reaching the
// file system, or bytes written to no open file.
class CheckingOutput : public util::SevenZipOutput {
 public:
  Open CreateFolder(const std::wstring& name) override {
    Check(util::IsSafeEntryName(name));
    return Open::kOpened;
  }
  Open OpenFile(const std::wstring& name, UInt64) override {
    Check(util::IsSafeEntryName(name) && !open_);
    open_ = true;
    return Open::kOpened;
  }
  bool Write(const Byte* data, size_t size) override {
    Check(open_ && size > 0);
    // Touch the first and last byte: ASan reports a piece outside its buffer.
    sum_ += data[0] + data[size - 1];
    return true;
  }
  bool CloseFile() override {
    Check(open_);
    open_ = false;
    return true;
  }
  void SetAttributes(const std::wstring& name, UInt32) override {
    Check(util::IsSafeEntryName(name));
  }
  void DiscardFile() override {
    Check(open_);
    open_ = false;
  }
  std::unique_ptr<util::SevenZipOutput> NewLane() override {
    return std::make_unique<CheckingOutput>();
  }

 private:
  static void Check(bool ok) {
    if (!ok) abort();
  }
  bool open_ = false;
  unsigned sum_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  util::SevenZipReader reader;
  reader.OpenMemory(data, size);
  // Half the inputs stream every entry through the helper thread, in pieces
  // small enough that the decoder runs ahead within small windows.
  if (size % 2) reader.SetPiecesForTest(512, 0);
  // Half of each decode archives of several blocks on three threads, with
  // no memory to spare for every fourth (one block at a time).
  util::SevenZipUnpackOptions options;
  options.threads = size % 4 < 2 ? 1 : 3;
  if (size % 8 < 4) options.memory_budget = 0;
  CheckingOutput output;
  const char* message = nullptr;
  (void)util::Unpack7z(reader, output, &message, options);
  return 0;
}
