// The product's elevated helper: after the shortcuts, on Windows 7 or later,
// the completion stage has "elvrun.exe" (install folder's bin) start the VM
// handle program of the engine's runtime folder with administrator rights.
// Started through the shell with the verb "runas", hidden, not waited for.
//
// Threading: the UI thread (completion).
#ifndef VYN_INSTALLER_ELEVATED_HELPER_H_
#define VYN_INSTALLER_ELEVATED_HELPER_H_

#include <string>

namespace installer {

// Starts I\bin\elvrun.exe with the VM handle program's path in quotation
// marks (companion_commands.h: ElevatedRunnerParameters); true when the shell started it (the user may
// still decline the elevation prompt).
[[nodiscard]] bool RunElevatedHelper(const std::wstring& install_folder,
                                     const std::wstring& vm_runtime_folder,
                                     const std::wstring& vm_handle_executable);

}  // namespace installer

#endif  // VYN_INSTALLER_ELEVATED_HELPER_H_
