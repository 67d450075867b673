// The "%d.%d.%d.%d" file version of a file or module (major.minor.build.revision
// from the fixed version block).
#ifndef VYN_UTIL_FILE_VERSION_H_
#define VYN_UTIL_FILE_VERSION_H_

#include <windows.h>

#include <cstddef>
#include <string>

namespace util {

// Writes the version text into |buffer| (capacity in characters, always
// terminated). False, with the buffer empty, when the file has no readable
// version block or the block is larger than 16383 bytes.
bool GetFileVersionText(const wchar_t* path, wchar_t* buffer, size_t capacity);

// The version text of |module|'s file; empty for a null handle or when the
// version cannot be read.
std::wstring GetModuleVersionText(HMODULE module);

}  // namespace util

#endif  // VYN_UTIL_FILE_VERSION_H_
