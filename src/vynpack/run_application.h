// The installer's process body once the command line is read: the worker
// threads, the paths and the log, the utility window and with it the main
// installer window, the UI loop, and the orderly stop of the threads (IO,
// file, then the log, last).
//
// A start-up that fails before the session runs (worker threads, utility
// window, main window description) is logged with the step that failed; a
// silent install also says why on standard output, writes "errorNo=112" as
// its status and ends with 112, so that its caller can tell it from any
// other end.
//
// Runs on the process's first thread, which becomes the UI thread.
#ifndef VYN_VYNPACK_RUN_APPLICATION_H_
#define VYN_VYNPACK_RUN_APPLICATION_H_

#include <string>

namespace vynpack {

// The start-up steps that can fail before the session runs.
enum class StartStep {
  kNone,
  kThread,       // the file or IO thread did not start
  kWindow,       // the utility window could not be created
  kDescription,  // the main window could not be made from its description
};

// The exit code of a silent install whose start-up failed (the session's own
// codes are 101-111, 107 the second instance).
inline constexpr int kStartFailedExitCode = 112;

// "thread", "window", "description"; "" for kNone.
const char* StartStepName(StartStep step);
// The step named |name|; kNone for any other text.
StartStep StartStepFromName(const std::wstring& name);

// Returns the process exit code: 1 for an interactive session (whatever
// happened inside it), the silent session's code when it asked for one, 112
// for a silent install whose start-up failed. |fail_for_testing| makes that
// step fail as if the system had refused it (test builds only).
int RunApplication(StartStep fail_for_testing = StartStep::kNone);

}  // namespace vynpack

#endif  // VYN_VYNPACK_RUN_APPLICATION_H_
