// Entry names of archives come from outside: before one becomes a path, it
// must be shown to stay inside the folder it is unpacked to.
#ifndef VYN_UTIL_ARCHIVE_ENTRY_NAME_H_
#define VYN_UTIL_ARCHIVE_ENTRY_NAME_H_

#include <string_view>

namespace util {

// True when |name| ("/" or "\" separated) is relative and has no ".."
// component (nor one that Windows trims to "..", like ". ." or "..."): not
// empty, not beginning with a separator, no drive letter and colon ("C:x",
// which Windows resolves against that drive's current folder).
[[nodiscard]] bool IsSafeEntryName(std::wstring_view name);

}  // namespace util

#endif  // VYN_UTIL_ARCHIVE_ENTRY_NAME_H_
