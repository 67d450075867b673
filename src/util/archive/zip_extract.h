// The built-in zip reader: unpacks the game pack and the partner offer's
// tool archive. The container is read by zlib's minizip and inflated by zlib;
// stored and deflated entries are supported (encrypted entries and other
// methods, such as BZip2, fail).
//
// Runs on the file thread only: it changes the process's current directory
// for its duration. Nothing is logged; the callers decide.
#ifndef VYN_UTIL_ARCHIVE_ZIP_EXTRACT_H_
#define VYN_UTIL_ARCHIVE_ZIP_EXTRACT_H_

#include <string>

namespace util {

// Unpacks every entry of |zip| into |target|, in archive order, stopping at
// the first entry that fails (files written before it stay; a partial file
// of the failing entry is removed). |zip| and |target| may be relative to
// the current directory at the call. Missing folders are created; an
// existing file of an entry's name is replaced even when it is read-only,
// and the written files end with normal attributes and the entry's times
// (its "UT" extra field's when present, else its DOS time). An entry whose
// name is unsafe (IsSafeEntryName) is never written and fails, and so does
// one whose path leads through a link or junction inside the target
// (OutputTree): nothing is written through it.
// Returns false when the target cannot be made current, the zip cannot be
// opened or read, or an entry failed; an empty zip gives true.
[[nodiscard]] bool UnzipToFolder(const std::wstring& zip, const std::wstring& target);

// The MD5 (lower-case hex) of the data of |zip|'s entry named |name| (the
// first one, names compared ignoring case, "/" and "\\" alike). False when
// the zip cannot be read, holds no such entry, or its data fails its CRC.
[[nodiscard]] bool ZipEntryMd5(const std::wstring& zip, const std::wstring& name, std::string* md5);

}  // namespace util

#endif  // VYN_UTIL_ARCHIVE_ZIP_EXTRACT_H_
