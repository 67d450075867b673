/*
 * Supplies the default own-process names, the never-destroyed process-wide settings record, and
 * the choice of API credentials between build-setting overrides and profile credentials.
 */
#include "app/install_settings.h"

namespace app {

std::vector<std::string> InstallSettings::DefaultOwnProcessNames() {
  return {"VynCommon.dll", "VynPack.exe", "vynplayer.rcc", "VmBridge.dll",
          "facet.rcc",     "frameDef.rcc", "VYNVM.exe"};
}

InstallSettings& GetInstallSettings() {
  // Never destroyed: worker threads may still read it while the process ends.
  static InstallSettings* settings = new InstallSettings();
  return *settings;
}

std::string EffectiveApiToken(const InstallSettings& settings) {
  // An empty override counts as none given, so the profile value is used; a non-empty override
  // such as "abc" always wins.
  return settings.api_token_override.empty() ? settings.api_access_token
                                             : settings.api_token_override;
}

std::string EffectiveApiSecret(const InstallSettings& settings) {
  return settings.api_secret_override.empty() ? settings.api_access_secret
                                              : settings.api_secret_override;
}

}  // namespace app
