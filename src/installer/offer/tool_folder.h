// The folder the partner's offer tool is downloaded to, unpacked in and
// loaded from. The installer runs elevated and loads code from here, so the
// folder must not be writable by a non-elevated process at any moment:
//
// - whatever stands at the path before (a folder a user may have made, with
//   their files and permissions, or a link) is removed first, a link as a
//   link, never followed;
// - the folder is created anew, and opened, in one step (NtCreateFile with
//   FILE_CREATE): there is no moment between creation and opening in which
//   another folder or a link could be put in its place. It gets a protected
//   DACL that grants SYSTEM and Administrators full control and nobody else
//   anything, inherited by everything created below it; anything standing
//   at the path again (the removal failed, or someone raced us) is refused;
// - the handle is held without delete sharing until Delete, so the folder
//   cannot be renamed or replaced while the tool is fetched and loaded;
// - before each use, IsStillHeld checks that the path still leads to the
//   held folder itself (same file identity, no link), and files in it are
//   opened and checked as themselves (OpenOwnFile).
//
// Threading: one thread at a time (the file thread creates it; the UI thread
// releases it after a posted task).
#ifndef VYN_INSTALLER_OFFER_TOOL_FOLDER_H_
#define VYN_INSTALLER_OFFER_TOOL_FOLDER_H_

#include <windows.h>

#include <string>

#include "util/scoped_handle.h"

namespace offer {

// SDDL of the folder's security: SYSTEM and Administrators only.
inline constexpr wchar_t kToolFolderSddl[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

// The folder's security descriptor, made from kToolFolderSddl (LocalFree'd
// by |descriptor|). False when it cannot be made.
[[nodiscard]] bool MakeToolFolderDescriptor(util::ScopedLocalMem* descriptor);

// MD5 of a file's bytes as lower-case hex; empty when it cannot be read.
std::string FileMd5(const std::wstring& path);
// The same through an open handle, from its start.
std::string FileMd5(HANDLE file);

// Test seam: called at the steps of the tool's fetch ("created": the folder
// was made and is held; "unpacked": the zip was checked and unpacked), with
// the folder's path. Null (the default) does nothing. Returns the previous.
using ToolStepHook = void (*)(const char* step, const std::wstring& folder);
ToolStepHook SetToolStepHookForTesting(ToolStepHook hook);
void RunToolStepHook(const char* step, const std::wstring& folder);

class ToolFolder {
 public:
  explicit ToolFolder(std::wstring path) : path_(std::move(path)) {}
  ToolFolder(const ToolFolder&) = delete;
  ToolFolder& operator=(const ToolFolder&) = delete;

  // Removes what stands at the path and creates the protected folder; false
  // when any of it fails (then nothing may be downloaded).
  [[nodiscard]] bool Create();
  // The path still names the held folder: opened without following a link,
  // it is a plain directory with the held handle's file identity.
  [[nodiscard]] bool IsStillHeld() const;
  // Opens |name| in the held folder for reading, shared for reading only (no
  // one can write, rename or delete it while the handle lives), when it is
  // a plain file in the held folder itself (no link). Invalid otherwise.
  util::ScopedFileHandle OpenOwnFile(const std::wstring& name) const;
  // Closes the held handle and deletes the folder with its contents (files
  // still in use stay). Also removes a folder this object never created.
  void Delete();

  const std::wstring& path() const { return path_; }
  bool held() const { return guard_.is_valid(); }

 private:
  std::wstring path_;
  std::wstring final_path_;  // where the held folder really is ("\\?\" form)
  util::ScopedFileHandle guard_;
};

}  // namespace offer

#endif  // VYN_INSTALLER_OFFER_TOOL_FOLDER_H_
