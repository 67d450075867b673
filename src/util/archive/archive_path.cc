/*
 * Resolves a path against the current directory, retrying once with a larger buffer; empty input
 * or failure returns the input.
 */
#include "util/archive/archive_path.h"

#include <windows.h>

namespace util {

std::wstring AbsoluteArchivePath(const std::wstring& path) {
  if (path.empty()) return path;
  std::wstring full(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    DWORD length = ::GetFullPathNameW(path.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (length == 0) return path;
    // A result smaller than the buffer means the copy fit.
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);  // the size it needs, terminator included
  }
  return path;
}

}  // namespace util
