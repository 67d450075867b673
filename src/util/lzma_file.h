// Unpacking a ".lzma" file held in memory: the programs VynPack.exe carries
// (7-Zip's console tool, the graphics probes) are stored LZMA-packed in its
// resources, which keeps the installer small; they are unpacked only when
// written out.
//
// Format (the LZMA SDK's "LZMA alone"): 5 property bytes, the unpacked size
// as 8 bytes little-endian, then one LZMA stream (an end marker after the
// last byte is allowed). The size must be given (not "unknown"), so the
// output is allocated once and checked exactly.
//
// Pure (no <windows.h>); any thread; no state.
#ifndef VYN_UTIL_LZMA_FILE_H_
#define VYN_UTIL_LZMA_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace util {

// The largest unpacked size accepted: far above any carried program, and a
// bound on what a damaged size field can make us allocate.
inline constexpr uint64_t kMaxLzmaFileUnpackedSize = 256ull << 20;

// Unpacks |data| (|size| bytes, the whole file) into |out|. True only when the
// header is valid, the stream decodes without error to exactly the size the
// header gives and nothing follows the stream. On false |out| is cleared.
[[nodiscard]] bool UnpackLzmaFile(const uint8_t* data, size_t size, std::string* out);

}  // namespace util

#endif  // VYN_UTIL_LZMA_FILE_H_
