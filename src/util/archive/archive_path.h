// Paths handed to the archive readers may be relative. The readers make the
// target folder current while they work, after which a relative path would
// resolve against the target itself (target\target\name): they resolve every
// path once, before the current directory changes.
#ifndef VYN_UTIL_ARCHIVE_ARCHIVE_PATH_H_
#define VYN_UTIL_ARCHIVE_ARCHIVE_PATH_H_

#include <string>

namespace util {

// The full path of |path| against the current directory (GetFullPathNameW);
// |path| itself when it cannot be resolved.
[[nodiscard]] std::wstring AbsoluteArchivePath(const std::wstring& path);

}  // namespace util

#endif  // VYN_UTIL_ARCHIVE_ARCHIVE_PATH_H_
