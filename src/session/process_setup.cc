/*
 * Fills the install settings once the command line is read. ReadDriveFacts gathers the system's
 * version code, the Program Files folder and the drive list. PreparePaths turns those facts and
 * the profile into the local application data folder, the install-info file, the log folder and
 * the default install folder. ReadIdentity adds the version and MAC text, and StartLog opens the
 * log and writes the notes kept before it ran. StartLog reads log_folder, so PreparePaths must run
 * before it.
 */
#include "session/process_setup.h"

#include <windows.h>
#include <shlobj.h>

#include "app/app_config.h"
#include "app/install_settings.h"
#include "base/log_assist.h"
#include "util/file_util.h"
#include "util/file_version.h"
#include "util/mac_address.h"
#include "util/special_folder.h"
#include "util/text_convert.h"
#include "util/windows_version.h"

namespace session {

DriveFacts ReadDriveFacts() {
  DriveFacts facts;
  facts.os_version_code = util::GetWindowsVersionCode();
  facts.program_files = util::SpecialFolderPath(CSIDL_PROGRAM_FILES, false);
  wchar_t buffer[100] = {};
  // A return of 100 or more is the size the list would need, and 0 is a failure; either way drives
  // stays empty rather than reading a cut list. Each entry, such as "C:\", ends in a null, and an
  // empty entry ends the list.
  DWORD length = ::GetLogicalDriveStringsW(100, buffer);
  if (length > 0 && length < 100) {
    for (const wchar_t* drive = buffer; *drive; drive += wcslen(drive) + 1)
      facts.drives.emplace_back(drive);
  }
  facts.d_drive_type = ::GetDriveTypeW(L"D:\\");
  return facts;
}

void PreparePaths(app::InstallSettings& settings, const app::IAppConfig& profile,
                  const DriveFacts& drives) {
  settings.local_app_data_folder = util::SpecialFolderPath(CSIDL_LOCAL_APPDATA, true);
  settings.install_info_file =
      !settings.output_path.empty()
          ? settings.output_path
          : settings.local_app_data_folder + L"\\install_info.txt";
  settings.log_folder = profile.InstallerLogFolder();
  (void)util::CreateDirectoryTree(settings.log_folder.c_str());
  settings.default_install_folder =
      DefaultInstallFolder(settings.install_path_option, settings.product_folder_word, drives);
  settings.install_folder = settings.default_install_folder;
}

void ReadIdentity(app::InstallSettings& settings) {
  settings.installer_version =
      util::WideToAnsi(util::GetModuleVersionText(::GetModuleHandleW(nullptr)));
  // The entry has read it already (once per process: the adapter query is
  // a system round trip); tools that skip the entry get it here.
  if (settings.mac_address.empty()) settings.mac_address = util::GetMacAddressText();
}

void StartLog(app::InstallSettings& settings, const app::IAppConfig& profile) {
  simlog::LogAssist& log = simlog::LogAssist::GetInstance();
  simlog::LogAssist::SetDebugMode(settings.debug);
  log.SetPrefix(profile.InstallerLogName());
  log.Init(simlog::LogAssist::kDefaultLevel, settings.log_folder);
  // The notes are cleared once written, so a second StartLog does not log them twice.
  for (const std::string& note : settings.startup_notes) SIMLOG("%s", note.c_str());
  settings.startup_notes.clear();
}

}  // namespace session
