// A new folder that only the system and administrators can write, for what
// an elevated step checks and then uses: a file copied into it cannot be
// changed or swapped by an unelevated process between the check and the use,
// as it could in the user's own folders or in the install folder (whose ACL
// lets users modify it).
//
// The folder is created under |parent| with a fresh unique name, in one call
// together with its protected DACL (SYSTEM and Administrators, full control,
// nothing inherited), so nobody else can have made it or can change it.
// Under Wine only what POSIX mode bits can express of the DACL is kept.
//
// Threading: any; one owner.
#ifndef VYN_UTIL_PROTECTED_FOLDER_H_
#define VYN_UTIL_PROTECTED_FOLDER_H_

#include <string>

namespace util {

class ProtectedFolder {
 public:
  // Creates the folder "|prefix|.<process id>.<counter>" under |parent|
  // (empty: the system's own temporary folder, the Windows folder's "Temp").
  // ok() tells whether it exists.
  ProtectedFolder(const std::wstring& parent, const std::wstring& prefix);
  // Deletes the files in the folder and the folder itself.
  ~ProtectedFolder();
  ProtectedFolder(const ProtectedFolder&) = delete;
  ProtectedFolder& operator=(const ProtectedFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::wstring& path() const { return path_; }  // no trailing backslash; empty unless ok()

 private:
  std::wstring path_;
};

// Creates the folder |path| (a drive path, "X:\\...") with |descriptor| and
// opens it, in one step, so nobody else can have made it or changed its
// security in between; a link is opened as itself. The handle may list the
// folder and read its attributes and security, and shares |share| (never
// deletion). INVALID_HANDLE_VALUE when anything stands at the path already.
void* CreateFolderWithDescriptor(const std::wstring& path, void* descriptor,
                                 unsigned long share);

// The Windows folder's "Temp" (C:\Windows\Temp): users may create entries
// there but not change or delete other accounts' ones.
std::wstring SystemTempFolder();

}  // namespace util

#endif  // VYN_UTIL_PROTECTED_FOLDER_H_
