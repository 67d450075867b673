// What the installer does about an earlier installation before unpacking
// over it: closing the product's programs, starting an old engine's
// uninstaller, removing its shortcuts, and keeping or deleting the user's
// Android data as the user chose. Every deletion goes through the rules of
// deletion_guard.h. No step stops the installation: failures are logged.
//
// Threading: the file thread, except ConfirmOldDataChoice (the UI thread
// asks before it posts ApplyOldDataChoice).
#ifndef VYN_INSTALLER_STAGES_OLD_DATA_H_
#define VYN_INSTALLER_STAGES_OLD_DATA_H_

#include <string>
#include <utility>
#include <vector>

#include "installer/stages/session_state.h"
#include "installer/stages/stage_services.h"

namespace stages {

// The product's program names and whether each is only closed inside the
// product's bin folder, in ascending order of name.
std::vector<std::pair<std::wstring, bool>> ProductProgramNames(StageServices& services);

// Asks the quit tool to end every running product program. Returns how many
// processes it was run for.
int CloseProductPrograms(SessionState& state, StageServices& services);

// Starts the profile's legacy engine uninstaller when it exists (not waited
// for). Returns whether it was started.
bool StartOldEngineUninstaller(SessionState& state, StageServices& services);

// Silent installations started with "-cleanall": deletes the instances
// folder. Returns whether it deleted it.
bool CleanAllInstances(SessionState& state, StageServices& services);

// The four shortcut names of earlier versions of the product.
const std::vector<std::wstring>& EarlierShortcutNames();

// The console's "plus", the program closing and the removal of the earlier
// installation's taskbar pin and desktop shortcuts (see the rules inside).
void DoSomeClean(SessionState& state, StageServices& services, bool keep);

// Deleting the old data needs the user's confirmation ("Installed"); keeping
// it does not. Returns whether ApplyOldDataChoice may run.
bool ConfirmOldDataChoice(SessionState& state, StageServices& services, bool keep);

// DoSomeClean, then keep (remember the last default Android version, and
// protect the data for the rest of the session) or delete (empty the earlier
// install folder, the multi-instance manager's data, the user data except
// conf.ini, the previews). The 7.0.1.0 preview rule applies in both cases.
// Sets keep data in |state|.
void ApplyOldDataChoice(SessionState& state, StageServices& services, bool keep);

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_OLD_DATA_H_
