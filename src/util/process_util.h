// Starting hidden programs, waiting for them, and finding running processes.
//
// Callers build the command line themselves: the program path in double
// quotation marks followed by the arguments; the system takes the program
// from the command line. None of these functions logs or throws. A program
// they give up waiting for is ended (by the handle they hold, so no other
// program of the same name) and waited for until it is gone: the caller
// then deals with its output knowing nothing writes it any more. Any thread
// may call them; they keep no state.
#ifndef VYN_UTIL_PROCESS_UTIL_H_
#define VYN_UTIL_PROCESS_UTIL_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace util {

// Runs |command_line| hidden with its standard output and standard error on
// two pipes, and waits up to |timeout_ms| (below 1: no limit). Both pipes are
// drained while the program runs, so a program that writes more than a pipe
// holds never stalls.
//
// Returns true when the program ended within the time-out and its exit code
// was read; then |exit_code| holds it and the whole standard output and
// standard error (8-bit, as the program wrote them) are appended to |output|
// and |errors|. On false (not started, or still running at the time-out, in
// which case it is ended first) the three out arguments are unchanged.
[[nodiscard]] bool RunHiddenCaptured(std::wstring_view command_line, int timeout_ms,
                                     uint32_t* exit_code, std::string* output,
                                     std::string* errors);

// Runs |command_line| hidden without standard handles and waits for it in
// steps of |wait_step_ms| (0 or less: one wait without limit). After each step
// in which it still runs, gives up when more than |pause_limit| pauses were
// made, else pauses |pause_ms| and counts one pause. Returns true when the
// program ended and |exit_code| was read; a program given up on is ended.
[[nodiscard]] bool RunHiddenPolled(std::wstring_view command_line, int wait_step_ms,
                                   uint32_t* exit_code, int pause_limit, int pause_ms = 900);

// How long EndProcessAndWait waits for an ended program to be gone.
inline constexpr unsigned long kEndProcessWaitMs = 60000;

// Ends the process behind |process| (a handle with PROCESS_TERMINATE and
// SYNCHRONIZE access) and waits up to kEndProcessWaitMs until it is gone.
// True when it has ended (also when it had ended by itself already).
[[nodiscard]] bool EndProcessAndWait(void* process);

// Ids of the processes whose executable file name equals |exe_name| ignoring
// case (e.g. "7za.exe"), in the order of the system's process snapshot; empty
// when none or when no snapshot can be taken.
std::vector<uint32_t> FindProcessesByName(std::wstring_view exe_name);

// The image path of process |pid| in drive-letter form. False when the process
// cannot be opened (gone, another user's, protected) or the path does not map
// to a drive.
[[nodiscard]] bool GetProcessImagePath(uint32_t pid, std::wstring* path);

// Maps a device-form path ("\Device\HarddiskVolume2\dir\file") to the
// drive-letter form ("C:\dir\file"), skipping the floppy letters A: and B:.
// True when a drive matched; otherwise |dos_path| receives |device_path|
// unchanged and the result is false.
[[nodiscard]] bool DevicePathToDosPath(std::wstring_view device_path, std::wstring* dos_path);

}  // namespace util

#endif  // VYN_UTIL_PROCESS_UTIL_H_
