// TEMPORARY, removed when the earlier-installation and telemetry stages are
// merged: their operations as the install sequence calls them. With their
// headers present this includes them; without, placeholders that only log.
#ifndef VYN_INSTALLER_STAGES_STAGES_I_PENDING_H_
#define VYN_INSTALLER_STAGES_STAGES_I_PENDING_H_

#if __has_include("installer/stages/telemetry.h")
#include "installer/stages/image_migration.h"
#include "installer/stages/old_data.h"
#include "installer/stages/previous_install.h"
#include "installer/stages/telemetry.h"
#else
#include <string>

#include "installer/stages/session_state.h"
#include "installer/stages/stage_services.h"

namespace stages {
void MigrateImages(SessionState& state, StageServices& services, const std::string& image_version);
void RemoveObsoleteGeneration(SessionState& state, StageServices& services, const std::string& generation);
int ResetPreviewFiles(SessionState& state, StageServices& services);
void CleanDownloadLeftovers(SessionState& state, StageServices& services);
int CloseProductPrograms(SessionState& state, StageServices& services);
bool StartOldEngineUninstaller(SessionState& state, StageServices& services);
bool CleanAllInstances(SessionState& state, StageServices& services);
std::wstring InstanceSettingsFile(const std::wstring& name, StageServices& services);
std::string ExtractionCodeText(int r, bool payload_written, bool payload_file_present);
void ReportInstallStart(SessionState& state, StageServices& services);
void ReportInstallSuccess(SessionState& state, StageServices& services);
void ReportInstallFailure(SessionState& state, StageServices& services, const std::string& text);
bool SendConversionPixel(SessionState& state, StageServices& services);
}  // namespace stages
#endif

#endif  // VYN_INSTALLER_STAGES_STAGES_I_PENDING_H_
