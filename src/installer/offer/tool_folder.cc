#include "installer/offer/tool_folder.h"

#include <windows.h>

#include <sddl.h>

#include <cctype>

#include "util/folder_walk.h"
#include "util/md5.h"
#include "util/text_convert.h"

namespace offer {
namespace {

// Removes whatever is at |path|: a link (junction, symbolic link) only as
// the link itself, so a planted link never leads the elevated delete into
// another folder; a real folder with its contents; a file.
void RemovePath(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (attributes & FILE_ATTRIBUTE_READONLY)
    ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    if (!::RemoveDirectoryW(path.c_str())) ::DeleteFileW(path.c_str());
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    (void)util::DeleteFolderTree(util::WideToAnsi(path).c_str(), true);
  } else {
    ::DeleteFileW(path.c_str());
  }
}

}  // namespace

bool IsHttpsAddress(const std::string& address) {
  static constexpr char kScheme[] = "https://";
  if (address.size() <= sizeof(kScheme) - 1) return false;
  for (size_t i = 0; i < sizeof(kScheme) - 1; ++i) {
    if (std::tolower(static_cast<unsigned char>(address[i])) != kScheme[i]) return false;
  }
  return true;
}

std::string FileMd5(const std::wstring& path) {
  util::ScopedFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::string();
  util::Md5Digest digest;
  char buffer[64 * 1024];
  DWORD read = 0;
  for (;;) {
    if (!::ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr)) return std::string();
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
  SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor.get(), FALSE};
  // Fails with ERROR_ALREADY_EXISTS when the old folder could not be removed
  // or reappeared: such a folder is not ours to trust.
  if (!::CreateDirectoryW(path_.c_str(), &attributes)) return false;
  guard_.reset(::CreateFileW(path_.c_str(), FILE_LIST_DIRECTORY,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return guard_.is_valid();
}

void ToolFolder::Delete() {
  guard_.reset();
  RemovePath(path_);
}

}  // namespace offer
