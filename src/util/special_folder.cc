/*
 * Resolves a shell folder's path from a CSIDL number, or gives empty when the query fails.
 */
#include "util/special_folder.h"

#include <windows.h>
#include <shlobj.h>

namespace util {

std::wstring SpecialFolderPath(int csidl, bool create) {
  wchar_t path[MAX_PATH] = {};
  if (!::SHGetSpecialFolderPathW(nullptr, path, csidl, create ? TRUE : FALSE)) return {};
  return path;
}

}  // namespace util
