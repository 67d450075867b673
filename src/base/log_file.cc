/*
 * Chooses the file for this run's log. It resolves the folder against the executable's folder,
 * creates the folder if needed, and then checks two numbered candidates in turn. A file below the
 * size limit is used as it is; when both are full, the one written less recently is deleted and
 * reused.
 */
#include "base/log_file.h"

#include <windows.h>

#include "util/scoped_handle.h"
#include "util/text_convert.h"

namespace simlog {
namespace {

// Absolute means a drive letter ("C:...") or a leading slash; "logs" is relative.
bool IsAbsolute(const std::wstring& path) {
  return (path.size() >= 2 && path[1] == L':') ||
         (!path.empty() && (path[0] == L'\\' || path[0] == L'/'));
}

std::wstring ExecutableFolder() {
  wchar_t path[MAX_PATH] = {};
  DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A truncated result (n == MAX_PATH) becomes empty, so Join then returns the folder unchanged.
  std::wstring full(path, n < MAX_PATH ? n : 0);
  size_t slash = full.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : full.substr(0, slash);
}

// Adds a backslash only when the folder does not already end in a separator.
std::wstring Join(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return name;
  wchar_t last = folder.back();
  return last == L'\\' || last == L'/' ? folder + name : folder + L"\\" + name;
}

bool IsDirectory(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

struct FileFacts {
  FILETIME last_write = {};
  int64_t size = 0;
};

// A missing file yields size 0, so it counts as below the limit and is chosen.
FileFacts ReadFacts(const std::wstring& path) {
  FileFacts facts;
  util::ScopedFileHandle file(
      ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return facts;
  ::GetFileTime(file.get(), nullptr, nullptr, &facts.last_write);
  LARGE_INTEGER size;
  if (::GetFileSizeEx(file.get(), &size)) facts.size = size.QuadPart;
  return facts;
}

}  // namespace

std::wstring PickLogFile(const std::wstring& folder, const std::string& prefix) {
  std::wstring dir = IsAbsolute(folder) ? folder : Join(ExecutableFolder(), folder);
  if (!IsDirectory(dir)) {
    // A plain file with the folder's name is made writable and deleted so that the directory can
    // take its name.
    if (::GetFileAttributesW(dir.c_str()) != INVALID_FILE_ATTRIBUTES) {
      ::SetFileAttributesW(dir.c_str(), FILE_ATTRIBUTE_NORMAL);
      ::DeleteFileW(dir.c_str());
    }
    ::CreateDirectoryW(dir.c_str(), nullptr);
  }
  if (!IsDirectory(dir)) return std::wstring();

  const std::wstring wide_prefix = util::AnsiToWide(prefix);
  std::wstring candidates[2];
  FileFacts facts[2];
  for (int i = 0; i < 2; ++i) {
    candidates[i] = Join(dir, wide_prefix + std::to_wstring(i) + L".log");
    facts[i] = ReadFacts(candidates[i]);
    // The limit itself counts as full: 0.log at 131072 bytes and 1.log at 5000 bytes picks 1.log.
    if (facts[i].size < kLogFileLimit) return candidates[i];
  }
  // Picks file 1 only if it was written strictly earlier than file 0. It is deleted so the run
  // starts an empty file.
  int older = ::CompareFileTime(&facts[1].last_write, &facts[0].last_write) < 0 ? 1 : 0;
  ::DeleteFileW(candidates[older].c_str());
  return candidates[older];
}

}  // namespace simlog
