#include "util/file_util.h"

#include <windows.h>
#include <io.h>
#include <shlwapi.h>

#include <cwchar>

#include "util/scoped_handle.h"
#include "util/walk_entry.h"

namespace util {
namespace {

bool IsDotEntry(const wchar_t* name) {
  return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0;
}

// Deletes |path|; when it is in use, moves it to |path|.tmp and deletes that,
// or schedules that for deletion at the next restart. True when the first
// delete succeeded.
bool DeleteOrMoveAside(const std::wstring& path) {
  if (::DeleteFileW(path.c_str())) return true;
  std::wstring aside = path + L".tmp";
  ::MoveFileExW(path.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING);
  if (!::DeleteFileW(aside.c_str()))
    ::MoveFileExW(aside.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  return false;
}

}  // namespace

bool CreateDirectoryTree(const wchar_t* path) {
  if (!path || !*path) return false;
  if (::PathIsRootW(path)) return true;
  const std::wstring_view text(path);
  if (text.size() > MAX_PATH) return false;
  bool result = false;
  size_t from = 0;
  for (;;) {
    size_t at = text.find(L'\\', from);
    if (at == std::wstring_view::npos) at = text.find(L'/', from);
    if (at == std::wstring_view::npos) break;
    if (at > 0) result = CreateOneDirectory(std::wstring(text.substr(0, at)).c_str());
    from = at + 1;
  }
  return result;
}

bool CreateOneDirectory(const wchar_t* path) {
  if (!path || !*path) return false;
  return ::CreateDirectoryW(path, nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

int CopyFolderTree(const wchar_t* source, const wchar_t* target, bool overwrite) {
  if (!source || !target) return 0;
  // With the separator appended the target folder itself is created, not only
  // its parents; otherwise the top-level files of the source would not copy.
  if (!::PathFileExistsW(target)) (void)CreateDirectoryTree((std::wstring(target) + L"\\").c_str());
  if (!::PathFileExistsW(source)) return 0;
  const std::wstring from(source), to(target);
  WIN32_FIND_DATAW entry;
  ScopedFindHandle find(::FindFirstFileW((from + L"\\*.*").c_str(), &entry));
  if (!find) return 0;
  int result = 0;
  do {
    if (IsDotEntry(entry.cFileName)) continue;
    // A link is not copied at all, neither its target's content nor the link:
    // it may lead out of the tree (another drive, a user folder), and a copied
    // junction would point back into the source, which may be deleted next.
    if (IsReparsePoint(ListedEntryAttributes(entry.cFileName, entry.dwFileAttributes))) continue;
    const std::wstring s = from + L"\\" + entry.cFileName;
    std::wstring t = to + L"\\" + entry.cFileName;
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      if (overwrite)
        result = OverwriteFile(s.c_str(), t.c_str());
      else if (!::PathFileExistsW(t.c_str()))
        result = ::CopyFileW(s.c_str(), t.c_str(), TRUE);
    } else if (entry.cFileName[0] != L'.') {
      if (!::PathFileExistsW(t.c_str())) (void)CreateDirectoryTree((t + L"\\").c_str());
      result = CopyFolderTree(s.c_str(), t.c_str(), overwrite);
    }
  } while (::FindNextFileW(find.get(), &entry));
  return result;
}

bool OverwriteFile(const wchar_t* source, const wchar_t* target) {
  if (!source || !target || !::PathFileExistsW(source) || ::lstrcmpiW(source, target) == 0)
    return false;
  const std::wstring to(target);
  if (::PathFileExistsW(target)) {
    ::SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL);
  } else {
    size_t last = to.find_last_of(L"\\/");
    if (last != std::wstring::npos) (void)CreateDirectoryTree(to.substr(0, last + 1).c_str());
  }
  (void)DeleteOrMoveAside(to);
  ::CopyFileW(source, target, FALSE);
  return true;
}

bool ForceDeleteFile(const wchar_t* path) {
  if (!path || _waccess(path, 0) != 0 || ::PathIsDirectoryW(path) || !::PathFileExistsW(path))
    return true;
  ::SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
  return DeleteOrMoveAside(path);
}

bool IsExistingFolder(const wchar_t* path) {
  if (!path) return false;
  WIN32_FIND_DATAW entry;
  ScopedFindHandle find(::FindFirstFileW((std::wstring(path) + L"\\*.*").c_str(), &entry));
  return find && (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DeleteFilesContaining(const wchar_t* folder, const wchar_t* text) {
  if (!folder || !text) return true;
  const std::wstring base(folder);
  WIN32_FIND_DATAW entry;
  ScopedFindHandle find(::FindFirstFileW((base + L"//*.*").c_str(), &entry));
  if (!find) return true;
  do {
    if (IsDotEntry(entry.cFileName)) continue;
    const std::wstring full = base + L"//" + entry.cFileName;
    if (::PathIsDirectoryW(full.c_str())) continue;
    if (full.find(text) != std::wstring::npos) ::DeleteFileW(full.c_str());
  } while (::FindNextFileW(find.get(), &entry));
  return true;
}

}  // namespace util
