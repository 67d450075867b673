// The file thread's stage chain of a silent installation, from the payload
// extraction to the finalisation, without the window: what the session runs
// after BeginInstall, one stage after the other.
//
// Threading: the file thread (or the thread of a tool that stands in for it).
#ifndef VYN_INSTALLER_STAGES_INSTALL_CHAIN_H_
#define VYN_INSTALLER_STAGES_INSTALL_CHAIN_H_

#include <string>
#include <utility>
#include <vector>

#include "installer/stages/install_hooks.h"
#include "installer/stages/session_state.h"
#include "installer/stages/stage_services.h"

namespace stages {

struct ChainOutcome {
  // The silent exit code: 0 done, 110 done but a restart is needed, 101 the
  // extraction failed.
  int exit_code = 0;
  std::string failure_code;  // the extraction's code string ("1601"...) on 101
  // Milliseconds per step, in order ("prepare-files", "extract-payload", ...).
  std::vector<std::pair<std::string, double>> timings;
};

// Writes the install folder's bin\language.ini: the configured language of
// the vendor configuration when set and no language was saved, else the
// installer's language code.
void WriteLanguageFile(SessionState& state, StageServices& services);

ChainOutcome RunInstallChain(SessionState& state, StageServices& services,
                             const InstallHooks& hooks = DefaultInstallHooks());

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_INSTALL_CHAIN_H_
