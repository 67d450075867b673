// Opens the install folder to every local user: the emulator writes its
// disks, logs and settings below the install folder from unelevated
// processes of any account, so Everyone, Administrators and Users get full
// control, inherited by everything below. The grants are merged into the
// folder's existing DACL; nothing already there is removed.
//
// Threading: the file thread.
#ifndef VYN_INSTALLER_FOLDER_SECURITY_H_
#define VYN_INSTALLER_FOLDER_SECURITY_H_

#include <windows.h>

#include <string>

#include "util/scoped_handle.h"

namespace installer {

// Full file access (FILE_ALL_ACCESS), the right each grant carries.
inline constexpr unsigned long kFullFileAccess = 0x1F01FF;

// False when |folder| is empty or not a directory, or when the DACL cannot be
// read, merged or applied; true when the new DACL was applied. A grant whose
// well-known SID cannot be made is left out.
[[nodiscard]] bool SecureInstallFolder(const std::wstring& folder);

// The DACL SecureInstallFolder applies: |existing| (may be null) with the
// three grants merged in. False when the merge fails; |merged| then stays
// empty. Exposed because Wine keeps only what POSIX mode bits can express of
// a file's DACL, so tests look at the merged list itself.
[[nodiscard]] bool MergeInstallFolderGrants(PACL existing, util::ScopedLocalMem* merged);

}  // namespace installer

#endif  // VYN_INSTALLER_FOLDER_SECURITY_H_
