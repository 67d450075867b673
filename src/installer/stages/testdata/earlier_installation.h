// An earlier installation of the product, built for real in the Wine prefix
// for the stage tests and the end-to-end checks: the vendor key and the
// uninstall entry, an install tree with bin\ (stand-in player, console and
// quit tools copied from the build), emulator instances with their settings
// files, old-layout Android image folders with disk archives made by the real
// 7-Zip tool, a skin folder, preview files and download leftovers. Desktop
// shortcuts are made by the test (it owns the desktop redirection).
//
// Everything but the registry keys lies below one private folder; Remove()
// deletes the keys again.
#ifndef VYN_INSTALLER_STAGES_TESTDATA_EARLIER_INSTALLATION_H_
#define VYN_INSTALLER_STAGES_TESTDATA_EARLIER_INSTALLATION_H_

#include <string>
#include <utility>
#include <vector>

#include "app/install_settings.h"

namespace app {
class IAppConfig;
}

namespace stages::testing {

struct EarlierInstallationSpec {
  std::wstring installed_version = L"7.0.1.0";  // "DisplayVersion"
  std::wstring edition_code = L"cn";            // "Channel"
  bool write_registry = true;
  // Old-layout images: bin\data\system + bin\base-disk (generation 4) and
  // bin\data\system5 + bin\base5-disk (generation 5), with the machine
  // descriptions the payload provides (bin\pipe\base4.vbox, bin\base5.vbox).
  bool old_layout_images = true;
  // Instance folder name and its "system_type" (empty: no settings entry).
  std::vector<std::pair<std::wstring, std::string>> instances = {
      {L"Vyn", "4"}, {L"Vyn_1", "5"}, {L"Vyn_2", "7"}, {L"Vyn_a", "4"}};
  // Skin subfolders of the user data folder (plus one plain file).
  std::vector<std::wstring> skins = {L"skin_7062", L"skin_7061_old"};
};

struct EarlierInstallation {
  std::wstring root;              // the private folder
  std::wstring install_folder;    // root\Program Files\Vyn
  std::wstring user_data_folder;  // root\UserData
  std::wstring local_app_data;    // root\Local (the multi-instance data folder lives here)
};

// Install settings of the shipped build for tests: the given folders, a
// private user data and local application data folder, the archive tool
// beside the test, installer version 7.0.6.2.
app::InstallSettings FixtureSettings(const EarlierInstallation& where);

// Builds the installation below |root|. Returns an empty text on success,
// else what failed.
std::string BuildEarlierInstallation(const std::wstring& root, const EarlierInstallationSpec& spec,
                                     const app::IAppConfig& profile, EarlierInstallation* out);

// The vendor key and uninstall entry of |settings| (both removed).
void RemoveEarlierInstallationKeys(const app::InstallSettings& settings,
                                   const app::IAppConfig& profile);

// Points a shell folder of the current user (a "User Shell Folders" value such
// as "Desktop" or "Personal") at |folder| while it lives, then restores the
// value exactly as it was.
class ScopedShellFolder {
 public:
  ScopedShellFolder(const wchar_t* value_name, const std::wstring& folder);
  ~ScopedShellFolder();
  ScopedShellFolder(const ScopedShellFolder&) = delete;
  ScopedShellFolder& operator=(const ScopedShellFolder&) = delete;

 private:
  std::wstring name_;
  bool had_value_ = false;
  unsigned long saved_type_ = 0;
  std::vector<unsigned char> saved_;
};

// One line per entry below |folder|, sorted ("D path" / "F path"), paths
// relative with "\".
std::vector<std::wstring> TreeListing(const std::wstring& folder);

}  // namespace stages::testing

#endif  // VYN_INSTALLER_STAGES_TESTDATA_EARLIER_INSTALLATION_H_
