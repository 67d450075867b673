// How the folder walkers (folder_walk.h, CopyFolderTree) treat one entry of a
// listing, decided from the attribute bits the listing reports.
//
// A reparse point (a junction, a symbolic link to a folder or a file, a mount
// point) is never walked into: deleting through it would delete files that
// live elsewhere (another drive, the user's documents), and copying through
// it would copy them. Deleting walkers remove the link itself, which leaves
// its target alone; copying skips it.
//
// Pure logic except the test seam; no <windows.h>.
#ifndef VYN_UTIL_WALK_ENTRY_H_
#define VYN_UTIL_WALK_ENTRY_H_

#include <string>

namespace util {

// The attribute bits the decision reads (FILE_ATTRIBUTE_DIRECTORY,
// FILE_ATTRIBUTE_REPARSE_POINT).
inline constexpr unsigned long kEntryAttributeDirectory = 0x10;
inline constexpr unsigned long kEntryAttributeReparsePoint = 0x400;

enum class WalkEntryKind {
  kFile,        // delete or copy it
  kFolder,      // walk into it
  kFileLink,    // a reparse point that is not a directory: delete the link only
  kFolderLink,  // a directory reparse point: remove the link only, never walk in
};

[[nodiscard]] constexpr bool IsReparsePoint(unsigned long attributes) {
  return (attributes & kEntryAttributeReparsePoint) != 0;
}

// |attributes| as listed; |is_folder| the walker's own folder test, which
// decides only for entries that are not reparse points (callers may skip
// computing it for those).
[[nodiscard]] constexpr WalkEntryKind ClassifyWalkEntry(unsigned long attributes, bool is_folder) {
  if (IsReparsePoint(attributes))
    return (attributes & kEntryAttributeDirectory) ? WalkEntryKind::kFolderLink
                                                   : WalkEntryKind::kFileLink;
  return is_folder ? WalkEntryKind::kFolder : WalkEntryKind::kFile;
}

// Test seam: Wine makes no junctions (its only real links are Unix links,
// util/testdata/link_entries.h), so tests also mark real entries as links by
// name. The hook sees every listed entry's name and
// attributes and returns the attributes the walkers use. Null restores the
// listing's own attributes. Returns the previous hook. Set it before the
// walk, not during one.
using EntryAttributesHook = unsigned long (*)(const std::wstring& name, unsigned long attributes);
EntryAttributesHook SetEntryAttributesHookForTesting(EntryAttributesHook hook);

// |attributes| of the listed entry |name|, through the test hook when one is
// set.
[[nodiscard]] unsigned long ListedEntryAttributes(const wchar_t* name, unsigned long attributes);
[[nodiscard]] unsigned long ListedEntryAttributes(const char* ansi_name, unsigned long attributes);

}  // namespace util

#endif  // VYN_UTIL_WALK_ENTRY_H_
