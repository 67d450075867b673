// vyntool settings [ARGS...]: the install settings VynPack would build from
// its build settings and ARGS, one "name=value" per line.
#include <string>

#include "app/build_settings.h"
#include "app/command_line.h"
#include "app/install_settings.h"
#include "tools/vyntool/command.h"
#include "util/text_convert.h"

namespace vyntool {
namespace {

using app::InstallSettings;

// These overloads choose a formatting by field type, so the FIELD macro prints any field without
// naming its type.
std::string Text(const std::wstring& s) { return util::WideToUtf8(s); }
// Narrow fields are in the code page; print them as UTF-8 too.
std::string Text(const std::string& s) { return util::WideToUtf8(util::AnsiToWide(s)); }
// Booleans are printed as 1 or 0.
std::string Text(bool b) { return b ? "1" : "0"; }
std::string Text(int i) { return std::to_string(i); }
std::string Text(unsigned u) { return std::to_string(u); }
// Each element is converted like a narrow field and the results are joined with commas, with no
// leading comma. An empty list prints an empty value.
std::string Text(const std::vector<std::string>& list) {
  std::string joined;
  for (const std::string& s : list) joined += (joined.empty() ? "" : ",") + Text(s);
  return joined;
}

void PrintSettings(const InstallSettings& s) {
// FIELD stringizes the member name as its label. NAMED prints a member under a different label.
#define FIELD(name) PrintLine(std::string(#name "=") + Text(s.name))
#define NAMED(label, name) PrintLine(std::string(label "=") + Text(s.name))
  FIELD(command_line);
  FIELD(debug);
  FIELD(install_path_option);
  FIELD(clean_all);
  FIELD(language_code);
  FIELD(output_path);
  FIELD(request_offer);
  FIELD(graphics_check);
  FIELD(game_pack);
  FIELD(silent);
  // The member is auto_install, but its label is the keyword "auto".
  NAMED("auto", auto_install);
  FIELD(pixel_tag);
  FIELD(start_command);
  FIELD(dump);
  FIELD(image_update);
  FIELD(start_package);
  FIELD(engine_version);
  FIELD(rotating_animation);
  FIELD(player_executable);
  FIELD(product_folder_word);
  FIELD(vm_handle_executable);
  FIELD(adb_executable);
  FIELD(multi_instance_manager_executable);
  FIELD(vm_service_executable);
  FIELD(uninstaller_executable);
  FIELD(installer_window_class);
  FIELD(own_process_names);
  FIELD(product_shortcut_name);
  FIELD(multi_instance_shortcut_name);
  FIELD(start_menu_folder);
  // Credentials are never printed in the clear.
  PrintLine(std::string("api_token_override=") + (s.api_token_override.empty() ? "" : "(set)"));
  // Like the token override above, only whether the secret is set is shown.
  PrintLine(std::string("api_secret_override=") + (s.api_secret_override.empty() ? "" : "(set)"));
  FIELD(main_title);
  FIELD(player_version);
  NAMED("android_image_version", image_version);
  FIELD(has_multi_instance_manager);
  FIELD(autorun);
  FIELD(check_edition);
  FIELD(console_executable);
  FIELD(language_type);
  FIELD(language_group);
  FIELD(prompt_resource);
  FIELD(language_code_wide);
  FIELD(edition_code);
  FIELD(saved_language);
  FIELD(api_region);
  FIELD(prompt_file);
  FIELD(user_data_folder);
  FIELD(install_info_file);
  FIELD(log_folder);
  FIELD(local_app_data_folder);
  FIELD(default_install_folder);
  FIELD(install_folder);
  FIELD(installer_version);
  FIELD(taskbar_message);
  FIELD(mac_address);
  // The access token and secret are likewise reduced to "(set)" or empty.
  PrintLine(std::string("api_access_token=") + (s.api_access_token.empty() ? "" : "(set)"));
  PrintLine(std::string("api_access_secret=") + (s.api_access_secret.empty() ? "" : "(set)"));
  FIELD(startup_notes);
#undef FIELD
#undef NAMED
}

// The build settings come first and the ARGS are parsed over them, so options override what the
// build settings give.
int RunSettings(const Args& args) {
  InstallSettings& settings = app::GetInstallSettings();
  (void)app::ReadBuildSettings(settings);
  // The command line VynPack would have been given, so that the system's own
  // splitting rules apply to ARGS exactly as they would for the installer.
  std::wstring command_line = L"VynPack.exe";
  for (const std::wstring& arg : args) {
    command_line += L" \"";
    for (size_t i = 0; i < arg.size(); ++i) {
      size_t slashes = 0;
      while (i < arg.size() && arg[i] == L'\\') ++slashes, ++i;
      // A run of backslashes at the very end is doubled, because the closing quote follows it.
      if (i == arg.size()) {
        command_line.append(slashes * 2, L'\\');
        break;
      }
      // Backslashes before a quote are doubled and one more escapes the quote itself. Elsewhere
      // backslashes are copied as they are.
      if (arg[i] == L'"') {
        command_line.append(slashes * 2 + 1, L'\\');
      } else {
        command_line.append(slashes, L'\\');
      }
      command_line += arg[i];
    }
    command_line += L'"';
  }
  // The real parser splits and reads the rebuilt command line exactly as the installer would.
  app::ParseCommandLine(settings, command_line);
  PrintSettings(settings);
  // Nobody else will read the prompt copy.
  if (!settings.prompt_file.empty()) ::DeleteFileW(settings.prompt_file.c_str());
  // Always exits 0; parsing reports no failure to this command.
  return 0;
}

VYNTOOL_COMMAND("settings", "[ARGS...]", RunSettings);

}  // namespace
}  // namespace vyntool
