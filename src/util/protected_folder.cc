/*
 * Creates new folders that only SYSTEM and Administrators may change. The constructor turns the
 * protected SDDL into a descriptor, tries up to 16 unique names under the parent or the system
 * temporary folder, and keeps only a folder its own CreateDirectoryW made; the destructor deletes
 * the folder's files and then the folder. CreateFolderWithDescriptor creates and opens a folder in
 * one NtCreateFile call, looked up in ntdll.dll at run time.
 */
#include "util/protected_folder.h"

#include <windows.h>
#include <sddl.h>
#include <winternl.h>

#include <atomic>

#include "util/scoped_handle.h"

namespace util {
namespace {

// SYSTEM and Administrators: full control, for the folder and what is made
// in it; protected, so no entry of the parent is inherited.
constexpr wchar_t kProtectedSddl[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

}  // namespace

void* CreateFolderWithDescriptor(const std::wstring& path, void* descriptor,
                                 unsigned long share) {
  using NtCreateFileFunction = LONG(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES,
                                            PIO_STATUS_BLOCK, PLARGE_INTEGER, ULONG, ULONG, ULONG,
                                            ULONG, PVOID, ULONG);
  constexpr ULONG kFileCreate = 0x00000002;             // FILE_CREATE
  constexpr ULONG kDirectoryFile = 0x00000001;          // FILE_DIRECTORY_FILE
  constexpr ULONG kSynchronousIoNonAlert = 0x00000020;  // FILE_SYNCHRONOUS_IO_NONALERT
  constexpr ULONG kOpenReparsePoint = 0x00200000;       // FILE_OPEN_REPARSE_POINT
  auto create = reinterpret_cast<NtCreateFileFunction>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtCreateFile")));
  if (!create || path.size() < 3 || path[1] != L':') return INVALID_HANDLE_VALUE;
  std::wstring nt_path = L"\\??\\" + path;
  UNICODE_STRING name;
  name.Buffer = nt_path.data();
  // Length counts bytes without a terminator: 7 characters give 14.
  name.Length = USHORT(nt_path.size() * sizeof(wchar_t));
  name.MaximumLength = name.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, nullptr, descriptor);
  IO_STATUS_BLOCK status = {};
  HANDLE handle = INVALID_HANDLE_VALUE;
  // FILE_CREATE fails when anything already stands at the path; the share mask drops deletion
  // whatever the caller asked, so the folder cannot be renamed or deleted while the handle is
  // open.
  LONG result = create(&handle, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE,
                       &attributes, &status, nullptr, FILE_ATTRIBUTE_DIRECTORY,
                       share & ~ULONG(FILE_SHARE_DELETE), kFileCreate,
                       kDirectoryFile | kSynchronousIoNonAlert | kOpenReparsePoint, nullptr, 0);
  // As with NT_SUCCESS, any negative status counts as failure.
  return result < 0 ? INVALID_HANDLE_VALUE : handle;
}

std::wstring SystemTempFolder() {
  wchar_t windows[MAX_PATH] = {};
  UINT length = ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
  // Zero means failure and MAX_PATH or more is the size the buffer would need; both give an empty
  // string, which callers treat as no folder.
  if (length == 0 || length >= MAX_PATH) return std::wstring();
  return std::wstring(windows, length) + L"\\Temp";
}

ProtectedFolder::ProtectedFolder(const std::wstring& parent, const std::wstring& prefix) {
  const std::wstring base = parent.empty() ? SystemTempFolder() : parent;
  if (base.empty()) return;
  ScopedLocalMem descriptor;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(
          kProtectedSddl, SDDL_REVISION_1,
          reinterpret_cast<PSECURITY_DESCRIPTOR*>(descriptor.receive()), nullptr))
    return;
  SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor.get(), FALSE};
  static std::atomic<unsigned> serial{0};
  // A name someone else took (a folder planted there) is never used: only a
  // folder this call created counts.
  for (int attempt = 0; attempt < 16; ++attempt) {
    // The shared serial keeps names apart within one tick: prefix Setup, process 1234, tick 5000
    // and serial 0 give Setup.1234.5000.0.
    std::wstring path = base + L"\\" + prefix + L"." + std::to_wstring(::GetCurrentProcessId()) +
                        L"." + std::to_wstring(::GetTickCount64()) + L"." +
                        std::to_wstring(serial++);
    // A taken name fails with ERROR_ALREADY_EXISTS and the next one is tried; any other error, or
    // 16 collisions, leaves path_ empty.
    if (::CreateDirectoryW(path.c_str(), &attributes)) {
      path_ = std::move(path);
      return;
    }
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return;
  }
}

ProtectedFolder::~ProtectedFolder() {
  if (path_.empty()) return;
  WIN32_FIND_DATAW found = {};
  {
    ScopedFindHandle find(::FindFirstFileW((path_ + L"\\*").c_str(), &found));
    if (find) {
      do {
        // Skips . and .. and any subfolder; only files are deleted.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::wstring file = path_ + L"\\" + found.cFileName;
        ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(file.c_str());
      } while (::FindNextFileW(find.get(), &found));
    }
  }
  ::RemoveDirectoryW(path_.c_str());
}

}  // namespace util
