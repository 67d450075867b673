// Moving the Android disk images of an earlier installation into the layout
// of this version, removing an obsolete Android generation, and the clean-up
// of the emulator's own caches (instance previews, other skins, download
// leftovers). No step stops the installation: failures are logged.
//
// Threading: the file thread.
#ifndef VYN_INSTALLER_STAGES_IMAGE_MIGRATION_H_
#define VYN_INSTALLER_STAGES_IMAGE_MIGRATION_H_

#include <string>

#include "installer/stages/session_state.h"
#include "installer/stages/stage_services.h"

namespace stages {

// By the payload's Android image version: "4" migrates generation 5, "5"
// generation 4, "7" generation 4 then 5; anything else nothing.
void MigrateImages(SessionState& state, StageServices& services, const std::string& image_version);
// The two migrations on their own (each ends with RemoveObsoleteGeneration).
void MigrateGeneration4(SessionState& state, StageServices& services);
void MigrateGeneration5(SessionState& state, StageServices& services);

// The installed version has four parts and the first is below 6.
bool IsBeforeVersion6(const std::wstring& installed_version);

// Deletes the old-layout system image of generation |generation| ("4" or
// "5") and every instance of that generation except its data disks. An
// empty generation does nothing.
void RemoveObsoleteGeneration(SessionState& state, StageServices& services,
                              const std::string& generation);

// Removes "best" from every member of each instance preview file (the user
// data folder's "preview\*\preview", JSON), rewritten with the styled writer.
// Returns how many files were rewritten.
int ResetPreviewFiles(SessionState& state, StageServices& services);

// Skins of other installer versions, the "vyntemp" folder and
// "download_conf.ini" of the user data folder.
void CleanDownloadLeftovers(SessionState& state, StageServices& services);

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_IMAGE_MIGRATION_H_
