// The VM engine's installation step: the image update check (with
// "-romupdate"), the engine's per-user configuration removed, the engine's
// own installer run and waited for (progress 0.82 to 0.93), the
// compatibility and DPI entries, the image migrations and the download
// leftovers. Nothing here stops the installation.
//
// Threading: the file thread; blocks until the engine installer ends.
#ifndef VYN_INSTALLER_STAGES_ENGINE_STAGE_H_
#define VYN_INSTALLER_STAGES_ENGINE_STAGE_H_

#include <cstdint>

#include "installer/stages/install_hooks.h"
#include "installer/stages/session_state.h"
#include "installer/stages/stage_services.h"

namespace stages {

struct EngineOutcome {
  bool started = false;     // the engine installer could be started
  uint32_t exit_code = 0;   // its exit code (2 and 3 ask for a restart)
  bool timed_out = false;   // it ran past the limit and was ended
  // Whether the engine is in place as far as the installer can tell:
  // started, not ended by the limit, and exit code 0, 2 or 3.
  bool succeeded() const {
    return started && !timed_out && (exit_code == 0 || exit_code == 2 || exit_code == 3);
  }
};

// The engine installer: I + VmEngineSetupPath, quoted. Waited for in steps
// of |hooks.engine_step_ms|; each step it still runs adds 0.001 to the
// progress while below 0.93; 0.93 when it ended. Exit code 2 or 3 sets
// reboot needed. After |hooks.engine_max_steps| steps it is ended
// ("vbox install timeout!"): a hung engine installer would otherwise hold
// the installer for ever (closing is refused while installing); what it
// left half done needs a restart, as for exit code 3.
EngineOutcome RunEngineInstaller(SessionState& state, StageServices& services,
                                 const InstallHooks& hooks = DefaultInstallHooks());

// The whole step, in order (see the file comment).
EngineOutcome InstallVmEngine(SessionState& state, StageServices& services,
                              const InstallHooks& hooks = DefaultInstallHooks());

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_ENGINE_STAGE_H_
