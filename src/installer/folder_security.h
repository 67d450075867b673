// Opens the install folder to every local user: the emulator writes its
// disks, logs and settings below the install folder from unelevated
// processes of any account, so Everyone, Administrators and Users may
// create, change and delete files there, inherited by everything below.
//
// They get Modify, not full control: no WRITE_DAC, WRITE_OWNER or
// FILE_DELETE_CHILD. Programs of the bin folder are later started elevated;
// a user who could rewrite the folder's ACL or take ownership could make
// every protection of it void. For Everyone and Users the grant replaces
// their explicit entries, so an installation over a folder that an earlier
// installer opened with full control is narrowed too; Administrators keep
// what they have. Everything else in the DACL stays.
//
// Threading: the file thread.
#ifndef VYN_INSTALLER_FOLDER_SECURITY_H_
#define VYN_INSTALLER_FOLDER_SECURITY_H_

#include <windows.h>

#include <string>

#include "util/scoped_handle.h"

namespace installer {

// Modify: read, write, execute and delete (FILE_GENERIC_READ |
// FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE), the right each grant
// carries.
inline constexpr unsigned long kModifyFileAccess = 0x1301BF;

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
