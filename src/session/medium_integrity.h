// Starting the emulator from the installer without the installer's
// administrator rights: a copy of the installer's token lowered to medium
// integrity (S-1-16-8192) starts the program, so the emulator runs as the
// user's own programs do. Where that is refused (or the system has no
// integrity levels) the program starts with the installer's token.
//
// Any thread; blocks only for process creation.
#ifndef VYN_SESSION_MEDIUM_INTEGRITY_H_
#define VYN_SESSION_MEDIUM_INTEGRITY_H_

#include <string>

namespace session {

// Which token a program was started with.
enum class StartedWith { kNone, kMediumToken, kOwnToken };

// Starts |command_line|; at medium integrity when |lower_integrity| is set
// (Vista or later), falling back to CreateProcessW (logged as "start at
// medium integrity failed"). True when a process was started; |started_with|
// (optional) receives how, so that a caller or a test can tell the fallback
// from the lowered start.
[[nodiscard]] bool StartProgram(const std::wstring& command_line, bool lower_integrity,
                                StartedWith* started_with = nullptr);

}  // namespace session

#endif  // VYN_SESSION_MEDIUM_INTEGRITY_H_
