// Creating, copying, replacing and deleting files and folder trees (UTF-16
// paths with backslash separators).
//
// Stateless free functions; any thread may call them. None logs or throws:
// each reports through its result alone and the caller decides what a
// failure means. A file that cannot be deleted because it is in use is moved
// aside to its name + ".tmp" and scheduled for deletion at the next restart,
// so its name becomes free at once.
#ifndef VYN_UTIL_FILE_UTIL_H_
#define VYN_UTIL_FILE_UTIL_H_

#include <string>

namespace util {

// Creates every folder of |path| up to its last separator ("\" or, when the
// path has none, "/"); the text after the last separator is never created,
// so "C:\a\b\" creates C:\a and C:\a\b while "C:\a\b" (or a file path)
// creates C:\a only. Returns the result of the last folder it tried; false for
// a null or empty path, for one of more than 260 characters, or when nothing
// was tried; true for a drive root.
[[nodiscard]] bool CreateDirectoryTree(const wchar_t* path);

// True when |path| was created or already existed; false for null or empty.
[[nodiscard]] bool CreateOneDirectory(const wchar_t* path);

// Copies the tree |source| into |target| (created when missing). Subfolders
// whose name begins with "." are skipped, and so is every link (junction,
// symbolic link, other reparse point): nothing is copied through one, nor the
// link itself. With |overwrite| every file goes
// through OverwriteFile; without, an existing target file is left alone.
// Returns the result of the last entry handled (non-zero: success); 0 when
// the source does not exist, cannot be listed or has no entries.
[[nodiscard]] int CopyFolderTree(const wchar_t* source, const wchar_t* target, bool overwrite);

// Copies |source| over |target|, creating the target's folders, and moving a
// target in use aside first. True when the source exists and the two paths
// differ ignoring case — the copy's own outcome is not reported. False
// changes nothing.
[[nodiscard]] bool OverwriteFile(const wchar_t* source, const wchar_t* target);

// Deletes the file |path|, clearing read-only first. True when it was
// deleted or there was nothing to delete (missing, or a folder, which is
// never deleted here); false when it could only be moved aside.
[[nodiscard]] bool ForceDeleteFile(const wchar_t* path);

// True when |path| lists and its first entry is a directory: for any folder
// but a drive root, whether the folder exists.
[[nodiscard]] bool IsExistingFolder(const wchar_t* path);

// Deletes the plain files directly inside |folder| whose full path contains
// |text| (case-sensitive). Subfolders are left alone. Always true.
bool DeleteFilesContaining(const wchar_t* folder, const wchar_t* text);

}  // namespace util

#endif  // VYN_UTIL_FILE_UTIL_H_
