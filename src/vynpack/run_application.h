// The installer's process body once the command line is read: the worker
// threads, the paths and the log, the utility window and with it the main
// installer window, the UI loop, and the orderly stop of the threads (IO,
// file, then the log).
//
// Runs on the process's first thread, which becomes the UI thread.
#ifndef VYN_VYNPACK_RUN_APPLICATION_H_
#define VYN_VYNPACK_RUN_APPLICATION_H_

namespace vynpack {

// Returns the process exit code: 1 for an interactive session (whatever
// happened inside it), the silent session's code when it asked for one.
int RunApplication();

}  // namespace vynpack

#endif  // VYN_VYNPACK_RUN_APPLICATION_H_
