// After the payload and the engine: the emulator's first start (so it can
// build its virtual machine), the instance a start package needs, the start
// parameters carried by the installer's file name, and the service folder.
// Nothing here stops the installation.
//
// Threading: the file thread.
#ifndef VYN_INSTALLER_STAGES_LAUNCH_STAGE_H_
#define VYN_INSTALLER_STAGES_LAUNCH_STAGE_H_

#include <string>

#include "installer/stages/install_hooks.h"
#include "installer/stages/session_state.h"
#include "installer/stages/stage_services.h"

namespace stages {

// From the installer's own file name (see launch_text.h): sets named
// installer and the start parameters; logs "ver_computer Install Param：%s".
void ReadInstallerNameParameters(SessionState& state, StageServices& services,
                                 const InstallHooks& hooks = DefaultInstallHooks());

// Starts the player with "-loadVm" ("-loadAllSaveData" with keep data) and
// polls it (hooks: 1 s, 180 times), moving the progress from 0.93 by 0.001
// up to 0.998, then 0.999. Past the limit: "wait for InitDevice time out!",
// init timed out and reboot needed set, and the player this call started is
// ended (util::EndProcessAndWait) and gone before anything goes on. Then,
// unless silent, MoveServiceFolder; then the instance registration.
void FirstPlayerStart(SessionState& state, StageServices& services,
                      const InstallHooks& hooks = DefaultInstallHooks());

// Console "add -systemtype:TYPE" (90 s, output captured). With |read_name|
// the new instance's name, else empty.
std::string AddEmulatorInstance(SessionState& state, StageServices& services,
                                const std::string& system_type, bool read_name);

// The first instance folder (file system order) whose settings file has
// "system_type" = |system_type|; empty when none.
std::string FindInstanceBySystemType(SessionState& state, StageServices& services,
                                     const std::string& system_type);

// The start command for the start package (an existing instance of the
// payload's generation, else a new one).
void PrepareStartPackage(SessionState& state, StageServices& services);

// Copies I\bin\<ServiceFolderName> over the roaming application data
// folder's one, through handles: the target is made inside the held roaming
// folder and must be no link; files are replaced through it, links are
// neither followed nor copied (util::CopyHeldFolderTree). A refused target
// logs "service folder refused:" and "move vyn srv failed!".
void MoveServiceFolder(SessionState& state, StageServices& services);

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_LAUNCH_STAGE_H_
