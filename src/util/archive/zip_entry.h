// The bytes-level half of the zip reader: what one entry of zlib's minizip
// reader says about itself, and its data pumped out through a callback. No
// <windows.h>: the native fuzzer runs this over hostile input. The name stays
// 8-bit here; the extraction loop converts it (code page or UTF-8).
#ifndef VYN_UTIL_ARCHIVE_ZIP_ENTRY_H_
#define VYN_UTIL_ARCHIVE_ZIP_ENTRY_H_

#include <unzip.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace util {

struct ZipEntryInfo {
  std::string name;          // as stored (no terminator, never empty)
  bool utf8_name = false;    // general-purpose flag bit 11
  bool encrypted = false;
  uint32_t method = 0;       // 0 stored, 8 deflated, others unsupported
  uint32_t attributes = 0;   // the low (MS-DOS) attribute bits as stored
  uint32_t dos_date = 0;     // DOS date (high word) and time (low word)
  // From the "UT" extra field, in FILETIME units (100 ns since 1601).
  bool has_unix_times = false;
  uint64_t modified = 0, accessed = 0, created = 0;
};

// Reads the current entry of |zip|. False when minizip cannot, or the name
// is empty or longer than 1023 bytes.
[[nodiscard]] bool ReadZipEntryInfo(unzFile zip, ZipEntryInfo* entry);

// Parses the "UT" extended timestamp field out of |size| bytes of extra
// fields; false when there is none with a modification time.
[[nodiscard]] bool ReadUnixTimes(const unsigned char* extra, size_t size, ZipEntryInfo* entry);

// Stored and deflated plain entries are real data; minizip would hand out
// other methods' bytes (BZip2...) and encrypted bytes as they are.
[[nodiscard]] bool IsExtractableZipEntry(const ZipEntryInfo& entry);

// Receives consecutive pieces of an entry's data; false stops the reading.
using ZipSink = std::function<bool(const char* data, size_t size)>;

// Opens the current entry, hands its data to |sink| in pieces of at most
// 16,384 bytes and closes it, which checks the CRC. False when any of it
// fails or the sink refused a piece.
[[nodiscard]] bool ReadZipEntryData(unzFile zip, const ZipSink& sink);

}  // namespace util

#endif  // VYN_UTIL_ARCHIVE_ZIP_ENTRY_H_
