// Finding the earlier installation and what the session then knows about it:
// its folder (the vendor key's "InstallPath"), its version (the uninstall
// entry's "DisplayVersion"), whether it is of this edition (so its data may
// be kept) and the emulator instances inside it.
//
// Threading: the file thread.
#ifndef VYN_INSTALLER_STAGES_PREVIOUS_INSTALL_H_
#define VYN_INSTALLER_STAGES_PREVIOUS_INSTALL_H_

#include <string>
#include <vector>

#include "installer/stages/session_state.h"
#include "installer/stages/stage_services.h"

namespace stages {

// Reads the earlier install folder (forgotten when it is not a folder). When
// one remains: previous installation and overlay are set, the install folder
// becomes that folder (unless it is the roaming application data folder +
// "\" + the product folder word), the edition check decides previous data
// usable, and the installed version is read. False (with the "64error" text
// in |state|) only when the word size cannot be determined.
[[nodiscard]] bool DetectPreviousInstallation(SessionState& state, StageServices& services);

// One emulator instance folder of the instances folder (install folder's
// "\bin\" + the profile's VM store folder name).
struct InstanceFolder {
  std::wstring name;
  std::wstring path;
  std::wstring settings_file;  // empty: the name matches no settings file
};

// The settings file of the instance named |name|: the user data folder's
// "conf.ini" for "vyn" or the product folder word; "clone_" + name +
// "_conf.ini" for the VM name prefix followed by digits; else empty.
std::wstring InstanceSettingsFile(const std::wstring& name, StageServices& services);
// The instances folder of |install_folder|.
std::wstring InstancesFolder(const std::wstring& install_folder, StageServices& services);
// The instance folders (plain files, "." and ".." skipped), in listing order.
std::vector<InstanceFolder> ListInstances(const std::wstring& install_folder,
                                          StageServices& services);
// "system_type" of the instance's settings file (empty when it has none).
std::string InstanceGeneration(const InstanceFolder& instance, StageServices& services);

// The earlier installation is old when its version without dots, read as a
// decimal number, is not greater than 6500.
bool IsOldInstalledVersion(const std::wstring& installed_version);

// For every instance with a settings file: drops the sections "custom" and
// "Location", the three list timestamps of "setting", shows the loading page
// again, and for an old earlier installation also forgets the VM brand,
// manufacturer and model.
void ResetInstanceSettings(SessionState& state, StageServices& services);

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_PREVIOUS_INSTALL_H_
