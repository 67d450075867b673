// One entry of a 7z extraction run, shared by the one-thread loop
// (seven_zip_unpack.cc) and the block threads (seven_zip_parallel.cc): its
// name, its file decoded and written, its attributes. No <windows.h> here.
#ifndef VYN_UTIL_ARCHIVE_SEVEN_ZIP_ENTRY_H_
#define VYN_UTIL_ARCHIVE_SEVEN_ZIP_ENTRY_H_

#include <7z.h>

#include <functional>
#include <string>
#include <vector>

#include "util/archive/seven_zip_unpack.h"

namespace util {

class SevenZipReader;

// WriteFileEntry's results besides 0 and the failure codes.
constexpr int kEntrySkipped = -1;  // the output passed it over (attributes too)
constexpr int kEntryStopped = -2;  // a stop came; the file was discarded

// The messages of an output file that cannot be opened, and of an output
// path that leads through a link (compared by address).
extern const char kCannotOpenOutputFile[];
extern const char kOutputPathRedirected[];

// Asked between pieces (on the reader's helper thread too): true stops the
// entry. May be empty.
using StopCheck = std::function<bool()>;

// The name of entry |index|; false when the buffer cannot grow.
[[nodiscard]] bool SevenZipEntryName(const CSzArEx& db, UInt32 index, std::vector<UInt16>* buffer,
                                     std::wstring* name);

// File entry |index|: decoded by |reader| (streamed when its block allows),
// written through |output|, given its attributes, closed. 0, kEntrySkipped,
// kEntryStopped, 11 with |message| set, or the decoder's code.
[[nodiscard]] int WriteSevenZipFile(SevenZipReader& reader, UInt32 index, const std::wstring& name,
                                    SevenZipOutput& output, const StopCheck& stop,
                                    const char** message);

// Directory entry |index| made through |output|, with its attributes: 0, or
// 11 with |message| set when its path leads through a link.
[[nodiscard]] int CreateSevenZipFolder(const CSzArEx& db, UInt32 index, const std::wstring& name,
                                       SevenZipOutput& output, const char** message);

// The attributes the archive stores for entry |index|, if any.
void ApplySevenZipAttributes(const CSzArEx& db, UInt32 index, const std::wstring& name,
                             SevenZipOutput& output);

}  // namespace util

#endif  // VYN_UTIL_ARCHIVE_SEVEN_ZIP_ENTRY_H_
