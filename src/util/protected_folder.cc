#include "util/protected_folder.h"

#include <windows.h>
#include <sddl.h>

#include <atomic>

#include "util/scoped_handle.h"

namespace util {
namespace {

// SYSTEM and Administrators: full control, for the folder and what is made
// in it; protected, so no entry of the parent is inherited.
constexpr wchar_t kProtectedSddl[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

}  // namespace

std::wstring SystemTempFolder() {
  wchar_t windows[MAX_PATH] = {};
  UINT length = ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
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
    std::wstring path = base + L"\\" + prefix + L"." + std::to_wstring(::GetCurrentProcessId()) +
                        L"." + std::to_wstring(::GetTickCount64()) + L"." +
                        std::to_wstring(serial++);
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
