// vyntool profile NAME: the 28 operations of a variant profile in slot order,
// credentials masked.
#include <memory>

#include "app/app_config.h"
#include "app/build_settings.h"
#include "app/install_settings.h"
#include "tools/vyntool/command.h"
#include "util/text_convert.h"

namespace vyntool {
namespace {

// Enough to tell two credentials apart in a support call, not to use one.
std::string Mask(const std::string& secret) {
  // A secret of four characters or fewer is starred in full, so none of it shows: "abc" becomes
  // "***".
  if (secret.size() <= 4) return std::string(secret.size(), '*');
  // Longer secrets keep their first four characters and star the rest at the same length:
  // "abcdefgh" becomes "abcd****".
  return secret.substr(0, 4) + std::string(secret.size() - 4, '*');
}

// Takes exactly one argument. The name is converted to UTF-8 and looked up by the factory. An
// unknown name gives a null config, and the command exits with 2 after listing the accepted names.
int RunProfile(const Args& args) {
  if (args.size() != 1) return Usage("profile");
  std::unique_ptr<app::IAppConfig> c = app::CreateAppConfigByName(util::WideToUtf8(args[0]));
  if (!c) {
    PrintError("unknown profile; use Normal, Rom8, RomX64, RomX64_9 or Zubra");
    return 2;
  }
  // The folder rows use the product folder word of the build settings.
  (void)app::ReadBuildSettings(app::GetInstallSettings());
  // line prints one "name=value" row. wide converts a wide value to UTF-8 before handing it to
  // line, so every row reaches PrintLine as UTF-8.
  auto line = [](const char* name, const std::string& utf8) {
    PrintLine(std::string(name) + "=" + utf8);
  };
  auto wide = [&](const char* name, const std::wstring& v) { line(name, util::WideToUtf8(v)); };
  // The rows come out in a fixed order, with booleans written as 1 or 0.
  line("VariantCode", std::to_string(c->VariantCode()));
  line("SecondaryFlag", c->SecondaryFlag() ? "1" : "0");
  wide("BackupFileExtension", c->BackupFileExtension());
  wide("ShortcutSuffix", c->ShortcutSuffix());
  wide("EditionMark", c->EditionMark());
  // All four API credentials pass through Mask, so none of them is printed whole.
  line("ApiTokenChina", Mask(c->ApiTokenChina()));
  line("ApiTokenInternational", Mask(c->ApiTokenInternational()));
  line("ApiSecretChina", Mask(c->ApiSecretChina()));
  line("ApiSecretInternational", Mask(c->ApiSecretInternational()));
  wide("VmRuntimeSubfolder", c->VmRuntimeSubfolder());
  wide("VmEngineSetupPath", c->VmEngineSetupPath());
  line("RegistryVendorKey", c->RegistryVendorKey());
  wide("MultiDeckDataFolderName", c->MultiDeckDataFolderName());
  wide("PlayerProtocolTitle", c->PlayerProtocolTitle());
  wide("MultiDeckProtocolTitle", c->MultiDeckProtocolTitle());
  wide("PublisherName", c->PublisherName());
  wide("LegacyUninstallerPath", c->LegacyUninstallerPath());
  line("RegistersShellHandlers", c->RegistersShellHandlers() ? "1" : "0");
  line("InstallerLogName", c->InstallerLogName());
  wide("InstallerLogFolder", c->InstallerLogFolder());
  wide("UserDataFolder", c->UserDataFolder());
  line("InstallerFolderName", c->InstallerFolderName());
  wide("VmUserHomeName", c->VmUserHomeName());
  wide("VmNamePrefix", c->VmNamePrefix());
  wide("VmStoreFolderName", c->VmStoreFolderName());
  wide("WorkFolderName", c->WorkFolderName());
  wide("ProductDisplayName", c->ProductDisplayName());
  wide("ServiceFolderName", c->ServiceFolderName());
  // Reaching this point always exits 0; only an unknown profile or a wrong argument count gives
  // another code.
  return 0;
}

VYNTOOL_COMMAND("profile", "Normal|Rom8|RomX64|RomX64_9|Zubra", RunProfile);

}  // namespace
}  // namespace vyntool
