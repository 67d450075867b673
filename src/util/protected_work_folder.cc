/*
 * Keeps a protected work folder, made on first use, into which files are written and then held
 * open for reading. WriteNewFile writes each file with CREATE_NEW, reopens it sharing only
 * reading, checks it is the same file and stores the handle in files_ by name. Release, also run
 * by the destructor, closes and deletes everything and stops any new folder being made. Each
 * public method holds mutex_ throughout.
 */
#include "util/protected_work_folder.h"

#include <windows.h>
#include <sddl.h>

#include <atomic>

#include "util/protected_folder.h"
#include "util/scoped_handle.h"

namespace util {
namespace {

// SYSTEM and Administrators: full control, for the folder and everything
// made in it; protected, so nothing of the parent's entries is inherited.
constexpr wchar_t kWorkFolderSddl[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

bool IsPlainName(const std::wstring& name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  // Only a single entry name passes, so the file lands directly in the folder: ..\x and a\b fail
  // on the backslash.
  return name.find_first_of(L"\\/:*?\"<>|") == std::wstring::npos;
}

// Volume serial and file index identify the file; the size is compared too.
bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow && a.nFileSizeHigh == b.nFileSizeHigh &&
         a.nFileSizeLow == b.nFileSizeLow;
}

// Writes everything; WriteFile takes 32-bit sizes.
bool WriteAll(HANDLE file, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size) {
    // Chunks are at most 2^30 bytes, so 3 GiB goes as three writes; a short write counts as
    // failure.
    DWORD chunk = DWORD(size < (size_t(1) << 30) ? size : (size_t(1) << 30)), done = 0;
    if (!::WriteFile(file, bytes, chunk, &done, nullptr) || done != chunk) return false;
    bytes += done;
    size -= done;
  }
  return true;
}

}  // namespace

ProtectedWorkFolder::ProtectedWorkFolder(std::wstring parent) : parent_(std::move(parent)) {}

ProtectedWorkFolder::~ProtectedWorkFolder() { Release(); }

// Callers hold mutex_. Empty after Release, and after a failed creation, in which case the next
// call tries again.
std::wstring ProtectedWorkFolder::MakeFolderLocked() {
  if (!path_.empty() || released_) return path_;
  const std::wstring base = parent_.empty() ? SystemTempFolder() : parent_;
  if (base.empty()) return std::wstring();
  ScopedLocalMem descriptor;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(
          kWorkFolderSddl, SDDL_REVISION_1,
          reinterpret_cast<PSECURITY_DESCRIPTOR*>(descriptor.receive()), nullptr))
    return std::wstring();
  static std::atomic<unsigned> serial{0};
  // A name someone else took is never used: only a folder this call
  // created counts.
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::wstring path = base + L"\\VynWork." + std::to_wstring(::GetCurrentProcessId()) + L"." +
                        std::to_wstring(::GetTickCount64()) + L"." + std::to_wstring(serial++);
    HANDLE folder = CreateFolderWithDescriptor(path, descriptor.get(), FILE_SHARE_READ);
    // Unlike ProtectedFolder, any failure moves on to the next name.
    if (folder != INVALID_HANDLE_VALUE) {
      folder_ = folder;
      path_ = std::move(path);
      return path_;
    }
  }
  return std::wstring();
}

std::wstring ProtectedWorkFolder::Path() {
  std::lock_guard<std::mutex> lock(mutex_);
  return MakeFolderLocked();
}

std::wstring ProtectedWorkFolder::WriteNewFile(const std::wstring& name, const void* data,
                                               size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Null data is allowed only with size 0, which writes an empty file.
  if (!IsPlainName(name) || (!data && size)) return std::wstring();
  const std::wstring folder = MakeFolderLocked();
  if (folder.empty()) return std::wstring();
  const std::wstring path = folder + L"\\" + name;
  // A name already held returns its path without writing the new data.
  if (files_.count(name)) return path;
  BY_HANDLE_FILE_INFORMATION written = {};
  {
    ScopedFileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::wstring();
    // The handle shares nothing, so it is closed before the half-written file is deleted.
    if (!WriteAll(file.get(), data, size) || !::GetFileInformationByHandle(file.get(), &written)) {
      file.reset();
      ::DeleteFileW(path.c_str());
      return std::wstring();
    }
  }
  // Held for reading from now on: programs may read and run it, nobody may
  // write, rename or delete it. It must be the very file just written.
  ScopedFileHandle held(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION now = {};
  // The reopened handle must be the file written above; a link placed at the name opens as itself
  // and is refused here.
  if (!held || !::GetFileInformationByHandle(held.get(), &now) || !SameFile(written, now) ||
      (now.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    held.reset();
    ::DeleteFileW(path.c_str());
    return std::wstring();
  }
  // files_ now owns the handle until DeleteHeldFile or Release closes it.
  files_[name] = held.release();
  return path;
}

std::wstring ProtectedWorkFolder::HeldFile(const std::wstring& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  return files_.count(name) ? path_ + L"\\" + name : std::wstring();
}

bool ProtectedWorkFolder::Holds(const std::wstring& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Needs at least one character after the folder path and its backslash.
  if (path_.empty() || path.size() <= path_.size() + 1) return false;
  if (::CompareStringOrdinal(path.c_str(), int(path_.size()), path_.c_str(), int(path_.size()),
                             TRUE) != CSTR_EQUAL ||
      path[path_.size()] != L'\\')
    return false;
  // The rest must be a held name; a path into a subfolder never matches, as held names contain no
  // backslash.
  return files_.count(path.substr(path_.size() + 1)) != 0;
}

void ProtectedWorkFolder::DeleteHeldFile(const std::wstring& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An unknown name is ignored; a known one's handle is closed first, since it does not share
  // deletion.
  auto found = files_.find(name);
  if (found == files_.end()) return;
  ::CloseHandle(found->second);
  files_.erase(found);
  // Inside the folder this object made and holds, which only administrators
  // may change: the path names the file it wrote.
  ::DeleteFileW((path_ + L"\\" + name).c_str());
}

void ProtectedWorkFolder::Release() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Set first, so Path and WriteNewFile return empty from now on.
  released_ = true;
  for (auto& [name, handle] : files_) {
    ::CloseHandle(handle);
    ::DeleteFileW((path_ + L"\\" + name).c_str());
  }
  files_.clear();
  // The folder handle shares no deletion, so it is closed before RemoveDirectoryW.
  if (folder_) {
    ::CloseHandle(folder_);
    folder_ = nullptr;
    ::RemoveDirectoryW(path_.c_str());
  }
  path_.clear();
}

}  // namespace util
