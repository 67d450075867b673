// Folder walkers that delete. The installer runs elevated and deletes inside
// folders a normal user may change while it works (the install folder's ACL
// lets users modify it; the user data folder is the user's own), so a walker
// must never be led out of the tree it was given:
//
// - paths are wide (a name outside the ANSI code page is reached, and no
//   best-fit mapping can turn one name into another);
// - every folder is opened as itself (FILE_FLAG_OPEN_REPARSE_POINT), held
//   without delete sharing while its entries are handled (so it cannot be
//   renamed or replaced meanwhile), and listed through that handle;
// - every entry is opened as itself before anything is done to it, and is
//   deleted through that handle only when the handle names exactly that
//   entry: its final path (GetFinalPathNameByHandleW) must be the held
//   folder's final path + "\" + the listed name. A handle that leads
//   elsewhere (a link the system followed, an entry swapped since the
//   listing) is left alone, and so is whatever it leads to;
// - a reparse point (junction, symbolic link, mount point) is never walked
//   into: when its handle is the link itself, the link is removed and its
//   target stays.
//
// Walkers go on after any failed delete: what could not be deleted stays,
// and with it its folder. A folder that cannot be opened or listed yields no
// entries. All "contains" tests are case-sensitive substring tests on the
// entry's full (final) path. Checking that the named folder is one the
// installer may delete is the caller's part (installer/stages/deletion_guard).
//
// Stateless; any thread may call them; nothing is logged.
#ifndef VYN_UTIL_FOLDER_WALK_H_
#define VYN_UTIL_FOLDER_WALK_H_

#include <functional>
#include <string>

#include "util/scoped_handle.h"

namespace util {

// A folder opened for a walk: the handle names the entry at the path itself
// (a link is not followed where the system allows that), with delete access
// and without delete sharing.
struct HeldFolder {
  ScopedFileHandle handle;
  // Where the handle really is, "\\?\" form, as GetFinalPathNameByHandleW
  // reports it (links on the way resolved).
  std::wstring final_path;
  // The entry at the path is a reparse point (by its listing attributes or
  // by the handle's own). A link is never walked.
  bool link = false;
  // The handle is the link itself (not its target), so deleting through it
  // removes only the link.
  bool handle_is_link = false;
};

// Opens |path| as described. False when nothing is there or it cannot be
// opened; a plain file counts as nothing.
[[nodiscard]] bool OpenHeldFolder(const std::wstring& path, HeldFolder* folder);

// Deletes everything inside |folder|. With |remove_self| also removes the
// folder itself (a link: only the link) and returns whether that worked;
// without, returns true. The handle is closed on return.
bool DeleteHeldFolderTree(HeldFolder folder, bool remove_self);
// Deletes |folder| except the files whose full path contains "disk2.vdi" or
// "disk2.vmdk" (an emulator instance's second disk); a subfolder whose full
// path contains "prev" is deleted whole. Returns whether |folder| itself
// was removed (it stays while a kept file remains).
bool DeleteHeldFolderKeepingDataDisks(HeldFolder folder);
// Deletes the files inside |folder| and every subfolder (or folder link)
// whose full path does not contain |keep|; |folder| itself stays.
void DeleteHeldFolderExcept(HeldFolder folder, const std::wstring& keep);

// The same by path (OpenHeldFolder first; a missing folder deletes nothing
// and gives false where the folder's removal is the result).
bool DeleteFolderTree(const std::wstring& path, bool remove_self);
bool DeleteFolderKeepingDataDisks(const std::wstring& path);
// Always true.
bool DeleteFolderExcept(const std::wstring& folder, const std::wstring& keep);

// Deletes the file (or link) at |path| itself: opened without following a
// link, deleted through that handle only when the handle names exactly
// |path|, a read-only attribute cleared first. A folder is not deleted
// here. True when it is gone.
bool DeleteEntryItself(const std::wstring& path);

// Deletes the file or link at |path| itself as DeleteEntryItself does, and
// only when |allow| approves the final path of the very handle it deletes
// through (so a folder swapped for a link between a check and the delete is
// judged where the delete would really land). False when refused.
bool DeleteEntryItself(const std::wstring& path,
                       const std::function<bool(const std::wstring& final_path)>& allow);

// Deletes the entries of |folder| through its handle, as the walkers do:
// every file or file link except the one named |keep_file| (ignoring case),
// every subfolder whose final path |allow_folder| approves (whole), every
// folder link (the link itself). |folder| itself stays.
void DeleteHeldFolderExceptFile(
    HeldFolder folder, const std::wstring& keep_file,
    const std::function<bool(const std::wstring& final_path)>& allow_folder);

// --- Writing into a folder a user can change --------------------------
// An elevated step that writes into a user's folder must never write,
// replace or delete through a link planted there. These open a folder as
// itself (FILE_FLAG_OPEN_REPARSE_POINT), refuse a reparse point, hold it
// without delete sharing (so it cannot be renamed or swapped while held)
// and reach each child through the held folder's final path, checking that
// the child's own handle names exactly that child and is no link.

// Opens |path| as a checked folder: a directory, not a reparse point, and
// with no link anywhere on the way (its final path is |path| itself, long
// form, ignoring case). With |create|, missing folders are made one by one,
// each inside its checked parent. False when any check fails.
[[nodiscard]] bool OpenCheckedFolder(const std::wstring& path, bool create, HeldFolder* folder);
// The subfolder |name| of a checked folder, made first with |create|.
[[nodiscard]] bool OpenCheckedChildFolder(const HeldFolder& parent, const std::wstring& name,
                                          bool create, HeldFolder* child);

// The file |name| directly inside |parent|, opened as itself with |access|
// and |share| (|disposition| as CreateFileW: OPEN_EXISTING or CREATE_NEW —
// an existing entry is never truncated or followed). Refused (invalid
// handle) when the handle is not exactly |parent|\|name|, is a directory or
// a reparse point, or the file has more than one name (a hard link).
ScopedFileHandle OpenCheckedChildFile(const HeldFolder& parent, const std::wstring& name,
                                      unsigned long access, unsigned long share,
                                      unsigned long disposition);
// Deletes the file (or a link itself) |name| of |parent| through a checked
// handle. True when nothing of that name is left.
bool DeleteCheckedChild(const HeldFolder& parent, const std::wstring& name);
// Puts a copy of the open file |source| (read from its start) at |name| in
// |parent|: what stands there is deleted through a checked handle (moved to
// |name|.tmp first when it is in use), then the copy is made with
// CREATE_NEW; data, times and attributes. False when anything refused or
// failed.
bool ReplaceCheckedChild(const HeldFolder& parent, const std::wstring& name, HANDLE source);
// Copies the tree |source| into |target| through their handles: subfolders
// whose name begins with "." and every link are skipped, each file goes
// through ReplaceCheckedChild, each subfolder through OpenCheckedChildFolder.
// True when something was copied and nothing failed.
bool CopyHeldFolderTree(const HeldFolder& source, const HeldFolder& target);

// Copies the file |from| (opened through its checked folder: no link on the
// way, no hard link) to the new file |to| (CREATE_NEW). For reading what a
// user left in their own folder without following their links.
bool CopyCheckedFile(const std::wstring& from, const std::wstring& to);

// True when a search for |path| + "\*" finds something: |path| is a folder
// (an empty one lists its "." entry).
[[nodiscard]] bool IsListableFolder(const std::wstring& path);

}  // namespace util

#endif  // VYN_UTIL_FOLDER_WALK_H_
