#include "base/log_file.h"

#include <windows.h>

#include "util/scoped_handle.h"

namespace simlog {
namespace {

bool IsAbsolute(const std::string& path) {
  return (path.size() >= 2 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

std::string ExecutableFolder() {
  char path[MAX_PATH] = {};
  DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string full(path, n < MAX_PATH ? n : 0);
  size_t slash = full.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : full.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  char last = folder.back();
  return last == '\\' || last == '/' ? folder + name : folder + "\\" + name;
}

bool IsDirectory(const std::string& path) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

struct FileFacts {
  FILETIME last_write = {};
  int64_t size = 0;
};

FileFacts ReadFacts(const std::string& path) {
  FileFacts facts;
  util::ScopedFileHandle file(
      ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return facts;
  ::GetFileTime(file.get(), nullptr, nullptr, &facts.last_write);
  LARGE_INTEGER size;
  if (::GetFileSizeEx(file.get(), &size)) facts.size = size.QuadPart;
  return facts;
}

}  // namespace

std::string PickLogFile(const std::string& folder, const std::string& prefix) {
  std::string dir = IsAbsolute(folder) ? folder : Join(ExecutableFolder(), folder);
  if (!IsDirectory(dir)) {
    if (::GetFileAttributesA(dir.c_str()) != INVALID_FILE_ATTRIBUTES) {
      ::SetFileAttributesA(dir.c_str(), FILE_ATTRIBUTE_NORMAL);
      ::DeleteFileA(dir.c_str());
    }
    ::CreateDirectoryA(dir.c_str(), nullptr);
  }
  if (!IsDirectory(dir)) return std::string();

  std::string candidates[2];
  FileFacts facts[2];
  for (int i = 0; i < 2; ++i) {
    candidates[i] = Join(dir, prefix + std::to_string(i) + ".log");
    facts[i] = ReadFacts(candidates[i]);
    if (facts[i].size < kLogFileLimit) return candidates[i];
  }
  int older = ::CompareFileTime(&facts[1].last_write, &facts[0].last_write) < 0 ? 1 : 0;
  ::DeleteFileA(candidates[older].c_str());
  return candidates[older];
}

}  // namespace simlog
