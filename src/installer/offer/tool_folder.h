// The folder the partner's offer tool is downloaded to, unpacked in and
// loaded from. The installer runs elevated and loads code from here, so the
// folder must not be writable by a non-elevated process at any moment:
//
// - whatever stands at the path before (a folder a user may have made, with
//   their files and permissions, or a link) is removed first, a link as a
//   link, never followed;
// - the folder is created anew with a protected DACL that grants SYSTEM and
//   Administrators full control and nobody else anything, inherited by
//   everything created below it; a folder that already exists again (the
//   removal failed, or someone raced us) is refused;
// - a handle to it is held open without delete sharing until Release, so it
//   cannot be renamed or replaced while the tool is fetched and loaded.
//
// Threading: one thread at a time (the file thread creates it; the UI thread
// releases it after a posted task).
#ifndef VYN_INSTALLER_OFFER_TOOL_FOLDER_H_
#define VYN_INSTALLER_OFFER_TOOL_FOLDER_H_

#include <string>

#include "util/scoped_handle.h"

namespace offer {

// SDDL of the folder's security: SYSTEM and Administrators only.
inline constexpr wchar_t kToolFolderSddl[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

// The folder's security descriptor, made from kToolFolderSddl (LocalFree'd
// by |descriptor|). False when it cannot be made.
[[nodiscard]] bool MakeToolFolderDescriptor(util::ScopedLocalMem* descriptor);

// True when |address| is an https address ("https://" and a host), any case.
bool IsHttpsAddress(const std::string& address);

// MD5 of a file's bytes as lower-case hex; empty when it cannot be read.
std::string FileMd5(const std::wstring& path);

class ToolFolder {
 public:
  explicit ToolFolder(std::wstring path) : path_(std::move(path)) {}
  ToolFolder(const ToolFolder&) = delete;
  ToolFolder& operator=(const ToolFolder&) = delete;

  // Removes what stands at the path and creates the protected folder; false
  // when any of it fails (then nothing may be downloaded).
  [[nodiscard]] bool Create();
  // Closes the held handle and deletes the folder with its contents (files
  // still in use stay). Also removes a folder this object never created.
  void Delete();

  const std::wstring& path() const { return path_; }
  bool held() const { return guard_.is_valid(); }

 private:
  std::wstring path_;
  util::ScopedFileHandle guard_;
};

}  // namespace offer

#endif  // VYN_INSTALLER_OFFER_TOOL_FOLDER_H_
