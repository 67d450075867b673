/*
 * Reads the header of minizip's current entry into a ZipEntryInfo and streams that entry's data
 * out in pieces. ReadZipEntryInfo copies the name, flags, method, low attribute byte and DOS date.
 * It then lets ReadUnixTimes scan the extra fields for the timestamp field and turn its Unix
 * seconds into 100 ns ticks since 1601. ReadZipEntryData opens the entry, feeds the sink until the
 * data ends or the sink refuses, and always closes the entry.
 */
#include "util/archive/zip_entry.h"

#include <cstring>
#include <vector>

namespace util {
namespace {

constexpr size_t kPiece = 16384;
constexpr uLong kUtf8NameFlag = 1u << 11;
constexpr uLong kEncryptedFlag = 1u;
constexpr uLong kDeflated = 8;

uint64_t FileTimeOfUnix(uint32_t seconds) {
  // Seconds are shifted to the 1601 epoch and then scaled to 100 ns ticks; for example, 0 seconds
  // gives 116444736000000000.
  return (uint64_t(seconds) + 11644473600ULL) * 10000000ULL;
}

}  // namespace

bool ReadUnixTimes(const unsigned char* extra, size_t size, ZipEntryInfo* entry) {
  for (size_t at = 0; at + 4 <= size;) {
    unsigned id = extra[at] | extra[at + 1] << 8;
    size_t length = extra[at + 2] | extra[at + 3] << 8;
    const unsigned char* data = extra + at + 4;
    // Each field is a 2-byte id and a 2-byte length, both little-endian; a field whose length runs
    // past the end stops the scan.
    at += 4 + length;
    if (at > size) break;
    // Fields of any other id, or with no room for the flags byte, are skipped by their length.
    if (id != 0x5455 || length < 1) continue;
    // Flags, then the times they announce (modification, access, creation),
    // each a 32-bit Unix time.
    unsigned flags = data[0];
    size_t pos = 1;
    uint64_t times[3] = {};
    bool present[3] = {};
    for (int i = 0; i < 3; ++i) {
      // A flagged time that does not fit in the field's length is treated as absent, so the flags
      // and the data need not agree.
      if (!(flags & (1u << i)) || pos + 4 > length) continue;
      uint32_t v;
      memcpy(&v, data + pos, 4);
      times[i] = FileTimeOfUnix(v);
      present[i] = true;
      pos += 4;
    }
    // Only the first matching field is used: if it lacks a modification time, the result is false
    // without looking further.
    if (!present[0]) return false;
    entry->has_unix_times = true;
    entry->modified = times[0];
    // A missing access or creation time falls back to the modification time.
    entry->accessed = present[1] ? times[1] : times[0];
    entry->created = present[2] ? times[2] : times[0];
    return true;
  }
  return false;
}

bool ReadZipEntryInfo(unzFile zip, ZipEntryInfo* entry) {
  unz_file_info64 info = {};
  char name[1024];
  std::vector<unsigned char> extra(65536);
  if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), extra.data(), uLong(extra.size()),
                              nullptr, 0) != UNZ_OK)
    return false;
  if (info.size_filename == 0 || info.size_filename >= sizeof(name)) return false;
  entry->name.assign(name, info.size_filename);
  entry->utf8_name = (info.flag & kUtf8NameFlag) != 0;
  entry->encrypted = (info.flag & kEncryptedFlag) != 0;
  entry->method = uint32_t(info.compression_method);
  entry->attributes = uint32_t(info.external_fa) & 0xFF;
  entry->dos_date = uint32_t(info.dosDate);
  entry->has_unix_times = false;
  const size_t extra_size = info.size_file_extra < extra.size() ? info.size_file_extra : extra.size();
  (void)ReadUnixTimes(extra.data(), extra_size, entry);
  return true;
}

bool IsExtractableZipEntry(const ZipEntryInfo& entry) {
  return !entry.encrypted && (entry.method == 0 || entry.method == kDeflated);
}

bool ReadZipEntryData(unzFile zip, const ZipSink& sink) {
  bool ok = unzOpenCurrentFile(zip) == UNZ_OK;
  std::vector<char> piece(kPiece);
  while (ok) {
    int n = unzReadCurrentFile(zip, piece.data(), unsigned(piece.size()));
    // An n of 0 marks the end of the data; a negative n is a minizip error.
    if (n == 0) break;
    if (n < 0 || !sink(piece.data(), size_t(n))) ok = false;
  }
  // Closing checks the CRC of everything read.
  if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
  return ok;
}

}  // namespace util
