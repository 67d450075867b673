#include "session/default_install_folder.h"

namespace session {

std::wstring DefaultInstallFolder(const std::wstring& install_path_option,
                                  const std::wstring& folder_word, const DriveFacts& facts) {
  if (!install_path_option.empty()) return install_path_option;
  std::wstring base = facts.os_version_code > 6 && !facts.program_files.empty()
                          ? facts.program_files
                          : std::wstring(L"C:\\Program Files");
  for (const std::wstring& drive : facts.drives) {
    if (drive == L"D:\\" && facts.d_drive_type == kDriveFixed) {
      base = L"D:\\Program Files";
      break;
    }
  }
  return base + L"\\" + folder_word;
}

}  // namespace session
