/*
 * Installs the VM engine. InstallVmEngine checks for an image update, removes the engine's
 * per-user configuration and, when data is kept, an obsolete image generation. It then has
 * RunEngineInstaller start the engine's setup and poll it. Afterwards it resets the compatibility
 * and DPI entries, migrates images unless silent and clears download leftovers, while SessionState
 * carries reboot_needed and extraction_done on to later stages.
 */
#include "installer/stages/engine_stage.h"

#include <windows.h>

#include <cstdlib>
#include <string>

#include "app/app_config.h"
#include "app/install_settings.h"
#include "base/log_text.h"
#include "installer/compat_layers.h"
#include "installer/stage_log.h"
#include "installer/stages/image_migration.h"
#include "installer/stages/image_update_stage.h"
#include "installer/stages/payload_stage.h"
#include "installer/stages/deletion_guard.h"
#include "util/command_line_quote.h"
#include "util/folder_walk.h"
#include "util/scoped_handle.h"
#include "util/text_convert.h"

namespace stages {
namespace {

// The callback is optional; without one, progress is simply not reported.
void Progress(const InstallHooks& hooks, double value) {
  if (hooks.progress) hooks.progress(value);
}

}  // namespace

EngineOutcome RunEngineInstaller(SessionState& state, StageServices& services,
                                 const InstallHooks& hooks) {
  const app::InstallSettings& settings = *services.settings;
  EngineOutcome outcome;
  double progress = 0.82;
  std::wstring command =
      util::QuoteArgument(settings.install_folder + services.profile->VmEngineSetupPath());
  if (command.size() > MAX_PATH) command.resize(MAX_PATH);
  STAGE_LOG(kDebugOnly, "vbox install cmd:" + util::WideToUtf8(command));
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  // CreateProcessW may write into a command line passed without an application name, hence the
  // mutable buffer from data(); on failure started stays false, so succeeded() is false.
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
    STAGE_LOG(kAlways, "install vbox failed");
    return outcome;
  }
  // The thread handle is never needed and is closed at once; the process handle is owned by
  // ScopedHandle for the waits and the exit code below.
  util::ScopedHandle process(info.hProcess);
  ::CloseHandle(info.hThread);
  outcome.started = true;
  STAGE_LOG(kDebugOnly, "wait for vbox install end");
  int steps = 0;
  // Each timed-out wait is one step, and the limit is tested before progress moves: with
  // engine_max_steps 3, two steps add 0.001 each and the third ends the loop. From 0.82, progress
  // stops climbing near 0.93 after about 110 steps.
  while (::WaitForSingleObject(process.get(), hooks.engine_step_ms) == WAIT_TIMEOUT) {
    if (++steps >= hooks.engine_max_steps) {
      outcome.timed_out = true;
      break;
    }
    if (progress < 0.93) {
      progress += 0.001;
      Progress(hooks, progress);
    }
  }
  // The installer is ended with exit code 1 and given 5 seconds to exit; the logged time is steps
  // times the step length, in whole seconds.
  if (outcome.timed_out) {
    (void)::TerminateProcess(process.get(), 1);
    (void)::WaitForSingleObject(process.get(), 5000);
    state.reboot_needed = true;
    STAGE_LOG(kAlways, simlog::FormatLogText("vbox install timeout! ended after %d s",
                                             steps * hooks.engine_step_ms / 1000));
  }
  Progress(hooks, 0.93);
  DWORD code = 0;
  ::GetExitCodeProcess(process.get(), &code);
  outcome.exit_code = code;
  if (code == 2 || code == 3) state.reboot_needed = true;
  STAGE_LOG(kAlways, simlog::FormatLogText("vbox install  return:%d", static_cast<int>(code)));
  return outcome;
}

EngineOutcome InstallVmEngine(SessionState& state, StageServices& services,
                              const InstallHooks& hooks) {
  const app::InstallSettings& settings = *services.settings;
  if (settings.image_update) CheckImageUpdate(state, services);
  state.extraction_done = true;

  // The engine's per-user configuration, rebuilt by the new engine. Only
  // below a real profile folder: an unset USERPROFILE must not turn this
  // into a folder of the current drive's root.
  const wchar_t* profile_folder = _wgetenv(L"USERPROFILE");
  std::wstring home = services.profile->VmUserHomeName();
  if (profile_folder && *profile_folder && !home.empty()) {
    // The guard only deletes a folder strictly inside the profile, so the profile itself is never
    // removed; it logs any refusal itself, so the result is not used here.
    std::wstring config = std::wstring(profile_folder) + L"\\" + home;
    (void)DeleteFolderGuarded(state, config, profile_folder);
    STAGE_LOG(kAlways, "delete vbox config path：" + util::WideToUtf8(config));
  }
  if (state.keep_data) {
    STAGE_LOG(kAlways, "User save old data");
    RemoveObsoleteGeneration(state, services, settings.image_version);
  }

  // The later steps run even when this failed or timed out; the outcome only goes back to the
  // caller.
  EngineOutcome outcome = RunEngineInstaller(state, services, hooks);

  std::wstring bin = settings.install_folder + L"\\bin\\";
  installer::RemoveCompatibilityEntries(settings.player_executable,
                                        settings.multi_instance_manager_executable);
  STAGE_LOG(kAlways, "vbox install end");
  installer::SetDpiAwareness(bin + settings.player_executable,
                             bin + settings.multi_instance_manager_executable);
  // A failed tool write is only logged, and the migration still runs.
  if (!settings.silent) {
    // The old images are unpacked by the carried tool: this session's own
    // copy in the protected work folder, whatever 7za.exe stands elsewhere.
    if (!WriteCarriedArchiveTool(state, *services.settings, hooks))
      STAGE_LOG(kAlways, "write 7za failed!");
    MigrateImages(state, services, settings.image_version);
  }
  CleanDownloadLeftovers(state, services);
  return outcome;
}

}  // namespace stages
