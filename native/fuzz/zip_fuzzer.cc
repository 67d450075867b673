// libFuzzer target: hostile bytes through the entry loop of the zip reader
// (minizip's container parsing, the entry info and "UT" times, the name
// check, inflating and the CRC check), the file system left out.
#include <cstddef>
#include <cstdint>

#include "fuzz/memory_zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)native::ReadZipInMemory(data, size);
  return 0;
}
