// The one-line note the built-in 7z decoder leaves about an output file it
// could not create, so a support engineer can see which file was in the way.
#ifndef VYN_UTIL_ERROR_NOTE_H_
#define VYN_UTIL_ERROR_NOTE_H_

#include <string>

namespace util {

// The note file: the local application data folder +
// "\Vyn\BigVynInstallPack\err.txt" (a fixed location, whatever the edition).
std::wstring ErrorNotePath();

// Appends "file name is:" + |file_name| (ANSI code page, no line break) to
// the note file. Skipped in silence when the file cannot be opened (its
// folder is not created here).
void AppendErrorNote(const std::wstring& file_name);

}  // namespace util

#endif  // VYN_UTIL_ERROR_NOTE_H_
