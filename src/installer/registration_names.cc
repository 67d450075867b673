/*
 * Builds every path and key name once from the install folder, the settings and the profile, so
 * each registry write and read of the stage uses the same strings.
 */
#include "installer/registration_names.h"

#include "app/app_config.h"
#include "app/install_settings.h"
#include "util/command_line_quote.h"

namespace installer {

RegistrationNames MakeRegistrationNames(const std::wstring& install_folder,
                                        const app::InstallSettings& settings,
                                        const app::IAppConfig& profile) {
  RegistrationNames n;
  n.install_folder = install_folder;
  // Stops at 3 characters so a drive root such as "D:\" keeps its backslash; "D:\Player\\" becomes
  // "D:\Player".
  while (n.install_folder.size() > 3 && n.install_folder.back() == L'\\')
    n.install_folder.pop_back();
  n.folder_word = settings.product_folder_word;
  n.player_file = settings.player_executable;
  n.manager_file = settings.multi_instance_manager_executable;
  const std::wstring bin = n.install_folder + L"\\bin\\";
  n.player_path = bin + settings.player_executable;
  n.manager_path = bin + settings.multi_instance_manager_executable;
  n.uninstaller_path = bin + settings.uninstaller_executable;
  // Picks Wow6432Node on 64-bit systems, so both keys built below sit in the 32-bit view.
  n.software_root = SoftwareRoot(settings.is_64bit_system);
  // The vendor key is plain ASCII in every profile.
  const std::string vendor = profile.RegistryVendorKey();
  // Each byte of the vendor name is widened to one wchar_t, which gives the right text only for
  // ASCII.
  n.vendor_key = n.software_root + std::wstring(vendor.begin(), vendor.end()) + L"\\SetupInfo";
  n.uninstall_key =
      n.software_root + L"Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + n.folder_word;
  return n;
}

RegistrationNames MakeRegistrationNames(const app::InstallSettings& settings,
                                        const app::IAppConfig& profile) {
  return MakeRegistrationNames(settings.install_folder, settings, profile);
}

std::wstring SoftwareRoot(bool is_64bit_system) {
  return is_64bit_system ? L"SOFTWARE\\Wow6432Node\\" : L"SOFTWARE\\";
}

std::wstring Quoted(const std::wstring& text) { return util::QuoteArgument(text); }

}  // namespace installer
