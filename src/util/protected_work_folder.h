// The installer's own work folder for the files it hands to another program
// or reads back: the carried 7-Zip tool and graphics probe it runs, the
// payload when the tool must read it as a file, the game pack. The installer
// runs elevated, so no unelevated process may change such a file between
// its write and its use, as it could in the user's folders or in the install
// folder (which users may modify).
//
// - The folder is made on first use, under the Windows folder's Temp with a
//   fresh unique name, created and opened in one step (NtCreateFile with
//   FILE_CREATE) together with its DACL: SYSTEM and Administrators only,
//   inherited by what is made in it. Nothing else can stand at the path and
//   there is no moment in which it has another DACL.
// - Its handle is held, shared for reading only, until Release: the folder
//   cannot be renamed, replaced or deleted meanwhile.
// - Each file is created new (CREATE_NEW: never one that was there), written,
//   and then held open for reading, shared for reading only, until Release:
//   nobody can write, rename or delete it while the installer may use it; a
//   reopened handle that is not the file just written is refused.
// Under Wine, which keeps only what POSIX mode bits say of a DACL, the held
// handles are what protects the files.
//
// Threading: any thread; calls are serialised inside.
#ifndef VYN_UTIL_PROTECTED_WORK_FOLDER_H_
#define VYN_UTIL_PROTECTED_WORK_FOLDER_H_

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace util {

class ProtectedWorkFolder {
 public:
  // |parent|: where the folder is made (empty: the Windows folder's Temp).
  explicit ProtectedWorkFolder(std::wstring parent = std::wstring());
  ~ProtectedWorkFolder();  // Release()
  ProtectedWorkFolder(const ProtectedWorkFolder&) = delete;
  ProtectedWorkFolder& operator=(const ProtectedWorkFolder&) = delete;

  // The folder ("...\VynWork.<process>.<tick>.<n>", no trailing backslash),
  // made now when it does not exist yet; empty when it cannot be made, or
  // after Release.
  std::wstring Path();

  // Writes |size| bytes at |data| as the new file |name| (a plain file name)
  // and holds it; its full path, or empty when any of it failed (nothing is
  // left behind then). A name this object already holds is returned as it
  // is: nobody can have changed it.
  std::wstring WriteNewFile(const std::wstring& name, const void* data, size_t size);

  // The full path of |name| when this object wrote it and holds it, else empty.
  std::wstring HeldFile(const std::wstring& name);
  // Whether |path| is one of the files this object wrote and holds.
  bool Holds(const std::wstring& path);

  // Lets go of the file |name| and deletes it (a file still in use stays
  // until Release).
  void DeleteHeldFile(const std::wstring& name);

  // Closes every handle, deletes the files and the folder. Nothing is made
  // any more afterwards (Path() and WriteNewFile give empty).
  void Release();

 private:
  std::wstring MakeFolderLocked();

  std::mutex mutex_;
  std::wstring parent_;
  std::wstring path_;
  void* folder_ = nullptr;               // the held folder handle (HANDLE)
  std::map<std::wstring, void*> files_;  // name -> held read handle (HANDLE)
  bool released_ = false;
};

}  // namespace util

#endif  // VYN_UTIL_PROTECTED_WORK_FOLDER_H_
