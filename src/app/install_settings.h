// The install settings: one process-wide record of everything VynPack is
// given at start (build settings, command line, environment) and what start-up
// derives from it (language, edition, credentials, shortcut names, paths).
//
// Threading: filled on the first thread during start-up, before any other
// thread exists; read afterwards from every thread without a lock. Only the
// install folder is changed later, by the session on the UI thread.
//
// Wide fields are UTF-16; narrow ones (std::string) are 8-bit text in the
// system code page or UTF-8 as each field says.
#ifndef VYN_APP_INSTALL_SETTINGS_H_
#define VYN_APP_INSTALL_SETTINGS_H_

#include <string>
#include <vector>

namespace app {

struct InstallSettings {
  std::wstring command_line;

  // Options.
  bool debug = false;
  std::wstring install_path_option;
  bool clean_all = false;
  std::string language_code;  // build setting "language", then "-lan:" (code page)
  std::wstring output_path;   // "-outputpath:"
  bool request_offer = false;
  bool graphics_check = false;
  bool game_pack = false;
  bool silent = false;
  bool auto_install = false;  // "-auto"
  std::wstring pixel_tag;
  std::wstring start_command;
  bool dump = false;
  bool image_update = false;
  std::wstring start_package;
  std::wstring engine_version;

  // Build settings.
  bool rotating_animation = true;
  std::wstring player_executable;
  std::wstring product_folder_word;
  std::wstring vm_handle_executable;
  std::wstring adb_executable;
  std::wstring multi_instance_manager_executable;
  std::wstring vm_service_executable;
  std::wstring uninstaller_executable;
  std::wstring installer_window_class;
  std::vector<std::string> own_process_names = DefaultOwnProcessNames();
  std::wstring product_shortcut_name;
  std::wstring multi_instance_shortcut_name;
  std::wstring start_menu_folder;
  std::string api_token_override;
  std::string api_secret_override;
  std::wstring main_title;
  std::string player_version;
  std::string image_version;  // "rom_version"
  bool has_multi_instance_manager = true;
  bool autorun = true;
  bool check_edition = true;
  std::wstring console_executable;

  // Language selection and edition.
  int language_type = 0;
  int language_group = 1;
  std::wstring prompt_resource = L"PROMPTINFO";
  std::wstring language_code_wide = L"vyn_cn";
  std::wstring edition_code = L"cn";
  std::string saved_language;
  int api_region = 1;
  std::wstring prompt_file;

  // Paths and identity (user data folder here; the rest from process start-up).
  std::wstring user_data_folder;
  std::wstring install_info_file;
  std::wstring log_folder;
  std::wstring local_app_data_folder;
  std::wstring default_install_folder;
  std::wstring install_folder;
  std::string installer_version;
  std::string api_access_token;
  std::string api_access_secret;
  unsigned taskbar_message = 0;
  std::string mac_address;
  // Tools written from resources into the user data folder, and the word size
  // (DetectWordSize, again by ReadEarlierInstallFolder): a 64-bit system
  // selects "SOFTWARE\Wow6432Node\", the 64-bit graphics probe and quit tool.
  bool is_64bit_system = false;
  std::wstring payload_tool_path;    // WriteArchiveTool: protected work folder + "\7za.exe"
  std::wstring graphics_probe_path;  // WriteGraphicsProbe: the same folder + "\CheckGLVersion.exe"

  // Lines start-up wanted to log before the log ran (e.g. "get custom setting
  // failed!"); the process entry writes them once the log is up.
  std::vector<std::string> startup_notes;

  static std::vector<std::string> DefaultOwnProcessNames();
};

// The process-wide record.
InstallSettings& GetInstallSettings();

// The API credentials in force: the build settings' "token" and "secret"
// when not empty, else the profile's credentials of the API region.
std::string EffectiveApiToken(const InstallSettings& settings);
std::string EffectiveApiSecret(const InstallSettings& settings);

// The edition label the log uses for this (domestic) build.
inline constexpr char kEditionLabel[] = "国内版";

}  // namespace app

#endif  // VYN_APP_INSTALL_SETTINGS_H_
