/*
 * Guards deleting and emptying folders and files during installation and removal. Paths are
 * compared in a normalised, lower-cased form. A target is refused when it is a drive root, a shell
 * or system folder, a profile, a link, outside a boundary folder, or holds kept session data. Each
 * check runs on the path as written and again on the real path of the handle that
 * util::OpenHeldFolder holds. The held handle is then passed to the util deletion calls, so the
 * folder that was judged is the one deleted. Each refusal is logged with its reason.
 */
#include "installer/stages/deletion_guard.h"

#include <windows.h>
#include <shlobj.h>

#include <cwctype>

#include "installer/stage_log.h"
#include "util/folder_walk.h"
#include "util/special_folder.h"
#include "util/text_convert.h"

namespace stages {
namespace {

// Lower-cases every character so that comparisons ignore case.
std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The folder that holds the users' profiles ("C:\users").
std::wstring ProfilesRoot() {
  std::wstring profile = util::SpecialFolderPath(CSIDL_PROFILE, false);
  size_t slash = profile.find_last_of(L'\\');
  return slash != std::wstring::npos && slash > 2 ? profile.substr(0, slash) : std::wstring();
}

// "\\?\C:\x" -> "C:\x", "\\?\UNC\s\x" -> "\\s\x".
std::wstring PlainFinalPath(const std::wstring& final_path) {
  static constexpr wchar_t kUnc[] = L"\\\\?\\UNC\\";
  static constexpr wchar_t kLocal[] = L"\\\\?\\";
  // The UNC prefix is tested first because the local prefix is also a prefix of it.
  if (final_path.rfind(kUnc, 0) == 0) return L"\\\\" + final_path.substr(wcslen(kUnc));
  if (final_path.rfind(kLocal, 0) == 0) return final_path.substr(wcslen(kLocal));
  return final_path;
}

bool IsProtected(const std::wstring& folder) {
  if (IsDriveRoot(folder)) return true;
  // Any user's profile, not only the current one.
  const std::wstring normal = NormalizeFolder(folder);
  size_t slash = normal.find_last_of(L'\\');
  if (slash != std::wstring::npos && SameFolder(normal.substr(0, slash), ProfilesRoot())) return true;
  for (const std::wstring& protected_folder : ProtectedFolders()) {
    if (SameFolder(folder, protected_folder)) return true;
  }
  return false;
}

// The kept path that |folder| is, or contains; empty when none.
std::wstring KeptPathUnder(const SessionState& state, const std::wstring& folder) {
  for (const std::wstring& kept : state.kept_paths) {
    // The first kept path equal to or below |folder| is returned.
    if (IsSameOrInside(kept, folder)) return kept;
  }
  return std::wstring();
}

void LogRefusal(const char* what, const std::wstring& folder, const std::string& reason) {
  // E.g. "empty folder refused:C:\x (link)".
  STAGE_LOG(kAlways, std::string(what) + " refused:" + util::WideToUtf8(folder) + " (" + reason + ")");
}

// Whether |folder| has no entries left.
bool IsEmptyFolder(const std::wstring& folder) {
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
  // A folder that cannot be listed, such as a missing one, counts as empty.
  if (find == INVALID_HANDLE_VALUE) return true;
  bool empty = true;
  do {
    if (wcscmp(data.cFileName, L".") != 0 && wcscmp(data.cFileName, L"..") != 0) {
      empty = false;
      break;
    }
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return empty;
}

}  // namespace

std::wstring NormalizeFolder(const std::wstring& path) {
  if (path.empty()) return path;
  std::wstring text = path;
  // Forward slashes become backslashes before GetFullPathNameW, which also resolves a relative
  // path; a result that does not fit leaves the text unresolved.
  for (wchar_t& c : text) {
    if (c == L'/') c = L'\\';
  }
  wchar_t full[MAX_PATH * 2] = {};
  DWORD n = ::GetFullPathNameW(text.c_str(), MAX_PATH * 2, full, nullptr);
  if (n > 0 && n < MAX_PATH * 2) text = full;
  while (text.size() > 3 && text.back() == L'\\') text.pop_back();
  if (text.size() == 2 && text[1] == L':') text += L'\\';
  return text;
}

std::wstring ParentFolder(const std::wstring& path) {
  const std::wstring normal = NormalizeFolder(path);
  if (IsDriveRoot(normal)) return std::wstring();
  const size_t slash = normal.find_last_of(L'\\');
  // The backslash is kept in the substring so that "C:\x" yields "C:\", not "C:", which
  // GetFullPathNameW would read as that drive's current folder.
  return slash == std::wstring::npos ? std::wstring() : NormalizeFolder(normal.substr(0, slash + 1));
}

bool SameFolder(const std::wstring& a, const std::wstring& b) {
  if (a.empty() || b.empty()) return false;
  return Lower(NormalizeFolder(a)) == Lower(NormalizeFolder(b));
}

bool IsSameOrInside(const std::wstring& path, const std::wstring& folder) {
  if (path.empty() || folder.empty()) return false;
  std::wstring p = Lower(NormalizeFolder(path));
  std::wstring f = Lower(NormalizeFolder(folder));
  if (p == f) return true;
  // Appending the backslash makes "C:\ab" not count as inside "C:\a"; a root such as "C:\" already
  // ends with one.
  if (f.back() != L'\\') f += L'\\';
  return p.compare(0, f.size(), f) == 0;
}

bool IsDriveRoot(const std::wstring& path) {
  std::wstring n = NormalizeFolder(path);
  if (n.size() == 3 && n[1] == L':' && n[2] == L'\\') return true;
  // "\\server\share" is the root of a network drive.
  if (n.rfind(L"\\\\", 0) == 0) {
    // "\\server" (no second backslash) and "\\server\share" (none after the share) are roots;
    // "\\server\share\x" is not.
    size_t server_end = n.find(L'\\', 2);
    return server_end == std::wstring::npos || n.find(L'\\', server_end + 1) == std::wstring::npos;
  }
  return false;
}

bool IsLinkFolder(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  // Any reparse point counts as a link; a missing path does not.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::vector<std::wstring> ProtectedFolders() {
  // Asked anew each time: shell folders can be moved while the installer runs.
  {
    std::vector<std::wstring> storage;
    std::vector<std::wstring>* list = &storage;
    static const int kShellFolders[] = {
        CSIDL_DESKTOP, CSIDL_PROGRAMS, CSIDL_PERSONAL, CSIDL_FAVORITES, CSIDL_STARTUP,
        CSIDL_RECENT, CSIDL_SENDTO, CSIDL_STARTMENU, CSIDL_MYMUSIC, CSIDL_MYVIDEO,
        CSIDL_DESKTOPDIRECTORY, CSIDL_NETHOOD, CSIDL_FONTS, CSIDL_TEMPLATES,
        CSIDL_COMMON_STARTMENU, CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_STARTUP,
        CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_APPDATA, CSIDL_PRINTHOOD, CSIDL_LOCAL_APPDATA,
        CSIDL_COMMON_FAVORITES, CSIDL_INTERNET_CACHE, CSIDL_COOKIES, CSIDL_HISTORY,
        CSIDL_COMMON_APPDATA, CSIDL_WINDOWS, CSIDL_SYSTEM, CSIDL_PROGRAM_FILES, CSIDL_MYPICTURES,
        CSIDL_PROFILE, CSIDL_SYSTEMX86, CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES_COMMON,
        CSIDL_PROGRAM_FILES_COMMONX86, CSIDL_COMMON_TEMPLATES, CSIDL_COMMON_DOCUMENTS,
        CSIDL_COMMON_ADMINTOOLS, CSIDL_ADMINTOOLS, CSIDL_COMMON_MUSIC, CSIDL_COMMON_PICTURES,
        CSIDL_COMMON_VIDEO, CSIDL_RESOURCES, CSIDL_CDBURN_AREA};
    for (int csidl : kShellFolders) {
      // Shell folders that cannot be resolved are skipped rather than added empty.
      std::wstring path = util::SpecialFolderPath(csidl, false);
      if (!path.empty()) list->push_back(path);
    }
    // The 64-bit Program Files of a 32-bit process, and the profiles root.
    wchar_t buffer[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(L"ProgramW6432", buffer, MAX_PATH)) list->push_back(buffer);
    if (::GetEnvironmentVariableW(L"TEMP", buffer, MAX_PATH)) list->push_back(buffer);
    std::wstring profiles = ProfilesRoot();
    if (!profiles.empty()) list->push_back(profiles);
    if (::GetWindowsDirectoryW(buffer, MAX_PATH)) list->push_back(buffer);
    if (::GetSystemDirectoryW(buffer, MAX_PATH)) list->push_back(buffer);
    return storage;
  }
}

// The checks run in order and the first failing one names the reason; an empty string means the
// folder may be emptied. A folder counts as the product's only when "bin\<player_file>" exists in
// it.
std::string RefuseToEmptyReason(const std::wstring& folder, const std::wstring& player_file) {
  if (folder.empty()) return "no folder";
  if (IsDriveRoot(folder)) return "drive root";
  if (IsProtected(folder)) return "system or shell folder";
  if (IsLinkFolder(folder)) return "link";
  if (player_file.empty() || !Exists(NormalizeFolder(folder) + L"\\bin\\" + player_file)) {
    return "not the product's folder";
  }
  return std::string();
}

bool EmptyProductFolder(const SessionState& state, const std::wstring& folder,
                        const std::wstring& player_file) {
  // The kept-data check runs only after every other check has passed, so its reason can name the
  // kept path.
  std::string reason = RefuseToEmptyReason(folder, player_file);
  if (reason.empty()) {
    std::wstring kept = KeptPathUnder(state, folder);
    if (!kept.empty()) reason = "holds kept data " + util::WideToUtf8(kept);
  }
  if (!reason.empty()) {
    LogRefusal("empty folder", folder, reason);
    return false;
  }
  const std::wstring normal = NormalizeFolder(folder);
  util::HeldFolder held;
  // If the folder cannot be held, nothing is deleted and the result only tells whether it is
  // already empty.
  if (!util::OpenHeldFolder(normal, &held)) return IsEmptyFolder(normal);
  // Judged again where the held handle really is: a link above the folder
  // may lead somewhere the text of the path does not show.
  const std::wstring real = PlainFinalPath(held.final_path);
  reason = RefuseToEmptyReason(real, player_file);
  if (reason.empty() && held.link) reason = "link";
  if (reason.empty() && !KeptPathUnder(state, real).empty()) reason = "holds kept data";
  if (!reason.empty()) {
    LogRefusal("empty folder", real, reason);
    return false;
  }
  (void)util::DeleteHeldFolderTree(std::move(held), false);
  return IsEmptyFolder(normal);
}

std::wstring RealFolderPath(const std::wstring& path) {
  if (path.empty()) return std::wstring();
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder, and read-attribute access
  // is enough to ask for its final path.
  util::ScopedFileHandle handle(::CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) return std::wstring();
  wchar_t buffer[MAX_PATH * 4];
  DWORD n = ::GetFinalPathNameByHandleW(handle.get(), buffer, MAX_PATH * 4,
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  // A failed call or a path longer than the buffer gives "", which DeleteFolderChecked treats as
  // having no boundary and refuses.
  if (n == 0 || n >= MAX_PATH * 4) return std::wstring();
  return PlainFinalPath(std::wstring(buffer, n));
}

namespace {

bool DeleteFolderChecked(const SessionState* state, const std::wstring& folder,
                         const std::wstring& inside, DeleteMode mode, const std::wstring& keep) {
  // An empty or already missing folder counts as deleted.
  if (folder.empty()) return true;
  const std::wstring normal = NormalizeFolder(folder);
  if (!Exists(normal)) return true;
  util::HeldFolder held;
  if (!util::OpenHeldFolder(normal, &held)) return false;
  // A link is removed as the link itself, wherever it points.
  if (held.link)
    return (mode == DeleteMode::kWhole || mode == DeleteMode::kKeepingDataDisks) &&
           util::DeleteHeldFolderTree(std::move(held), true);
  const std::wstring real = PlainFinalPath(held.final_path);
  const std::wstring boundary = RealFolderPath(inside);
  std::string reason;
  // The real folder must lie strictly below the real boundary: the boundary itself, or anything
  // outside it, is refused.
  if (boundary.empty() || SameFolder(real, boundary) || !IsSameOrInside(real, boundary))
    reason = "not inside " + util::WideToUtf8(inside);
  else if (IsProtected(normal) || IsProtected(real))
    reason = "system or shell folder";
  else if (state) {
    std::wstring kept = KeptPathUnder(*state, normal);
    if (kept.empty()) kept = KeptPathUnder(*state, real);
    if (!kept.empty()) reason = "holds kept data " + util::WideToUtf8(kept);
  }
  if (!reason.empty()) {
    LogRefusal("delete folder", real, reason);
    return false;
  }
  if (mode == DeleteMode::kKeepingDataDisks)
    return util::DeleteHeldFolderKeepingDataDisks(std::move(held));
  if (mode == DeleteMode::kContents) return util::DeleteHeldFolderTree(std::move(held), false);
  if (mode == DeleteMode::kContentsExcept) {
    util::DeleteHeldFolderExcept(std::move(held), keep);
    return false;
  }
  return util::DeleteHeldFolderTree(std::move(held), true);
}

}  // namespace

bool DeleteFolderGuarded(const SessionState& state, const std::wstring& folder,
                         const std::wstring& inside, DeleteMode mode, const std::wstring& keep) {
  return DeleteFolderChecked(&state, folder, inside, mode, keep);
}

bool DeleteFolderInside(const std::wstring& folder, const std::wstring& inside) {
  return DeleteFolderChecked(nullptr, folder, inside, DeleteMode::kWhole, std::wstring());
}

bool DeleteFileInside(const std::wstring& file, const std::wstring& inside) {
  if (file.empty()) return true;
  const std::wstring normal = NormalizeFolder(file);
  if (!Exists(normal)) return true;
  const std::wstring boundary = RealFolderPath(inside);
  std::string reason;
  std::wstring real;
  // The check runs inside DeleteEntryItself on the final path of the opened entry, so the parent
  // judged is the one the file is really in.
  const bool gone = util::DeleteEntryItself(normal, [&](const std::wstring& final_path) {
    real = PlainFinalPath(final_path);
    const std::wstring parent = ParentFolder(real);
    // Unlike a folder, a file may sit directly in the boundary folder, because only its parent has
    // to be the same as or inside it.
    if (boundary.empty() || !IsSameOrInside(parent, boundary))
      reason = "not inside " + util::WideToUtf8(inside);
    else if (IsProtected(parent) && !SameFolder(parent, inside))
      reason = "system or shell folder";
    return reason.empty();
  });
  if (!reason.empty()) LogRefusal("delete file", real, reason);
  return gone;
}

void EmptyFolderExceptFile(const SessionState& state, const std::wstring& folder,
                           const std::wstring& keep_file) {
  const std::wstring normal = NormalizeFolder(folder);
  // The path as written is checked first; the held handle's real path is checked again below.
  if (normal.empty() || IsProtected(normal) || IsLinkFolder(normal)) {
    LogRefusal("empty folder", folder, "system, shell or linked folder");
    return;
  }
  util::HeldFolder held;
  if (!util::OpenHeldFolder(normal, &held)) return;
  const std::wstring real = PlainFinalPath(held.final_path);
  if (held.link || IsProtected(real)) {
    LogRefusal("empty folder", real, "system, shell or linked folder");
    return;
  }
  // Listed and emptied through the handle judged here: the subfolders are
  // judged where they really are, and a kept one is left.
  util::DeleteHeldFolderExceptFile(
      std::move(held), keep_file, [&](const std::wstring& final_path) {
        const std::wstring sub = PlainFinalPath(final_path);
        // E.g. with |normal| "D:\Vyn" and a subfolder really at "E:\data\Disks", this gives
        // "D:\Vyn\Disks". Kept paths recorded in either form are therefore matched.
        const std::wstring as_named = normal + L"\\" + sub.substr(sub.find_last_of(L'\\') + 1);
        std::wstring kept = KeptPathUnder(state, sub);
        if (kept.empty()) kept = KeptPathUnder(state, as_named);
        if (!kept.empty() || IsProtected(sub)) {
          LogRefusal("delete folder", sub, kept.empty() ? "system or shell folder"
                                                        : "holds kept data " + util::WideToUtf8(kept));
          // Returning false leaves that subfolder and its contents in place.
          return false;
        }
        return true;
      });
}

}  // namespace stages
