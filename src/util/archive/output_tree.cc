#include "util/archive/output_tree.h"

#include <vector>

#include "util/archive/entry_name.h"

namespace util {
namespace {

// No FILE_SHARE_DELETE: a held folder can be neither renamed nor removed,
// so the path it was checked under keeps leading to it.
constexpr DWORD kFolderAccess = FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD kFolderShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kItself = FILE_FLAG_OPEN_REPARSE_POINT;
// The attributes SetFileAttributesW accepts; the rest of an archive's bits
// (directory, reparse point, compression...) are not the entry's to set.
constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                            FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_TEMPORARY |
                            FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Where |handle| really is on its volume ("\dir\name", links on the way
// resolved: the system renames an open that went through one). Not
// GetFinalPathNameByHandleW: Wine's gives up on paths beyond MAX_PATH, and
// the volume's DOS name is not needed when the volume is compared by its
// serial number.
std::wstring FinalPath(HANDLE handle) {
  std::vector<unsigned char> buffer(sizeof(FILE_NAME_INFO) + MAX_PATH * sizeof(wchar_t));
  for (int tries = 0; tries < 2; ++tries) {
    auto* info = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
    if (::GetFileInformationByHandleEx(handle, FileNameInfo, info, DWORD(buffer.size())))
      return std::wstring(info->FileName, info->FileNameLength / sizeof(wchar_t));
    if (::GetLastError() != ERROR_MORE_DATA) return std::wstring();
    buffer.resize(sizeof(FILE_NAME_INFO) + info->FileNameLength + sizeof(wchar_t));
  }
  return std::wstring();
}

// Whether |handle| (|info| its information) is |folder| + "\" + |name| on
// the target's volume (case ignored, as the file system compares names).
bool IsAt(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& info, DWORD volume,
          const std::wstring& folder, std::wstring_view name) {
  if (info.dwVolumeSerialNumber != volume) return false;
  const std::wstring expected = folder + L"\\" + std::wstring(name);
  const std::wstring actual = FinalPath(handle);
  return !actual.empty() &&
         ::CompareStringOrdinal(actual.c_str(), int(actual.size()), expected.c_str(),
                                int(expected.size()), TRUE) == CSTR_EQUAL;
}

// The components of |name| but "." and empty ones.
std::vector<std::wstring_view> Components(std::wstring_view name) {
  std::vector<std::wstring_view> parts;
  size_t start = 0;
  while (start < name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    const std::wstring_view part = name.substr(start, end - start);
    if (!part.empty() && part != L".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

bool SetBasicInfo(HANDLE handle, DWORD attributes, const FILETIME* times) {
  FILE_BASIC_INFO basic = {};
  if (times) {
    basic.CreationTime.LowPart = times[0].dwLowDateTime;
    basic.CreationTime.HighPart = LONG(times[0].dwHighDateTime);
    basic.LastAccessTime.LowPart = times[1].dwLowDateTime;
    basic.LastAccessTime.HighPart = LONG(times[1].dwHighDateTime);
    basic.LastWriteTime.LowPart = times[2].dwLowDateTime;
    basic.LastWriteTime.HighPart = LONG(times[2].dwHighDateTime);
  }
  attributes &= kSettable;
  // "Normal" stands alone: it means no other bit.
  if (attributes != FILE_ATTRIBUTE_NORMAL) attributes &= ~DWORD(FILE_ATTRIBUTE_NORMAL);
  basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
  return ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof(basic)) != FALSE;
}

}  // namespace

OutputTree::Result OutputTree::Open(const std::wstring& target) {
  std::lock_guard<std::mutex> lock(mutex_);
  target_ = target;
  while (!target_.empty() && IsSeparator(target_.back())) target_.pop_back();
  held_.clear();
  Held root;
  root.handle.reset(::CreateFileW(target.c_str(), kFolderAccess, kFolderShare, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | kItself, nullptr));
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!root.handle || !::GetFileInformationByHandle(root.handle.get(), &info))
    return Result::kFailed;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return Result::kRedirected;
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return Result::kFailed;
  root.final_path = FinalPath(root.handle.get());
  if (root.final_path.empty()) return Result::kFailed;
  // A drive root's name is "\\": its entries are "\\name".
  if (root.final_path.back() == L'\\') root.final_path.pop_back();
  volume_ = info.dwVolumeSerialNumber;
  held_.emplace(std::wstring(), std::move(root));
  return Result::kOk;
}

std::wstring OutputTree::PathOf(std::wstring_view name) const {
  std::wstring path = target_;
  path += L'\\';
  for (wchar_t c : name) path += c == L'/' ? L'\\' : c;
  return path;
}

const OutputTree::Held* OutputTree::HeldFolder(std::wstring_view name, Create create,
                                               Result* result) {
  auto at = held_.find(std::wstring());
  if (at == held_.end()) {
    *result = Result::kFailed;  // Open failed or was not called
    return nullptr;
  }
  const Held* parent = &at->second;
  const std::vector<std::wstring_view> parts = Components(name);
  std::wstring path = target_;
  std::wstring key;
  for (size_t i = 0; i < parts.size(); ++i) {
    path += L'\\';
    path += parts[i];
    if (!key.empty()) key += L'\\';
    key += EntryPathKey(parts[i]);
    if (auto found = held_.find(key); found != held_.end()) {
      parent = &found->second;
      continue;
    }
    // The parent is held and checked: the path up to it leads there, and
    // what is made here is made inside it.
    if (create == Create::kAll || (create == Create::kLast && i + 1 == parts.size()))
      (void)::CreateDirectoryW(path.c_str(), nullptr);
    Held folder;
    folder.handle.reset(::CreateFileW(path.c_str(), kFolderAccess, kFolderShare, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | kItself,
                                      nullptr));
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!folder.handle || !::GetFileInformationByHandle(folder.handle.get(), &info)) {
      *result = Result::kFailed;
      return nullptr;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        !IsAt(folder.handle.get(), info, volume_, parent->final_path, parts[i])) {
      *result = Result::kRedirected;
      return nullptr;
    }
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      *result = Result::kFailed;  // a file of that name
      return nullptr;
    }
    folder.final_path = parent->final_path + L"\\" + std::wstring(parts[i]);
    parent = &held_.emplace(key, std::move(folder)).first->second;
  }
  *result = Result::kOk;
  return parent;
}

OutputTree::Result OutputTree::Folder(std::wstring_view name, Create create, DWORD attributes) {
  std::lock_guard<std::mutex> lock(mutex_);
  Result result;
  const Held* folder = HeldFolder(name, create, &result);
  if (folder && attributes) (void)SetBasicInfo(folder->handle.get(), attributes, nullptr);
  return result;
}

OutputTree::Result OutputTree::OpenFile(std::wstring_view name, Create create_folders,
                                        DWORD attributes, DWORD share, bool replace_read_only,
                                        ScopedFileHandle* file) {
  file->reset();
  size_t slash = name.size();
  while (slash > 0 && !IsSeparator(name[slash - 1])) --slash;
  const std::wstring_view file_name = name.substr(slash);
  std::wstring folder_path;
  DWORD volume = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    volume = volume_;
    Result result;
    const Held* folder = HeldFolder(name.substr(0, slash), create_folders, &result);
    if (!folder) return result;
    folder_path = folder->final_path;
  }
  const std::wstring path = PathOf(name);
  attributes &= kSettable;
  if (attributes != FILE_ATTRIBUTE_NORMAL) attributes &= ~DWORD(FILE_ATTRIBUTE_NORMAL);
  if (!attributes) attributes = FILE_ATTRIBUTE_NORMAL;
  // Not CREATE_ALWAYS: an existing file is truncated only once it is shown
  // to be the entry's own.
  auto open = [&] {
    file->reset(::CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, share, nullptr, OPEN_ALWAYS,
                              attributes | kItself, nullptr));
    return ::GetLastError();
  };
  DWORD error = open();
  if (!*file && error == ERROR_ACCESS_DENIED && replace_read_only) {
    ScopedFileHandle existing(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, kItself, nullptr));
    BY_HANDLE_FILE_INFORMATION info = {};
    if (existing && ::GetFileInformationByHandle(existing.get(), &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
      if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || info.nNumberOfLinks > 1 ||
          !IsAt(existing.get(), info, volume, folder_path, file_name))
        return Result::kRedirected;
      if (SetBasicInfo(existing.get(), FILE_ATTRIBUTE_ARCHIVE, nullptr)) {
        existing.reset();
        error = open();
      }
    }
  }
  if (!*file) {
    ::SetLastError(error);
    return Result::kFailed;
  }
  const bool existed = error == ERROR_ALREADY_EXISTS;
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!::GetFileInformationByHandle(file->get(), &info)) {
    file->reset();
    return Result::kFailed;
  }
  // A link opened as itself, a file with other names (a hard link to one
  // elsewhere), a handle that the system led elsewhere: not written.
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
      info.nNumberOfLinks > 1 || !IsAt(file->get(), info, volume, folder_path, file_name)) {
    file->reset();
    return Result::kRedirected;
  }
  if (existed && (!::SetEndOfFile(file->get()) ||
                  !SetBasicInfo(file->get(), attributes | FILE_ATTRIBUTE_ARCHIVE, nullptr))) {
    file->reset();
    return Result::kFailed;
  }
  return Result::kOk;
}

bool OutputTree::SetFileAttributes(HANDLE file, DWORD attributes, const FILETIME* times) {
  return SetBasicInfo(file, attributes, times);
}

bool OutputTree::Discard(ScopedFileHandle& file) {
  FILE_DISPOSITION_INFO disposition = {TRUE};
  const bool marked = ::SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition,
                                                   sizeof(disposition)) != FALSE;
  file.reset();
  return marked;
}

}  // namespace util
