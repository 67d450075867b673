#include "util/folder_walk.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "util/scoped_handle.h"

namespace util {
namespace {

// The listing patterns are formatted into fixed buffers, as the installer
// always has: a folder whose pattern does not fit cannot be listed.
constexpr size_t kPatternBuffer = 260;
constexpr size_t kProbeBuffer = 500;

// Calls |visit(full_path, is_folder)| for every entry of |folder| but "."
// and "..".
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
    visit(full, IsListableFolder(full.c_str()));
  } while (::FindNextFileA(find.get(), &entry));
}

bool Contains(const std::string& text, const char* part) {
  return part && text.find(part) != std::string::npos;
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
  ForEachEntry(path, [](const std::string& full, bool is_folder) {
    if (is_folder)
      DeleteFolderTree(full.c_str(), true);
    else
      ::DeleteFileA(full.c_str());
  });
  return remove_self ? path && ::RemoveDirectoryA(path) : true;
}

bool DeleteFolderKeepingDataDisks(const char* path) {
  ForEachEntry(path, [](const std::string& full, bool is_folder) {
    if (is_folder) {
      if (Contains(full, "prev"))
        DeleteFolderTree(full.c_str(), true);
      else
        DeleteFolderKeepingDataDisks(full.c_str());
    } else if (!Contains(full, "disk2.vdi") && !Contains(full, "disk2.vmdk")) {
      ::DeleteFileA(full.c_str());
    }
  });
  return path && ::RemoveDirectoryA(path);
}

bool DeleteFolderExcept(const char* folder, const char* keep) {
  ForEachEntry(folder, [keep](const std::string& full, bool is_folder) {
    if (!is_folder)
      ::DeleteFileA(full.c_str());
    else if (!Contains(full, keep))
      DeleteFolderTree(full.c_str(), true);
  });
  return true;
}

}  // namespace util
