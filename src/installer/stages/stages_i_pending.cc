// TEMPORARY placeholders; see stages_i_pending.h.
#include "installer/stages/stages_i_pending.h"

#include "app/install_settings.h"
#include "installer/stage_log.h"

namespace stages {

// Only logs its name at level kAlways; no images are touched.
void MigrateImages(SessionState&, StageServices&, const std::string&) { STAGE_LOG(kAlways, "pending: MigrateImages"); }
void RemoveObsoleteGeneration(SessionState&, StageServices&, const std::string&) {
  STAGE_LOG(kAlways, "pending: RemoveObsoleteGeneration");
}
// These return their neutral result without touching the session: 0 for the int operations, false
// for the bool ones.
int ResetPreviewFiles(SessionState&, StageServices&) { return 0; }
void CleanDownloadLeftovers(SessionState&, StageServices&) {}
int CloseProductPrograms(SessionState&, StageServices&) { return 0; }
bool StartOldEngineUninstaller(SessionState&, StageServices&) { return false; }
bool CleanAllInstances(SessionState&, StageServices&) { return false; }
// Maps an instance name to its settings file: "vyn" or the product folder word gives conf.ini in
// the user data folder, "Vyn_" followed by digits (e.g. Vyn_3) gives clone_Vyn_3_conf.ini, and any
// other name an empty path.
std::wstring InstanceSettingsFile(const std::wstring& name, StageServices& services) {
  const app::InstallSettings& s = *services.settings;
  if (name == L"vyn" || name == s.product_folder_word) return s.user_data_folder + L"\\conf.ini";
  // size() > 4 rejects a bare "Vyn_", for which find_first_not_of from 4 on an empty tail would
  // return npos.
  if (name.rfind(L"Vyn_", 0) == 0 && name.size() > 4 &&
      name.find_first_not_of(L"0123456789", 4) == std::wstring::npos)
    return s.user_data_folder + L"\\clone_" + name + L"_conf.ini";
  return std::wstring();
}
std::string ExtractionCodeText(int r, bool written, bool present) {
  switch (r) {
    case 11: return "1601";
    case 1: return "1602";
    case 2: return "1603";
    case 21: return "1604";
    // For result 22 both flags choose: written and present give "1605", written only "16052",
    // present only "16051", neither "16053".
    case 22: return written ? (present ? "1605" : "16052") : (present ? "16051" : "16053");
    default: return std::to_string(r);
  }
}
// The reports send nothing, and the pixel returns false, so no pixel counts as requested.
void ReportInstallStart(SessionState&, StageServices&) {}
void ReportInstallSuccess(SessionState&, StageServices&) {}
void ReportInstallFailure(SessionState&, StageServices&, const std::string&) {}
bool SendConversionPixel(SessionState&, StageServices&) { return false; }

}  // namespace stages
