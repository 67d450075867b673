// The paths and registry key names the registration stage works with, derived
// once from the install settings and the variant profile so every write and
// read of that stage agrees on them:
//   I  install folder (no trailing backslash)     W  product folder word
//   P  I\bin\<player>   M  I\bin\<multi-instance manager>   U  I\bin\<uninstaller>
//   S  software root ("SOFTWARE\Wow6432Node\" on 64-bit systems)
//   V  S<vendor key>\SetupInfo     X  S Microsoft\Windows\CurrentVersion\Uninstall\W
// Pure: no system calls.
#ifndef VYN_INSTALLER_REGISTRATION_NAMES_H_
#define VYN_INSTALLER_REGISTRATION_NAMES_H_

#include <string>

namespace app {
struct InstallSettings;
class IAppConfig;
}  // namespace app

namespace installer {

struct RegistrationNames {
  std::wstring install_folder;     // I
  std::wstring folder_word;        // W
  std::wstring player_file;        // file name of P
  std::wstring manager_file;       // file name of M
  std::wstring player_path;        // P
  std::wstring manager_path;       // M
  std::wstring uninstaller_path;   // U
  std::wstring software_root;      // S
  std::wstring vendor_key;         // V
  std::wstring uninstall_key;      // X
};

// |install_folder| is taken as given except that trailing backslashes are
// dropped (a folder picked as "D:\Vyn\" must not give "D:\Vyn\\bin").
RegistrationNames MakeRegistrationNames(const std::wstring& install_folder,
                                        const app::InstallSettings& settings,
                                        const app::IAppConfig& profile);

// The same for the install folder of |settings|.
RegistrationNames MakeRegistrationNames(const app::InstallSettings& settings,
                                        const app::IAppConfig& profile);

// "SOFTWARE\Wow6432Node\" on a 64-bit system, else "SOFTWARE\".
std::wstring SoftwareRoot(bool is_64bit_system);

// |text| in quotation marks.
std::wstring Quoted(const std::wstring& text);

}  // namespace installer

#endif  // VYN_INSTALLER_REGISTRATION_NAMES_H_
