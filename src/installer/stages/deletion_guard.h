// The rules that keep the installer's deletions away from what is not the
// product's. Folder names come from the registry and from settings files, so
// a damaged or hostile value must never make the installer empty a drive, a
// system folder or a user's files:
//  - a folder is only emptied when it is not a drive root, the Windows or
//    system folder, a Program Files root, the profiles root, a user profile or
//    any shell special folder itself, and when it holds the product's own
//    bin\ player executable;
//  - every recursive deletion names the folder it must stay inside (the
//    install folder, the user data folder, the user profile...): the folder
//    is opened by handle and judged by where that handle really is
//    (GetFinalPathNameByHandleW), so a link anywhere on the way (a user may
//    turn bin\data into a junction to anywhere) cannot move the deletion
//    out of that folder or into a protected one; the walk then goes through
//    the handle it was judged by (util/folder_walk.h);
//  - a folder that is itself a junction or symbolic link is removed as a
//    link: its target is left alone (inside a tree the folder walkers never
//    descend into links);
//  - a folder the user chose to keep in this session (SessionState::kept_paths)
//    is never deleted, nor is any folder that contains one.
// Refusals are logged and the caller goes on with the rest of its step.
//
// Threading: the file thread.
#ifndef VYN_INSTALLER_STAGES_DELETION_GUARD_H_
#define VYN_INSTALLER_STAGES_DELETION_GUARD_H_

#include <string>
#include <vector>

#include "installer/stages/session_state.h"

namespace stages {

// |path| made absolute, "/" turned into "\", without trailing backslashes
// (a drive root keeps its "X:\"). Empty for an empty path.
std::wstring NormalizeFolder(const std::wstring& path);
// The folder that holds |path| (after NormalizeFolder); empty for a root.
std::wstring ParentFolder(const std::wstring& path);
// Equal ignoring case, after NormalizeFolder.
bool SameFolder(const std::wstring& a, const std::wstring& b);
// |path| is |folder| or lies below it (ignoring case).
bool IsSameOrInside(const std::wstring& path, const std::wstring& folder);
bool IsDriveRoot(const std::wstring& path);
// A reparse point (junction, symbolic link, mount point).
bool IsLinkFolder(const std::wstring& path);

// The folders that are never emptied or deleted whole: the Windows and
// system folders, Program Files roots, the profiles root, the user profile
// and every shell special folder this machine reports.
std::vector<std::wstring> ProtectedFolders();

// Why |folder| may not be emptied, or the empty text when it may.
// |player_file| is the player's file name (the folder must hold
// bin\|player_file|).
std::string RefuseToEmptyReason(const std::wstring& folder, const std::wstring& player_file);

// Deletes everything inside |folder| (the folder stays) when
// RefuseToEmptyReason allows it and no kept path lies inside. Returns false
// when it refused (logged) or something could not be deleted.
bool EmptyProductFolder(const SessionState& state, const std::wstring& folder,
                        const std::wstring& player_file);

// How a guarded deletion treats the folder's contents.
enum class DeleteMode {
  kWhole,              // everything, and the folder itself
  kKeepingDataDisks,   // util::DeleteHeldFolderKeepingDataDisks (an emulator instance)
  kContents,           // everything inside; the folder stays
  kContentsExcept,     // util::DeleteHeldFolderExcept with |keep|; the folder stays
};

// Deletes |folder| with its contents when it lies strictly inside |inside|
// (both judged where they really are, links resolved): a link is removed as
// a link; a folder outside |inside|, a protected folder, a kept folder or
// one containing a kept folder is left (logged). A missing folder is fine.
// Returns whether |folder| is gone.
bool DeleteFolderGuarded(const SessionState& state, const std::wstring& folder,
                         const std::wstring& inside, DeleteMode mode = DeleteMode::kWhole,
                         const std::wstring& keep = std::wstring());
// The same without a session (clean-up tasks): no kept paths.
bool DeleteFolderInside(const std::wstring& folder, const std::wstring& inside);

// Where |path| really is (links on the way resolved), in the plain "X:\..."
// or "\\server\share\..." form; empty when it cannot be opened.
std::wstring RealFolderPath(const std::wstring& path);

// Deletes the single file (or a link itself) |file| when it really lies
// inside |inside|: judged on the very handle that deletes it, which names
// the entry itself (a link on the way or in its place is never followed to
// another file), and never in a protected folder (unless that folder is
// |inside| itself, as the desktop is for its shortcuts). A missing file is
// fine. Returns whether |file| is gone; a refusal is logged.
bool DeleteFileInside(const std::wstring& file, const std::wstring& inside);

// Deletes the files of |folder| except |keep_file| (a file name) and every
// subfolder with its contents, under the rules of DeleteFolderGuarded with
// |folder| as the folder they must stay inside. The folder is held by
// handle, listed and emptied through that one handle (util/folder_walk.h),
// so swapping it for a link after the listing changes nothing.
// Refuses (logged) a protected or linked folder.
void EmptyFolderExceptFile(const SessionState& state, const std::wstring& folder,
                           const std::wstring& keep_file);

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_DELETION_GUARD_H_
