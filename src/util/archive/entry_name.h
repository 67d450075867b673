// Entry names of archives come from outside: before one becomes a path, it
// must be shown to stay inside the folder it is unpacked to, and to name one
// plain file or folder there.
#ifndef VYN_UTIL_ARCHIVE_ENTRY_NAME_H_
#define VYN_UTIL_ARCHIVE_ENTRY_NAME_H_

#include <string>
#include <string_view>

namespace util {

enum class EntryNameFault {
  kNone,
  kLeavesTarget,   // absolute, a drive, a ".." component
  kReinterpreted,  // a name Windows reads as another file, a stream or a device
};

// True when |name| ("/" or "\" separated) is relative, stays inside the
// target and names what it seems to name. Refused:
//  - empty, beginning with a separator, a drive letter and colon ("C:x",
//    which Windows resolves against that drive's current folder);
//  - a ".." component, or one that Windows trims to "..", like ". ." or
//    "...";
//  - a component that Windows would change or reinterpret: a trailing dot or
//    blank ("a." is "a"; "." alone and empty components stand for the
//    folder they are in, as Windows reads them), a colon (an alternate data stream, "a:s"), the characters <>"|?* and
//    control characters, a DOS device name with or without an extension
//    and trailing blanks ("NUL", "com1.txt", "LPT1 .log", "CONIN$"), and a
//    short 8.3 alias ("PROGRA~1", "VYNPLA~1.EXE"), which can name another
//    entry's file.
// Two safe names can still name one file: compare their EntryPathKey.
[[nodiscard]] bool IsSafeEntryName(std::wstring_view name);
// Which rule |name| breaks (a name that leaves the target is reported so
// whatever else it breaks).
[[nodiscard]] EntryNameFault EntryNameFaultOf(std::wstring_view name);

// The texts of the 7z reader's code 23 for each fault.
inline constexpr char kEntryNameLeavesTarget[] = "archive entry name leaves the target folder";
inline constexpr char kEntryNameReinterpreted[] =
    "archive entry name is a stream, a device or not a plain file name";

// The file a safe entry name writes, as a key two names share exactly when
// Windows would open the same file for both: "\" separators, no trailing
// separator, no "." or empty components, letters upper-cased (ASCII, Latin-1, Latin Extended-A, Greek
// and Cyrillic; the rest compared as they are).
[[nodiscard]] std::wstring EntryPathKey(std::wstring_view name);

}  // namespace util

#endif  // VYN_UTIL_ARCHIVE_ENTRY_NAME_H_
