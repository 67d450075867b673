// The entry loop of the zip reader, over an output seam: the same loop
// unpacks into folders (UnzipToFolder gives it the real files) and, in the
// native build, into memory for the test and the fuzzer. No <windows.h>.
#ifndef VYN_UTIL_ARCHIVE_ZIP_UNPACK_H_
#define VYN_UTIL_ARCHIVE_ZIP_UNPACK_H_

#include <unzip.h>

#include <cstddef>
#include <string>

#include "util/archive/zip_entry.h"

namespace util {

// Where the loop puts the entries. Names are as stored, with "/" or "\"
// between components; a folder's name keeps its trailing separator when it
// had one. Called on the loop's thread, one entry at a time.
class ZipOutput {
 public:
  virtual ~ZipOutput() = default;
  // The stored 8-bit name as text (UTF-8 when |info.utf8_name|, else the
  // code page); empty when it cannot be converted.
  virtual std::wstring EntryName(const ZipEntryInfo& info) = 0;
  // A folder entry; false when the folder is not there afterwards.
  virtual bool CreateFolder(const std::wstring& name, const ZipEntryInfo& info) = 0;
  // Opens the file of a file entry for writing; false when it cannot.
  virtual bool OpenFile(const std::wstring& name, const ZipEntryInfo& info) = 0;
  // A piece of the open file's data; false stops the entry (and the loop).
  virtual bool Write(const char* data, size_t size) = 0;
  // Closes the open file. |complete| is false when its data failed (a
  // refused piece, a bad CRC, a truncated stream): no file that looks like
  // the entry may be left. False when a complete file could not be closed.
  virtual bool CloseFile(bool complete) = 0;
};

// Longest entry name the loop accepts, in characters (MAX_PATH - 1).
constexpr size_t kMaxZipEntryName = 259;

// Hands every entry of |zip| to |output| in archive order. Stops with false
// at the first entry that cannot be read, whose name is empty, longer than
// kMaxZipEntryName, or unsafe (IsSafeEntryName: absolute, "..", a stream, a
// device, a trailing dot...; never handed on), whose
// method or encryption cannot be unpacked, or that |output| refuses. True
// when every entry went through (also for no entries).
[[nodiscard]] bool UnpackZip(unzFile zip, ZipOutput& output);

}  // namespace util

#endif  // VYN_UTIL_ARCHIVE_ZIP_UNPACK_H_
