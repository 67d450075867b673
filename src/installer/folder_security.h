// Opens the install folder to every local user: the emulator writes its
// disks, logs and settings below the install folder from unelevated
// processes of any account, so Everyone, Administrators and Users get full
// control, inherited by everything below. The grants are merged into the
// folder's existing DACL; nothing already there is removed.
//
// Threading: the file thread.
#ifndef VYN_INSTALLER_FOLDER_SECURITY_H_
#define VYN_INSTALLER_FOLDER_SECURITY_H_

#include <string>

namespace installer {

// Full file access (FILE_ALL_ACCESS), the right each grant carries.
inline constexpr unsigned long kFullFileAccess = 0x1F01FF;

// False when |folder| is empty or not a directory, or when the DACL cannot be
// read, merged or applied; true when the new DACL was applied. A grant whose
// well-known SID cannot be made is left out.
[[nodiscard]] bool SecureInstallFolder(const std::wstring& folder);

}  // namespace installer

#endif  // VYN_INSTALLER_FOLDER_SECURITY_H_
