// The target folder of an archive reader, written so that nothing lands
// outside it. On an upgrade the target is the install folder, which any
// local user may modify, while the reader runs elevated: a junction or link
// planted inside it (at "bin", at a file's name) would send the writes
// anywhere. So:
//  - the target and every folder below it that is written into is opened as
//    itself (FILE_FLAG_OPEN_REPARSE_POINT), must be a plain folder on the
//    target's volume whose final path (the handle's own name, links
//    resolved) is its parent's + "\" + its name, and is then held without delete sharing for the run: it can be
//    neither renamed nor replaced meanwhile (Windows; Wine does not refuse
//    renaming a folder held so, and there the final-path checks of the
//    files below it are what is left). The check is made once per folder
//    and run;
//  - every file is opened as itself without being truncated, and must be a
//    plain file with one name whose final path is its held folder's + "\" +
//    its name before a byte is written (an existing one is truncated then);
//  - a file is discarded and its attributes set through its own handle,
//    folders' attributes through theirs: never by path.
// What fails these checks is reported as kRedirected, and nothing is
// written through it. Under Wine a link cannot be opened as itself; the
// final path shows where it leads, so the result is the same, except that
// an open through a dangling Unix link to a file creates that file, empty.
//
// Any thread may use one tree (the folder cache is locked).
#ifndef VYN_UTIL_ARCHIVE_OUTPUT_TREE_H_
#define VYN_UTIL_ARCHIVE_OUTPUT_TREE_H_

#include <windows.h>

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "util/scoped_handle.h"

namespace util {

class OutputTree {
 public:
  enum class Result {
    kOk,
    kFailed,      // cannot be created or opened (missing, locked, denied...)
    kRedirected,  // a link, a junction or another object on the way
  };
  // Which missing folders of a path are made.
  enum class Create { kNone, kLast, kAll };

  OutputTree() = default;
  OutputTree(const OutputTree&) = delete;
  OutputTree& operator=(const OutputTree&) = delete;

  // Opens and holds |target| (absolute). kFailed when it is not an existing
  // folder, kRedirected when it is a reparse point itself.
  [[nodiscard]] Result Open(const std::wstring& target);
  // |target| + "\" + |name|, "/" turned into "\".
  [[nodiscard]] std::wstring PathOf(std::wstring_view name) const;

  // The folder |name| ("/" or "\" separated, relative, checked by
  // IsSafeEntryName; "" is the target), made as |create| says, checked and
  // held. With |attributes| (Windows bits, not 0) they are set through the
  // held handle.
  [[nodiscard]] Result Folder(std::wstring_view name, Create create, DWORD attributes = 0);

  // Opens the file |name| for writing (|share| as CreateFileW's), its
  // folders first as |create_folders| says: created with |attributes| when
  // missing, else truncated and given |attributes| plus the archive bit
  // (what CREATE_ALWAYS does). With |replace_read_only| an existing
  // read-only file is made writable first. On kFailed the last error is
  // the one of the open.
  [[nodiscard]] Result OpenFile(std::wstring_view name, Create create_folders, DWORD attributes,
                                DWORD share, bool replace_read_only, ScopedFileHandle* file);

  // Sets the attributes of the file behind |file| (FILE_ATTRIBUTE_NORMAL
  // for 0), with |times| too when given (creation, access, write).
  static bool SetFileAttributes(HANDLE file, DWORD attributes, const FILETIME* times = nullptr);
  // Removes the file behind |file| (opened by OpenFile) and closes it.
  static bool Discard(ScopedFileHandle& file);

 private:
  struct Held {
    ScopedFileHandle handle;
    std::wstring final_path;
  };
  // The held folder of |key| (EntryPathKey form), made and checked on the
  // first call; null with |result| set when it cannot be had. Locked.
  const Held* HeldFolder(std::wstring_view name, Create create, Result* result);

  std::wstring target_;  // ends without a separator
  DWORD volume_ = 0;     // the target's volume serial number
  std::mutex mutex_;
  std::map<std::wstring, Held> held_;  // "" the target, else EntryPathKey
};

}  // namespace util

#endif  // VYN_UTIL_ARCHIVE_OUTPUT_TREE_H_
