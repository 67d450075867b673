// The installation's stage chain, from the payload extraction to the
// finalisation: one table of steps that both the installer session (each
// step a task posted to its thread) and `vyntool stage chain` (all steps in
// a row on the file thread) run, so the two never drift apart.
//
// Threading: each step names its thread; the synchronous runner runs the UI
// steps on the calling thread too (they are short and touch no window).
#ifndef VYN_INSTALLER_STAGES_INSTALL_CHAIN_H_
#define VYN_INSTALLER_STAGES_INSTALL_CHAIN_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "installer/product_registration.h"
#include "installer/shortcuts.h"
#include "installer/stages/install_hooks.h"
#include "installer/stages/session_state.h"
#include "installer/stages/stage_services.h"

namespace stages {

struct ChainOutcome {
  // The silent exit code: 0 done, 110 done but a restart is needed, 101 the
  // extraction failed, or the disk image or the engine did not install.
  int exit_code = 0;
  std::string failure_code;  // the extraction's code string ("1601"...) on 101
  std::string failure_text_key;  // "Occupy" or "Filedamage" on 101
  // What did not install after the payload was out ("DiskImage",
  // "VmEngine", joined by ","); empty: nothing. The session goes on, but
  // ends with the install-failure report (this text as its "failMsg=")
  // instead of the success report, and a silent one with 101.
  std::string incomplete;
  // The installed tree's size, measured by the finalisation (file thread)
  // for the uninstall entry the interactive completion writes.
  uint32_t installed_size_kib = 0;
  // Milliseconds per step, in order ("before-extraction", ...).
  std::vector<std::pair<std::string, double>> timings;
};

enum class ChainThread { kFile, kUi };

struct ChainStep {
  const char* name;
  ChainThread thread;
  // Runs the step; false ends the chain (the extraction failed: |outcome|
  // holds the codes, the failure report is sent).
  bool (*run)(SessionState& state, StageServices& services, const InstallHooks& hooks,
              ChainOutcome& outcome);
};

// The steps in order: "before-extraction", "extract-payload" (waits for the
// payload file), "language-file" (UI), "extract-disk-image",
// "install-engine", "first-start", "finalisation" (silent: the whole silent
// completion; interactive: everything up to the window's completion).
const std::vector<ChainStep>& InstallChainSteps();

// Writes the install folder's bin\language.ini: the configured language of
// the vendor configuration when set and no language was saved, else the
// installer's language code.
void WriteLanguageFile(SessionState& state, StageServices& services);

// The user data folder's settings the finalisation leaves for the emulator
// (util_conf.ini, multi_conf.ini).
void WriteFinalSettings(StageServices& services);

// The shortcuts' names, places and start parameters of |registration|, as
// both completions (silent and with the window) create them.
installer::ShortcutSet MakeShortcutSet(const SessionState& state, const StageServices& services,
                                       const installer::ProductRegistration& registration);

// The silent completion: pixel, registration, silent shortcuts, folder
// permissions, install-end report, firewall rules, "silence install end",
// "progress=100" through |hooks.status|, the multi-instance manager's
// per-user folder deleted. With |incomplete| not empty the install-end
// report is the failure report and no "progress=100" is written (the
// session writes the failure into the status file).
void CompleteSilentInstall(SessionState& state, StageServices& services, const InstallHooks& hooks,
                           uint32_t installed_size_kib, const std::string& incomplete = "");

// The install-end report: success, or the failure report with |incomplete|
// (logged as "install incomplete:%s").
void ReportInstallEnd(SessionState& state, StageServices& services, const std::string& incomplete);

// Runs every step in a row (prepare-files first when file init is not done;
// the work files are deleted when the extraction fails).
ChainOutcome RunInstallChain(SessionState& state, StageServices& services,
                             const InstallHooks& hooks = DefaultInstallHooks());

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_INSTALL_CHAIN_H_
