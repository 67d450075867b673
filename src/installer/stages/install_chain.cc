#include "installer/stages/install_chain.h"

#include <windows.h>

#include <functional>

#include "app/app_config.h"
#include "app/config_file.h"
#include "app/install_settings.h"
#include "installer/folder_security.h"
#include "installer/product_registration.h"
#include "installer/stage_log.h"
#include "installer/stages/engine_stage.h"
#include "installer/stages/firewall_stage.h"
#include "installer/stages/game_pack_stage.h"
#include "installer/stages/image_migration.h"
#include "installer/stages/old_data.h"
#include "installer/stages/launch_stage.h"
#include "installer/stages/payload_stage.h"
#include "installer/stages/telemetry.h"
#include "util/file_util.h"
#include "util/folder_walk.h"
#include "util/text_convert.h"
#include "util/windows_version.h"

namespace stages {
namespace {

// Runs |step| and keeps its time under |name|.
void Timed(ChainOutcome* outcome, const char* name, const std::function<void()>& step) {
  LARGE_INTEGER frequency, start, end;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&start);
  step();
  ::QueryPerformanceCounter(&end);
  outcome->timings.emplace_back(
      name, 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart);
}

}  // namespace

void WriteLanguageFile(SessionState& state, StageServices& services) {
  const app::InstallSettings& settings = *services.settings;
  std::wstring value = (!state.configured_language.empty() && settings.saved_language.empty())
                           ? state.configured_language
                           : settings.language_code_wide;
  std::wstring file = settings.install_folder + L"\\bin\\language.ini";
  services.config_files->WriteString(L"language", L"language", value.c_str(), file.c_str());
}

ChainOutcome RunInstallChain(SessionState& state, StageServices& services, const InstallHooks& hooks) {
  app::InstallSettings& settings = *services.settings;
  ChainOutcome outcome;
  if (!state.file_init_done) Timed(&outcome, "prepare-files", [&] { PrepareFiles(state, services, hooks); });

  // 1. Extraction, with what precedes it.
  Timed(&outcome, "before-extraction", [&] {
    if (!state.previous_installation || settings.auto_install) (void)CloseProductPrograms(state, services);
    ReportInstallStart(state, services);
    (void)StartOldEngineUninstaller(state, services);
    if (settings.silent && settings.clean_all) {
      (void)CleanAllInstances(state, services);
    } else if (state.previous_installation) {
      state.keep_data = true;
    }
  });
  ExtractionOutcome extracted;
  Timed(&outcome, "extract-payload", [&] { extracted = ExtractPayload(state, services, hooks); });
  if (!extracted.success) {
    outcome.exit_code = kErrorExtraction;
    outcome.failure_code = ExtractionCodeText(extracted.builtin_result, state.payload_written,
                                              state.payload_file_present);
    state.error_key = outcome.failure_code;
    ReportInstallFailure(state, services, outcome.failure_code);
    CleanWorkFiles(state.payload_file, state.work_folder);
    return outcome;
  }
  Timed(&outcome, "language-file", [&] { WriteLanguageFile(state, services); });

  // 2. Disk image, engine (with the image update and migrations), first start.
  Timed(&outcome, "extract-disk-image", [&] { ExtractDiskImage(state, services); });
  Timed(&outcome, "install-engine", [&] { (void)InstallVmEngine(state, services, hooks); });
  Timed(&outcome, "first-start", [&] { FirstPlayerStart(state, services, hooks); });

  // 3. Finalisation of a silent installation.
  Timed(&outcome, "finalisation", [&] {
    ::DeleteFileW((settings.user_data_folder + L"\\7za.exe").c_str());
    if (state.previous_installation) (void)ResetPreviewFiles(state, services);
    if (settings.game_pack) (void)InstallGamePack(state, services);
    (void)SendConversionPixel(state, services);
    // The chain runs on the file thread, where measuring the tree costs no
    // window its responsiveness.
    installer::RegisterProduct(installer::MakeProductRegistration(
        settings, *services.profile, installer::FolderSizeKib(settings.install_folder)));
    STAGE_LOG(kDebugOnly, "Create shortcuts end");
    if (util::GetWindowsVersionCode() >= 9) {
      STAGE_LOG(kAlways, installer::SecureInstallFolder(settings.install_folder)
                             ? "Ensure File Security Successful"
                             : "Ensure File Security Failed");
    }
    ReportInstallSuccess(state, services);
    (void)AddFirewallRules(state, services);
    STAGE_LOG(kAlways, "silence install end");
    if (!state.multi_instance_data_folder.empty() &&
        util::IsExistingFolder(state.multi_instance_data_folder.c_str()))
      util::DeleteFolderTree(util::WideToAnsi(state.multi_instance_data_folder).c_str(), true);
  });
  outcome.exit_code = state.reboot_needed ? kErrorRebootNeeded : kNoError;
  return outcome;
}

}  // namespace stages
