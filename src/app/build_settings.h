// BuildSettings: the "CUSTOM_SETTING" XML resource compiled into the
// executable. The root holds one element per setting, <key value="..."/>;
// unknown elements are ignored.
#ifndef VYN_APP_BUILD_SETTINGS_H_
#define VYN_APP_BUILD_SETTINGS_H_

#include <windows.h>

#include "app/install_settings.h"

class TiXmlElement;

namespace app {

inline constexpr char kBuildSettingsFailedNote[] = "get custom setting failed!";

// Stores every known child of |root| in |settings|. Wide keys are converted
// from UTF-8; "token", "secret", "language", "player_version" and
// "rom_version" to the code page. "vyn_exe", "vyn_multideck" and
// "vyn_uninstall" are also appended to the own process names.
void ApplyBuildSettings(TiXmlElement* root, InstallSettings& settings);

// Loads "CUSTOM_SETTING" (type "XML") from |module| (null: this executable)
// and applies it. A missing resource or one without a root leaves the
// defaults, records kBuildSettingsFailedNote for the log and returns false.
bool ReadBuildSettings(InstallSettings& settings, HMODULE module = nullptr);

}  // namespace app

#endif  // VYN_APP_BUILD_SETTINGS_H_
