// The default install folder: the Program Files folder, or the same folder
// on drive D: when D: is a fixed disk, followed by the product folder word;
// an "-installpath:" option replaces it unchanged.
//
// Pure: the machine's facts come in as values (ReadDriveFacts in
// process_setup.h reads the real ones), so a test can put any drive layout.
#ifndef VYN_SESSION_DEFAULT_INSTALL_FOLDER_H_
#define VYN_SESSION_DEFAULT_INSTALL_FOLDER_H_

#include <string>
#include <vector>

namespace session {

struct DriveFacts {
  int os_version_code = 0;            // util::GetWindowsVersionCode()
  std::wstring program_files;         // CSIDL_PROGRAM_FILES, no trailing backslash
  std::vector<std::wstring> drives;   // GetLogicalDriveStringsW: "C:\", "D:\", ...
  unsigned d_drive_type = 0;          // GetDriveTypeW("D:\")
};

inline constexpr unsigned kDriveFixed = 3;  // DRIVE_FIXED

std::wstring DefaultInstallFolder(const std::wstring& install_path_option,
                                  const std::wstring& folder_word, const DriveFacts& facts);

}  // namespace session

#endif  // VYN_SESSION_DEFAULT_INSTALL_FOLDER_H_
