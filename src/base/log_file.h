// PickLogFile: which of the two rotating log files this run writes to.
//
// |folder| is taken relative to the executable's folder unless absolute; it
// is created (one level) when missing, replacing a plain file of that name.
// Paths are wide throughout: the log folder lies in the user's profile,
// whose name need not fit the ANSI code page. Candidates are <prefix>0.log
// and <prefix>1.log: the first one below 128 KiB wins; when both are full
// the older one (by last write, file 0 on a tie) is deleted and reused.
// Returns "" when the folder cannot be made: nothing is written then. Runs
// on the log thread.
#ifndef VYN_BASE_LOG_FILE_H_
#define VYN_BASE_LOG_FILE_H_

#include <cstdint>
#include <string>

namespace simlog {

inline constexpr int64_t kLogFileLimit = 131072;

// |prefix| is the variant's log name (code page text, ASCII in practice).
std::wstring PickLogFile(const std::wstring& folder, const std::string& prefix);

}  // namespace simlog

#endif  // VYN_BASE_LOG_FILE_H_
