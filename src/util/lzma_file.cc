#include "util/lzma_file.h"

#include <LzmaDec.h>

#include <cstdlib>

namespace util {
namespace {

constexpr size_t kHeaderSize = LZMA_PROPS_SIZE + 8;

void* SdkAlloc(ISzAllocPtr, size_t size) { return std::malloc(size); }
void SdkFree(ISzAllocPtr, void* address) { std::free(address); }
const ISzAlloc kSdkAlloc = {SdkAlloc, SdkFree};

}  // namespace

bool UnpackLzmaFile(const uint8_t* data, size_t size, std::string* out) {
  out->clear();
  if (!data || size < kHeaderSize) return false;
  uint64_t unpacked = 0;
  for (int i = 7; i >= 0; --i) unpacked = (unpacked << 8) | data[LZMA_PROPS_SIZE + i];
  // All ones is "size unknown"; the bound covers it as well.
  if (unpacked > kMaxLzmaFileUnpackedSize) return false;
  out->resize(static_cast<size_t>(unpacked));
  SizeT out_size = out->size();
  SizeT in_size = size - kHeaderSize;
  ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
  SRes result = LzmaDecode(reinterpret_cast<Byte*>(out->data()), &out_size, data + kHeaderSize,
                           &in_size, data, LZMA_PROPS_SIZE, LZMA_FINISH_END, &status, &kSdkAlloc);
  // FINISH_END makes the decoder read an end marker that sits right at the
  // given size; a stream without one ends "maybe finished" at that size.
  bool complete = status == LZMA_STATUS_FINISHED_WITH_MARK ||
                  status == LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK;
  if (result != SZ_OK || !complete || out_size != out->size() || in_size != size - kHeaderSize) {
    out->clear();
    return false;
  }
  return true;
}

}  // namespace util
