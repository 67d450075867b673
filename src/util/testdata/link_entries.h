// Links for the folder-walk tests. Wine 8 makes no junctions or symbolic
// links itself (CreateSymbolicLinkW reports success and creates nothing;
// FSCTL_SET_REPARSE_POINT fails with ERROR_NOT_SUPPORTED), but it shows a
// Unix symbolic link to a folder as a directory reparse point, and opening
// one follows it even with FILE_FLAG_OPEN_REPARSE_POINT (the handle's final
// path is the target's); a Unix link to a file looks like a plain file and
// DeleteFileW deletes the file it names. MakeFolderLink / MakeFileLink make
// such Unix links under Wine (through Wine's own spawn of /bin/ln), and a
// junction or symbolic link on Windows. A test hook also marks real folders
// as links by name.
#ifndef VYN_UTIL_TESTDATA_LINK_ENTRIES_H_
#define VYN_UTIL_TESTDATA_LINK_ENTRIES_H_

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <string>
#include <vector>

#include "util/scoped_handle.h"
#include "util/walk_entry.h"

namespace util::testing {

// While alive, every listed entry whose name begins with "link" counts as a
// reparse point (a folder link when it is a directory, else a file link).
class ScopedLinkNames {
 public:
  ScopedLinkNames() : previous_(SetEntryAttributesHookForTesting(&Mark)) {}
  ~ScopedLinkNames() { SetEntryAttributesHookForTesting(previous_); }
  ScopedLinkNames(const ScopedLinkNames&) = delete;
  ScopedLinkNames& operator=(const ScopedLinkNames&) = delete;

 private:
  static unsigned long Mark(const std::wstring& name, unsigned long attributes) {
    return name.rfind(L"link", 0) == 0 ? attributes | kEntryAttributeReparsePoint : attributes;
  }
  EntryAttributesHook previous_;
};

// Makes |link| a Unix symbolic link under Wine, else a junction to the
// folder |target| (FSCTL_SET_REPARSE_POINT), or else a folder symbolic link. True only when the parent's listing then
// shows |link| as a directory reparse point.
// Under Wine: a Unix symbolic link |link| -> |target| made by /bin/ln.
inline bool MakeUnixLinkUnderWine(const std::wstring& link, const std::wstring& target) {
  using Spawn = LONG(__cdecl*)(char** argv, BOOL wait);
  using UnixName = char*(__cdecl*)(const wchar_t* dos);
  auto spawn = reinterpret_cast<Spawn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp")));
  auto unix_name = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!spawn || !unix_name) return false;
  char* unix_target = unix_name(target.c_str());
  char* unix_link = unix_name(link.c_str());
  bool made = false;
  if (unix_target && unix_link) {
    char ln[] = "/bin/ln", option[] = "-s";
    char* argv[] = {ln, option, unix_target, unix_link, nullptr};
    made = spawn(argv, TRUE) == 0;
  }
  ::HeapFree(::GetProcessHeap(), 0, unix_target);
  ::HeapFree(::GetProcessHeap(), 0, unix_link);
  return made;
}

// Makes |link| a symbolic link to the file |target|: a Unix one under Wine,
// else CreateSymbolicLinkW. True when something now stands at |link|.
inline bool MakeFileLink(const std::wstring& link, const std::wstring& target) {
  if (!MakeUnixLinkUnderWine(link, target))
    ::CreateSymbolicLinkW(link.c_str(), target.c_str(), 0x2 /* unprivileged create */);
  return ::GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline bool MakeFolderLink(const std::wstring& link, const std::wstring& target) {
  if (MakeUnixLinkUnderWine(link, target)) {
    const DWORD attributes = ::GetFileAttributesW(link.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  }
  if (::CreateDirectoryW(link.c_str(), nullptr)) {
    ScopedFileHandle dir(::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                       nullptr));
    // The mount-point layout: tag, length, reserved, then the substitute
    // ("\??\" + target) and print names, each followed by a zero.
    const std::wstring substitute = L"\\??\\" + target;
    const WORD sub_bytes = WORD(substitute.size() * 2), print_bytes = WORD(target.size() * 2);
    std::vector<BYTE> buffer(16 + sub_bytes + 2 + print_bytes + 2, 0);
    auto put16 = [&](size_t at, WORD v) { std::memcpy(&buffer[at], &v, 2); };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(&buffer[0], &tag, 4);
    put16(4, WORD(buffer.size() - 8));
    put16(8, 0);
    put16(10, sub_bytes);
    put16(12, WORD(sub_bytes + 2));
    put16(14, print_bytes);
    std::memcpy(&buffer[16], substitute.data(), sub_bytes);
    std::memcpy(&buffer[16 + sub_bytes + 2], target.data(), print_bytes);
    DWORD returned = 0;
    bool junction = dir && ::DeviceIoControl(dir.get(), FSCTL_SET_REPARSE_POINT, buffer.data(),
                                             DWORD(buffer.size()), nullptr, 0, &returned, nullptr);
    dir.reset();
    if (!junction) ::RemoveDirectoryW(link.c_str());
  }
  DWORD attributes = ::GetFileAttributesW(link.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    ::CreateSymbolicLinkW(link.c_str(), target.c_str(),
                          SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2 /* unprivileged create */);
  WIN32_FIND_DATAW entry;
  ScopedFindHandle find(::FindFirstFileW(link.c_str(), &entry));
  return find && (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace util::testing

#endif  // VYN_UTIL_TESTDATA_LINK_ENTRIES_H_
