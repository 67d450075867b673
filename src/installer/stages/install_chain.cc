/*
 * Runs the installation as an ordered chain of named, timed steps that share one SessionState, one
 * StageServices and one ChainOutcome. RunInstallChain first prepares the files when that has not
 * yet been done, then runs the steps of InstallChainSteps in order; a step returning false ends
 * the chain and the work files are cleaned. Of the shown steps only payload extraction returns
 * false. Disk image and engine failures are gathered in outcome.incomplete while the chain goes
 * on. Finalisation finishes a silent installation here, registration and shortcuts included, while
 * an interactive one leaves those to the UI thread.
 */
#include "installer/stages/install_chain.h"

#include <windows.h>

#include <ctime>

#include "app/app_config.h"
#include "app/config_file.h"
#include "app/install_settings.h"
#include "installer/autorun.h"
#include "installer/folder_security.h"
#include "installer/product_registration.h"
#include "installer/registration_names.h"
#include "installer/shortcuts.h"
#include "installer/stage_log.h"
#include "installer/stages/engine_stage.h"
#include "installer/stages/firewall_stage.h"
#include "installer/stages/game_pack_stage.h"
#include "installer/stages/image_migration.h"
#include "installer/stages/launch_stage.h"
#include "installer/stages/old_data.h"
#include "installer/stages/payload_stage.h"
#include "installer/stages/previous_install.h"
#include "installer/stages/telemetry.h"
#include "util/file_util.h"
#include "installer/stages/deletion_guard.h"
#include "util/folder_walk.h"
#include "util/text_convert.h"
#include "util/windows_version.h"

namespace stages {
namespace {

bool BeforeExtraction(SessionState& state, StageServices& services, const InstallHooks&,
                      ChainOutcome&) {
  const app::InstallSettings& settings = *services.settings;
  // Product programs are closed when no earlier installation was found, or in an automatic
  // installation; an interactive or silent installation over an earlier one goes on without
  // closing them.
  if (!state.previous_installation || settings.auto_install)
    (void)CloseProductPrograms(state, services);
  // The instances the new version finds: their settings reset before it
  // starts them (nothing to do without an earlier installation).
  ResetInstanceSettings(state, services);
  ReportInstallStart(state, services);
  (void)StartOldEngineUninstaller(state, services);
  // Keep data is the user's choice in an interactive installation (set by
  // the session before this step) and set for an earlier folder in an
  // automatic one; a silent one keeps the data unless "-cleanall" was given,
  // whether or not an earlier installation was found (its first start then
  // runs with "-loadAllSaveData").
  if (settings.silent && settings.clean_all) {
    (void)CleanAllInstances(state, services);
  } else if (settings.silent && !settings.auto_install) {
    state.keep_data = true;
  }
  // Nothing here stops the chain: each call's result is ignored.
  return true;
}

// The only shown step that can end the chain. On failure it sets the exit code, a failure code and
// a prompt key, and reports the failure.
bool ExtractPayloadStep(SessionState& state, StageServices& services, const InstallHooks& hooks,
                        ChainOutcome& outcome) {
  ExtractionOutcome extracted = ExtractPayload(state, services, hooks);
  if (extracted.success) return true;
  outcome.exit_code = kErrorExtraction;
  // The code text depends on the extractor's result and on whether the payload was written and is
  // present, so a log can tell these cases apart.
  outcome.failure_code =
      ExtractionCodeText(extracted.builtin_result, state.payload_written, state.payload_file_present);
  outcome.failure_text_key = ExtractionPromptKey(extracted.builtin_result);
  // The same code is kept in the session's error key, so that parts outside the chain see it too.
  state.error_key = outcome.failure_code;
  ReportInstallFailure(state, services, outcome.failure_code);
  return false;
}

bool LanguageFileStep(SessionState& state, StageServices& services, const InstallHooks&,
                      ChainOutcome&) {
  WriteLanguageFile(state, services);
  return true;
}

// Builds a comma-separated list in call order: "DiskImage" then "VmEngine" gives
// "DiskImage,VmEngine".
void AddIncomplete(ChainOutcome& outcome, const char* part) {
  if (!outcome.incomplete.empty()) outcome.incomplete += ",";
  outcome.incomplete += part;
}

bool DiskImageStep(SessionState& state, StageServices& services, const InstallHooks& hooks,
                   ChainOutcome& outcome) {
  ExtractDiskImage(state, services, hooks);
  // A failed disk image does not stop the chain; it only marks the installation incomplete, which
  // later decides the silent exit code and the reported result.
  if (state.disk_image_failed) AddIncomplete(outcome, "DiskImage");
  return true;
}

bool EngineStep(SessionState& state, StageServices& services, const InstallHooks& hooks,
                ChainOutcome& outcome) {
  if (!InstallVmEngine(state, services, hooks).succeeded()) AddIncomplete(outcome, "VmEngine");
  return true;
}

bool FirstStartStep(SessionState& state, StageServices& services, const InstallHooks& hooks,
                    ChainOutcome&) {
  FirstPlayerStart(state, services, hooks);
  return true;
}

void SecureFolderLogged(const std::wstring& folder) {
  const int os = util::GetWindowsVersionCode();
  // Only version codes of 9 and above get the folder secured; below that, only the code is logged.
  if (os >= 9) {
    STAGE_LOG(kAlways, installer::SecureInstallFolder(folder) ? "Ensure File Security Successful"
                                                               : "Ensure File Security Failed");
  } else {
    STAGE_LOG(kAlways, "OSVersion low:" + std::to_string(os));
  }
}

bool FinalisationStep(SessionState& state, StageServices& services, const InstallHooks& hooks,
                      ChainOutcome& outcome) {
  const app::InstallSettings& settings = *services.settings;
  WriteFinalSettings(services);
  if (state.previous_installation) (void)ResetPreviewFiles(state, services);
  if (settings.game_pack) (void)InstallGamePack(state, services);
  // Measured here, on the file thread, where walking the tree costs no
  // window its responsiveness.
  outcome.installed_size_kib = installer::FolderSizeKib(settings.install_folder);
  // A silent installation ends here with registration, shortcuts and its own exit code; the
  // interactive path below does less because the UI thread finishes it.
  if (settings.silent) {
    CompleteSilentInstall(state, services, hooks, outcome.installed_size_kib, outcome.incomplete);
    // Incomplete wins over a needed reboot: with incomplete "VmEngine" and reboot_needed set, the
    // exit code is kErrorExtraction.
    outcome.exit_code = !outcome.incomplete.empty() ? kErrorExtraction
                        : state.reboot_needed      ? kErrorRebootNeeded
                                                   : kNoError;
    return true;
  }
  // Interactive: the registry entries and shortcuts follow on the UI thread.
  ReportInstallEnd(state, services, outcome.incomplete);
  SecureFolderLogged(settings.install_folder);
  (void)AddFirewallRules(state, services);
  if (settings.autorun) {
    const installer::RegistrationNames names =
        installer::MakeRegistrationNames(settings, *services.profile);
    installer::WriteMultiDeckAutorun(names.manager_path, state.installed_version,
                                     state.previous_installation);
  }
  // Here incomplete parts do not change the exit code; they were already reported through
  // ReportInstallEnd.
  outcome.exit_code = state.reboot_needed ? kErrorRebootNeeded : kNoError;
  return true;
}

// Runs |step| and keeps its time.
bool Timed(const ChainStep& step, SessionState& state, StageServices& services,
           const InstallHooks& hooks, ChainOutcome& outcome) {
  LARGE_INTEGER frequency, start, end;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&start);
  // The time is recorded even when the step returns false, so the step that ended the chain still
  // shows in the timings.
  bool go_on = step.run(state, services, hooks, outcome);
  ::QueryPerformanceCounter(&end);
  // Milliseconds from counter ticks: with a frequency of 10,000,000 and 25,000,000 ticks elapsed,
  // 1000 × 25,000,000 / 10,000,000 = 2500 ms.
  outcome.timings.emplace_back(
      step.name, 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart);
  return go_on;
}

}  // namespace

const std::vector<ChainStep>& InstallChainSteps() {
  // Built once, on the first call, and shared after that. The order of the list is the run order,
  // and each entry names the thread the step belongs on.
  static const std::vector<ChainStep> steps = {
      {"before-extraction", ChainThread::kFile, &BeforeExtraction},
      {"extract-payload", ChainThread::kFile, &ExtractPayloadStep},
      {"language-file", ChainThread::kUi, &LanguageFileStep},
      {"extract-disk-image", ChainThread::kFile, &DiskImageStep},
      {"install-engine", ChainThread::kFile, &EngineStep},
      {"first-start", ChainThread::kFile, &FirstStartStep},
      {"finalisation", ChainThread::kFile, &FinalisationStep},
  };
  return steps;
}

void WriteLanguageFile(SessionState& state, StageServices& services) {
  const app::InstallSettings& settings = *services.settings;
  // The configured language is used only when one was configured and no saved language exists;
  // otherwise the settings' language code is written.
  std::wstring value = (!state.configured_language.empty() && settings.saved_language.empty())
                           ? state.configured_language
                           : settings.language_code_wide;
  std::wstring file = settings.install_folder + L"\\bin\\language.ini";
  services.config_files->WriteString(L"language", L"language", value.c_str(), file.c_str());
}

void WriteFinalSettings(StageServices& services) {
  const app::InstallSettings& settings = *services.settings;
  app::CConfigFile& ini = *services.config_files;
  const std::wstring util_conf = settings.user_data_folder + L"\\util_conf.ini";
  // Preload entries are dropped and the rom-update prompt setting is emptied, so the new version
  // starts without them.
  ini.DeleteSection(L"custom_preload", util_conf.c_str());
  ini.WriteString(L"setting", L"app_rom_update_no_prompt", L"", util_conf.c_str());
  const std::wstring now = std::to_wstring(static_cast<long long>(std::time(nullptr)));
  // The shutdown time is stored as seconds since the epoch, from std::time.
  ini.WriteString(L"recall_setting", L"shutdown_time", now.c_str(), util_conf.c_str());
  // app_info is written only when both parts are known: engine version "4.1" with start package
  // "pkg" gives "4.1:pkg".
  if (!settings.engine_version.empty() && !settings.start_package.empty()) {
    const std::wstring app_info = settings.engine_version + L":" + settings.start_package;
    ini.WriteString(L"compatible_info", L"app_info", app_info.c_str(), util_conf.c_str());
  }
  const std::wstring multi_conf = settings.user_data_folder + L"\\multi_conf.ini";
  ini.WriteString(L"setting", L"recommeng_request", nullptr, multi_conf.c_str());
}

installer::ShortcutSet MakeShortcutSet(const SessionState& state, const StageServices& services,
                                       const installer::ProductRegistration& registration) {
  const app::InstallSettings& settings = *services.settings;
  installer::ShortcutSet set;
  set.names = registration.names;
  set.place = {settings.start_menu_folder, registration.names.install_folder};
  set.product_shortcut_name = settings.product_shortcut_name;
  set.manager_shortcut_name = settings.multi_instance_shortcut_name;
  set.start_parameters = state.start_parameters;
  set.has_multi_instance_manager = settings.has_multi_instance_manager;
  set.user_data_folder = settings.user_data_folder;
  set.windows_version_code = util::GetWindowsVersionCode();
  return set;
}

// An empty list counts as success; otherwise the list itself, for example "DiskImage,VmEngine", is
// logged and sent as the failure code.
void ReportInstallEnd(SessionState& state, StageServices& services, const std::string& incomplete) {
  if (incomplete.empty()) {
    ReportInstallSuccess(state, services);
    return;
  }
  STAGE_LOG(kAlways, "install incomplete:" + incomplete);
  ReportInstallFailure(state, services, incomplete);
}

void CompleteSilentInstall(SessionState& state, StageServices& services, const InstallHooks& hooks,
                           uint32_t installed_size_kib, const std::string& incomplete) {
  const app::InstallSettings& settings = *services.settings;
  const app::IAppConfig& profile = *services.profile;
  (void)SendConversionPixel(state, services);
  // The product is registered with the installed size measured in the finalisation step, and its
  // shortcuts are built from the same registration names.
  const installer::ProductRegistration registration =
      installer::MakeProductRegistration(settings, profile, installed_size_kib);
  installer::RegisterProduct(registration);
  const installer::ShortcutSet set = MakeShortcutSet(state, services, registration);
  installer::CreateSilentShortcuts(set, profile.VariantCode());
  STAGE_LOG(kDebugOnly, "Create shortcuts end");
  SecureFolderLogged(settings.install_folder);
  ReportInstallEnd(state, services, incomplete);
  (void)AddFirewallRules(state, services);
  STAGE_LOG(kAlways, "silence install end");
  // The final progress of 100 is sent only when nothing was incomplete, and only when a status
  // hook is set.
  if (hooks.status && incomplete.empty()) hooks.status("progress=100");
  // The multi-instance data folder is removed last, through the deletion guard, with its parent
  // folder passed as the bound, and only when the path is set and the folder still exists.
  if (!state.multi_instance_data_folder.empty() &&
      util::IsExistingFolder(state.multi_instance_data_folder.c_str()))
    (void)DeleteFolderGuarded(state, state.multi_instance_data_folder,
                              ParentFolder(state.multi_instance_data_folder));
}

ChainOutcome RunInstallChain(SessionState& state, StageServices& services, const InstallHooks& hooks) {
  ChainOutcome outcome;
  // File preparation is skipped when an earlier part of the session already did it; its time still
  // appears under "prepare-files" when it runs, and its result never ends the chain.
  if (!state.file_init_done) {
    Timed({"prepare-files", ChainThread::kFile,
           [](SessionState& s, StageServices& sv, const InstallHooks& h, ChainOutcome&) {
             PrepareFiles(s, sv, h);
             return true;
           }},
          state, services, hooks, outcome);
  }
  for (const ChainStep& step : InstallChainSteps()) {
    // The first step that returns false ends the chain, so no later step runs after a failed
    // payload extraction.
    if (!Timed(step, state, services, hooks, outcome)) {
      // The work files are cleaned only on this early exit.
      CleanWorkFiles(state.protected_work, state.work_folder);
      break;
    }
  }
  return outcome;
}

}  // namespace stages
