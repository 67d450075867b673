// The optional crash dump ("-dump"): an unhandled exception writes a
// minidump of the process to the installer's log folder
// ("installer_crash.dmp"), tells the faulting thread to quit and lets the
// process end.
#ifndef VYN_VYNPACK_CRASH_FILTER_H_
#define VYN_VYNPACK_CRASH_FILTER_H_

#include <windows.h>

#include <string>

namespace vynpack {

// Installs CrashFilter as the unhandled-exception filter; the dump goes to
// |log_folder| + "\installer_crash.dmp". dbghelp is loaded now, from the
// system folder, not inside a crashed process.
void InstallCrashFilter(const std::wstring& log_folder);

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pointers);

}  // namespace vynpack

#endif  // VYN_VYNPACK_CRASH_FILTER_H_
