// Folder walkers over 8-bit paths in the system ANSI code page (callers
// convert with WideToAnsi; a path the code page cannot represent cannot be
// reached). They join a folder and an entry name with "//", which Windows
// accepts as one separator, skip "." and "..", and go on after any failed
// delete: what could not be deleted stays, and with it its folder. A folder
// that cannot be listed yields no entries. All "contains" tests are
// case-sensitive substring tests on the entry's full path.
//
// Links are never followed: a junction, symbolic link or other reparse point
// found inside the folder is removed itself (its target and the files there
// stay) and never walked into (walk_entry.h). The folder the caller names is
// taken as given; checking that it is a folder the installer may empty is the
// caller's part.
//
// Stateless; any thread may call them; nothing is logged.
#ifndef VYN_UTIL_FOLDER_WALK_H_
#define VYN_UTIL_FOLDER_WALK_H_

namespace util {

// Deletes everything inside |path|. With |remove_self| also removes |path|
// and returns whether that worked; without, returns true.
bool DeleteFolderTree(const char* path, bool remove_self);

// Deletes |path| except the files (and file links) whose full path contains
// "disk2.vdi" or "disk2.vmdk" (an emulator instance's second disk); a
// subfolder whose full path contains "prev" is deleted whole. Returns whether |path| itself was
// removed (it stays while a kept file remains).
bool DeleteFolderKeepingDataDisks(const char* path);

// Deletes the files inside |folder| and every subfolder (or folder link)
// whose full path does not contain |keep|; |folder| itself stays. Always true.
bool DeleteFolderExcept(const char* folder, const char* keep);

// True when a search for |path| + "//*" finds something: |path| is a folder
// (an empty one lists its "." entry).
[[nodiscard]] bool IsListableFolder(const char* path);

}  // namespace util

#endif  // VYN_UTIL_FOLDER_WALK_H_
