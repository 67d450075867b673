#include "util/folder_walk.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "util/scoped_handle.h"
#include "util/walk_entry.h"

namespace util {
namespace {

// The listing patterns are formatted into fixed buffers, as the installer
// always has: a folder whose pattern does not fit cannot be listed.
constexpr size_t kPatternBuffer = 260;
constexpr size_t kProbeBuffer = 500;

// Calls |visit(full_path, kind)| for every entry of |folder| but "." and
// "..". A reparse point is classified from its attributes alone: the folder
// probe would look through the link at its target.
template <typename Visit>
void ForEachEntry(const char* folder, Visit visit) {
  if (!folder) return;
  char pattern[kPatternBuffer];
  int n = snprintf(pattern, sizeof(pattern), "%s//*.*", folder);
  if (n < 0 || size_t(n) >= sizeof(pattern)) return;
  WIN32_FIND_DATAA entry;
  ScopedFindHandle find(::FindFirstFileA(pattern, &entry));
  if (!find) return;
  do {
    if (strcmp(entry.cFileName, ".") == 0 || strcmp(entry.cFileName, "..") == 0) continue;
    const std::string full = std::string(folder) + "//" + entry.cFileName;
    const unsigned long attributes = ListedEntryAttributes(entry.cFileName, entry.dwFileAttributes);
    const bool is_folder = !IsReparsePoint(attributes) && IsListableFolder(full.c_str());
    visit(full, ClassifyWalkEntry(attributes, is_folder));
  } while (::FindNextFileA(find.get(), &entry));
}

bool Contains(const std::string& text, const char* part) {
  return part && text.find(part) != std::string::npos;
}

// Deletes an entry that is not walked into: a file, or a link itself. A
// directory link (junction, folder symbolic link) goes with RemoveDirectoryA,
// which removes the link and never its target; a file link with DeleteFileA,
// which deletes the link, not the file it names.
void DeleteEntry(const std::string& full, WalkEntryKind kind) {
  if (kind == WalkEntryKind::kFolderLink)
    ::RemoveDirectoryA(full.c_str());
  else
    ::DeleteFileA(full.c_str());
}

}  // namespace

bool IsListableFolder(const char* path) {
  if (!path) return false;
  char pattern[kProbeBuffer];
  int n = snprintf(pattern, sizeof(pattern), "%s//*", path);
  if (n < 0 || size_t(n) >= sizeof(pattern)) return false;
  WIN32_FIND_DATAA entry;
  ScopedFindHandle find(::FindFirstFileA(pattern, &entry));
  return find.is_valid();
}

bool DeleteFolderTree(const char* path, bool remove_self) {
  ForEachEntry(path, [](const std::string& full, WalkEntryKind kind) {
    if (kind == WalkEntryKind::kFolder)
      DeleteFolderTree(full.c_str(), true);
    else
      DeleteEntry(full, kind);
  });
  return remove_self ? path && ::RemoveDirectoryA(path) : true;
}

bool DeleteFolderKeepingDataDisks(const char* path) {
  ForEachEntry(path, [](const std::string& full, WalkEntryKind kind) {
    switch (kind) {
      case WalkEntryKind::kFolder:
        if (Contains(full, "prev"))
          DeleteFolderTree(full.c_str(), true);
        else
          DeleteFolderKeepingDataDisks(full.c_str());
        break;
      case WalkEntryKind::kFolderLink:
        DeleteEntry(full, kind);  // the disks behind it are not inside this folder
        break;
      case WalkEntryKind::kFile:
      case WalkEntryKind::kFileLink:
        // A link named like a second disk stays too: the instance may use it.
        if (!Contains(full, "disk2.vdi") && !Contains(full, "disk2.vmdk")) DeleteEntry(full, kind);
        break;
    }
  });
  return path && ::RemoveDirectoryA(path);
}

bool DeleteFolderExcept(const char* folder, const char* keep) {
  ForEachEntry(folder, [keep](const std::string& full, WalkEntryKind kind) {
    switch (kind) {
      case WalkEntryKind::kFolder:
        if (!Contains(full, keep)) DeleteFolderTree(full.c_str(), true);
        break;
      case WalkEntryKind::kFolderLink:
        if (!Contains(full, keep)) DeleteEntry(full, kind);
        break;
      case WalkEntryKind::kFile:
      case WalkEntryKind::kFileLink:
        DeleteEntry(full, kind);
        break;
    }
  });
  return true;
}

}  // namespace util
