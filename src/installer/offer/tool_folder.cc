#include "installer/offer/tool_folder.h"

#include <windows.h>

#include <sddl.h>


#include <atomic>
#include <cctype>

#include "util/folder_walk.h"
#include "util/protected_folder.h"
#include "util/md5.h"
#include "util/text_convert.h"

namespace offer {
namespace {

// Removes whatever is at |path|: a link (junction, symbolic link) only as
// the link itself, so a planted link never leads the elevated delete into
// another folder; a real folder with its contents; a file.
void RemovePath(const std::wstring& path) {
  util::HeldFolder folder;
  if (util::OpenHeldFolder(path, &folder))
    (void)util::DeleteHeldFolderTree(std::move(folder), true);
  else
    (void)util::DeleteEntryItself(path);
}

std::atomic<ToolStepHook> g_step_hook{nullptr};

bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION x = {}, y = {};
  return ::GetFileInformationByHandle(a, &x) && ::GetFileInformationByHandle(b, &y) &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

// Where |handle| really is ("\\?\" form); empty when unknown.
std::wstring FinalPath(HANDLE handle) {
  wchar_t buffer[MAX_PATH * 4];
  DWORD n = ::GetFinalPathNameByHandleW(handle, buffer, MAX_PATH * 4,
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  return n == 0 || n >= MAX_PATH * 4 ? std::wstring() : std::wstring(buffer, n);
}

bool IsLink(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag = {};
  return !::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof(tag)) ||
         (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

ToolStepHook SetToolStepHookForTesting(ToolStepHook hook) { return g_step_hook.exchange(hook); }

void RunToolStepHook(const char* step, const std::wstring& folder) {
  if (ToolStepHook hook = g_step_hook.load()) hook(step, folder);
}

std::string FileMd5(const std::wstring& path) {
  util::ScopedFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file ? FileMd5(file.get()) : std::string();
}

std::string FileMd5(HANDLE file) {
  LARGE_INTEGER start = {};
  if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return std::string();
  util::Md5Digest digest;
  char buffer[64 * 1024];
  DWORD read = 0;
  for (;;) {
    if (!::ReadFile(file, buffer, sizeof(buffer), &read, nullptr)) return std::string();
    if (read == 0) break;
    digest.Update(buffer, read);
  }
  return digest.HexDigest();
}

bool MakeToolFolderDescriptor(util::ScopedLocalMem* descriptor) {
  return ::ConvertStringSecurityDescriptorToSecurityDescriptorW(
             kToolFolderSddl, SDDL_REVISION_1,
             reinterpret_cast<PSECURITY_DESCRIPTOR*>(descriptor->receive()), nullptr) != FALSE;
}

bool ToolFolder::Create() {
  guard_.reset();
  RemovePath(path_);
  util::ScopedLocalMem descriptor;
  if (!MakeToolFolderDescriptor(&descriptor)) return false;
  // Fails when the old folder could not be removed or something reappeared
  // at the path: such a folder or link is not ours to trust.
  guard_ = util::ScopedFileHandle(util::CreateFolderWithDescriptor(
      path_, descriptor.get(), FILE_SHARE_READ | FILE_SHARE_WRITE));
  if (!guard_) return false;
  final_path_ = FinalPath(guard_.get());
  if (final_path_.empty() || IsLink(guard_.get())) {
    guard_.reset();
    return false;
  }
  RunToolStepHook("created", path_);
  return IsStillHeld();
}

bool ToolFolder::IsStillHeld() const {
  if (!guard_) return false;
  util::ScopedFileHandle now(::CreateFileW(
      path_.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!now || IsLink(now.get())) return false;
  // Under Wine a Unix link is followed even when asked not to: its
  // attributes at the path still show it.
  const DWORD attributes = ::GetFileAttributesW(path_.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  return SameFile(now.get(), guard_.get()) && FinalPath(now.get()) == final_path_;
}

util::ScopedFileHandle ToolFolder::OpenOwnFile(const std::wstring& name) const {
  if (!IsStillHeld()) return util::ScopedFileHandle();
  const std::wstring expected = final_path_ + L"\\" + name;
  util::ScopedFileHandle file(::CreateFileW(expected.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                            nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                                            nullptr));
  if (!file || IsLink(file.get())) return util::ScopedFileHandle();
  const std::wstring final_path = FinalPath(file.get());
  if (::CompareStringOrdinal(final_path.c_str(), int(final_path.size()), expected.c_str(),
                             int(expected.size()), TRUE) != CSTR_EQUAL)
    return util::ScopedFileHandle();
  return file;
}

void ToolFolder::Delete() {
  // Only the folder this object holds is deleted by its own path; whatever
  // else stands at the path (a planted folder, a link) is not ours, and is
  // removed as what it is, a link as a link.
  guard_.reset();
  final_path_.clear();
  RemovePath(path_);
}

}  // namespace offer
