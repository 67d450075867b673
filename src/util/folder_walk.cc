#include "util/folder_walk.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "util/walk_entry.h"

namespace util {
namespace {

constexpr DWORD kOpenAccess = DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
// No FILE_SHARE_DELETE: while the walk holds an entry, nobody can rename or
// delete it, so the name it was checked under keeps naming it.
constexpr DWORD kOpenShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kOpenFlags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

std::wstring FinalPath(HANDLE handle) {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (int tries = 0; tries < 2; ++tries) {
    DWORD n = ::GetFinalPathNameByHandleW(handle, buffer.data(), DWORD(buffer.size()),
                                          FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return std::wstring();
    if (n < buffer.size()) return std::wstring(buffer.data(), n);
    buffer.resize(n + 1);
  }
  return std::wstring();
}

// Opens |path| itself (a link not followed where the system allows it),
// with the right to list it when it is a folder. A file that another
// program holds without read sharing is opened without that right.
ScopedFileHandle OpenEntry(const std::wstring& path) {
  ScopedFileHandle handle(::CreateFileW(path.c_str(), kOpenAccess | FILE_LIST_DIRECTORY, kOpenShare,
                                        nullptr, OPEN_EXISTING, kOpenFlags, nullptr));
  if (!handle)
    handle.reset(::CreateFileW(path.c_str(), kOpenAccess, kOpenShare, nullptr, OPEN_EXISTING,
                               kOpenFlags, nullptr));
  return handle;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  return !a.empty() && ::CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()),
                                              TRUE) == CSTR_EQUAL;
}

bool Contains(const std::wstring& text, const std::wstring& part) {
  return text.find(part) != std::wstring::npos;
}

// Marks the entry behind |handle| for deletion and closes the handle, which
// deletes it; true when |final_path| is gone then.
bool DeleteThrough(ScopedFileHandle& handle, const std::wstring& final_path) {
  FILE_DISPOSITION_INFO disposition = {TRUE};
  const bool marked = ::SetFileInformationByHandle(handle.get(), FileDispositionInfo,
                                                   &disposition, sizeof(disposition)) != FALSE;
  handle.reset();
  return marked && ::GetFileAttributesW(final_path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

struct Entry {
  HeldFolder held;  // a plain entry too: the handle, its final path, link bits
  WalkEntryKind kind = WalkEntryKind::kFile;
};

// Opens every entry of |folder| but "." and ".." and calls |visit| with
// those whose handle names the listed entry itself. The listing is taken
// first, so deletions do not disturb it.
template <typename Visit>
void ForEachEntry(const HeldFolder& folder, Visit visit) {
  if (folder.link || folder.final_path.empty()) return;
  struct Listed {
    std::wstring name;
    DWORD attributes;
  };
  // Listed through the held handle itself, not by path: the listing is of
  // the folder that was checked, whatever its path names meanwhile.
  std::vector<Listed> listed;
  alignas(8) static thread_local unsigned char buffer[64 * 1024];
  for (FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;;
       kind = FileIdBothDirectoryInfo) {
    if (!::GetFileInformationByHandleEx(folder.handle.get(), kind, buffer, sizeof(buffer))) break;
    for (size_t at = 0;;) {
      const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + at);
      std::wstring name(info->FileName, info->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") listed.push_back({std::move(name), info->FileAttributes});
      if (info->NextEntryOffset == 0) break;
      at += info->NextEntryOffset;
    }
  }
  for (const Listed& item : listed) {
    const std::wstring expected = folder.final_path + L"\\" + item.name;
    Entry entry;
    entry.held.handle = OpenEntry(expected);
    if (!entry.held.handle) continue;
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    if (!::GetFileInformationByHandleEx(entry.held.handle.get(), FileAttributeTagInfo, &tag,
                                        sizeof(tag)))
      continue;
    // A handle that is not the listed entry (a link the system followed
    // although asked not to, or an entry swapped since the listing) is not
    // touched: what it leads to lies outside this folder.
    entry.held.final_path = FinalPath(entry.held.handle.get());
    if (!SamePath(entry.held.final_path, expected)) continue;
    entry.held.handle_is_link = IsReparsePoint(tag.FileAttributes);
    const unsigned long attributes =
        ListedEntryAttributes(item.name.c_str(), item.attributes) |
        (tag.FileAttributes & (kEntryAttributeDirectory | kEntryAttributeReparsePoint));
    entry.held.link = IsReparsePoint(attributes);
    entry.kind = ClassifyWalkEntry(attributes, (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    visit(std::move(entry));
  }
}

// Deletes an entry that is not walked into: a file, or a link itself (the
// handle names the entry, so this never reaches a link's target).
void DeleteEntry(Entry& entry) { (void)DeleteThrough(entry.held.handle, entry.held.final_path); }

// Removes the held folder itself after its walk: a link only when the
// handle is the link (never through a followed link).
bool RemoveSelf(HeldFolder& folder) {
  if (folder.link && !folder.handle_is_link) return false;
  return DeleteThrough(folder.handle, folder.final_path);
}

}  // namespace

bool OpenHeldFolder(const std::wstring& path, HeldFolder* folder) {
  *folder = HeldFolder();
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (path.empty() || attributes == INVALID_FILE_ATTRIBUTES) return false;
  folder->handle = OpenEntry(path);
  if (!folder->handle) return false;
  FILE_ATTRIBUTE_TAG_INFO tag = {};
  if (!::GetFileInformationByHandleEx(folder->handle.get(), FileAttributeTagInfo, &tag,
                                      sizeof(tag)))
    return false;
  folder->handle_is_link = IsReparsePoint(tag.FileAttributes);
  folder->link = folder->handle_is_link || IsReparsePoint(attributes);
  if (!folder->link && !(tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    *folder = HeldFolder();
    return false;
  }
  folder->final_path = FinalPath(folder->handle.get());
  return !folder->final_path.empty();
}

bool DeleteHeldFolderTree(HeldFolder folder, bool remove_self) {
  ForEachEntry(folder, [](Entry entry) {
    if (entry.kind == WalkEntryKind::kFolder)
      (void)DeleteHeldFolderTree(std::move(entry.held), true);
    else
      DeleteEntry(entry);
  });
  return remove_self ? RemoveSelf(folder) : true;
}

bool DeleteHeldFolderKeepingDataDisks(HeldFolder folder) {
  ForEachEntry(folder, [](Entry entry) {
    const std::wstring& full = entry.held.final_path;
    switch (entry.kind) {
      case WalkEntryKind::kFolder:
        if (Contains(full, L"prev"))
          (void)DeleteHeldFolderTree(std::move(entry.held), true);
        else
          (void)DeleteHeldFolderKeepingDataDisks(std::move(entry.held));
        break;
      case WalkEntryKind::kFolderLink:
        DeleteEntry(entry);  // the disks behind it are not inside this folder
        break;
      case WalkEntryKind::kFile:
      case WalkEntryKind::kFileLink:
        // A link named like a second disk stays too: the instance may use it.
        if (!Contains(full, L"disk2.vdi") && !Contains(full, L"disk2.vmdk")) DeleteEntry(entry);
        break;
    }
  });
  return RemoveSelf(folder);
}

void DeleteHeldFolderExcept(HeldFolder folder, const std::wstring& keep) {
  ForEachEntry(folder, [&keep](Entry entry) {
    switch (entry.kind) {
      case WalkEntryKind::kFolder:
        if (!Contains(entry.held.final_path, keep))
          (void)DeleteHeldFolderTree(std::move(entry.held), true);
        break;
      case WalkEntryKind::kFolderLink:
        if (!Contains(entry.held.final_path, keep)) DeleteEntry(entry);
        break;
      case WalkEntryKind::kFile:
      case WalkEntryKind::kFileLink:
        DeleteEntry(entry);
        break;
    }
  });
}

bool DeleteFolderTree(const std::wstring& path, bool remove_self) {
  HeldFolder folder;
  if (!OpenHeldFolder(path, &folder)) return !remove_self;
  return DeleteHeldFolderTree(std::move(folder), remove_self);
}

bool DeleteFolderKeepingDataDisks(const std::wstring& path) {
  HeldFolder folder;
  if (!OpenHeldFolder(path, &folder)) return false;
  return DeleteHeldFolderKeepingDataDisks(std::move(folder));
}

bool DeleteFolderExcept(const std::wstring& folder, const std::wstring& keep) {
  HeldFolder held;
  if (OpenHeldFolder(folder, &held)) DeleteHeldFolderExcept(std::move(held), keep);
  return true;
}

bool DeleteEntryItself(const std::wstring& path) {
  return DeleteEntryItself(path, [](const std::wstring&) { return true; });
}

bool DeleteEntryItself(const std::wstring& path,
                       const std::function<bool(const std::wstring& final_path)>& allow) {
  ScopedFileHandle handle(::CreateFileW(path.c_str(), kOpenAccess | FILE_WRITE_ATTRIBUTES,
                                        kOpenShare, nullptr, OPEN_EXISTING, kOpenFlags, nullptr));
  if (!handle) return ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
  FILE_BASIC_INFO basic = {};
  if (!::GetFileInformationByHandleEx(handle.get(), FileBasicInfo, &basic, sizeof(basic)))
    return false;
  const bool link = IsReparsePoint(basic.FileAttributes);
  if ((basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !link) return false;
  const std::wstring final_path = FinalPath(handle.get());
  // The folder part of |path| may be written differently from its final
  // form (short names, "/"), so the file's own name and its folder's final
  // path are compared.
  const size_t slash = path.find_last_of(L"\\/");
  std::wstring folder_final;
  {
    ScopedFileHandle parent(::CreateFileW(
        path.substr(0, slash == std::wstring::npos ? 0 : slash).c_str(), FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (parent) folder_final = FinalPath(parent.get());
  }
  const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  if (folder_final.empty() || !SamePath(final_path, folder_final + L"\\" + name)) return false;
  // Judged on the handle that deletes: whatever the path names by now.
  if (!allow(final_path)) return false;
  if (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) {
    basic.FileAttributes &= ~FILE_ATTRIBUTE_READONLY;
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    (void)::SetFileInformationByHandle(handle.get(), FileBasicInfo, &basic, sizeof(basic));
  }
  return DeleteThrough(handle, final_path);
}

void DeleteHeldFolderExceptFile(
    HeldFolder folder, const std::wstring& keep_file,
    const std::function<bool(const std::wstring& final_path)>& allow_folder) {
  const std::wstring keep_tail = L"\\" + keep_file;
  ForEachEntry(folder, [&](Entry entry) {
    const std::wstring& full = entry.held.final_path;
    switch (entry.kind) {
      case WalkEntryKind::kFolder:
        if (allow_folder(full)) (void)DeleteHeldFolderTree(std::move(entry.held), true);
        break;
      case WalkEntryKind::kFolderLink:
        DeleteEntry(entry);  // the link itself: its handle names the entry
        break;
      case WalkEntryKind::kFile:
      case WalkEntryKind::kFileLink:
        if (keep_file.empty() || full.size() < keep_tail.size() ||
            !SamePath(full.substr(full.size() - keep_tail.size()), keep_tail))
          DeleteEntry(entry);
        break;
    }
  });
}

namespace {

// |path| absolute, long form, without "\\?\" and trailing backslashes.
std::wstring PlainLongPath(const std::wstring& path) {
  std::wstring text = path;
  for (wchar_t& c : text) {
    if (c == L'/') c = L'\\';
  }
  if (text.rfind(L"\\\\?\\", 0) == 0 && text.rfind(L"\\\\?\\UNC\\", 0) != 0) text = text.substr(4);
  std::vector<wchar_t> buffer(MAX_PATH * 2);
  DWORD n = ::GetFullPathNameW(text.c_str(), DWORD(buffer.size()), buffer.data(), nullptr);
  if (n == 0 || n >= buffer.size()) return std::wstring();
  text.assign(buffer.data(), n);
  n = ::GetLongPathNameW(text.c_str(), buffer.data(), DWORD(buffer.size()));
  if (n > 0 && n < buffer.size()) text.assign(buffer.data(), n);
  while (text.size() > 3 && text.back() == L'\\') text.pop_back();
  return text;
}

bool IsPlainChildName(const std::wstring& name) {
  return !name.empty() && name != L"." && name != L".." &&
         name.find_first_of(L"\\/:") == std::wstring::npos;
}

std::wstring ChildPath(const std::wstring& folder_final, const std::wstring& name) {
  return folder_final.back() == L'\\' ? folder_final + name : folder_final + L"\\" + name;
}

// Opens |path| as a folder whose handle must be exactly |expected| (a final
// path; empty: whatever it is), not a reparse point. Held with the right to
// list it and without delete sharing: it cannot be renamed or removed while
// held.
bool OpenExactFolder(const std::wstring& path, const std::wstring& expected, HeldFolder* folder) {
  *folder = HeldFolder();
  folder->handle.reset(::CreateFileW(path.c_str(),
                                     FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES |
                                         SYNCHRONIZE,
                                     kOpenShare, nullptr, OPEN_EXISTING, kOpenFlags, nullptr));
  FILE_ATTRIBUTE_TAG_INFO tag = {};
  if (!folder->handle ||
      !::GetFileInformationByHandleEx(folder->handle.get(), FileAttributeTagInfo, &tag,
                                      sizeof(tag)) ||
      IsReparsePoint(tag.FileAttributes) || !(tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    *folder = HeldFolder();
    return false;
  }
  folder->final_path = FinalPath(folder->handle.get());
  if (folder->final_path.empty() || (!expected.empty() && !SamePath(folder->final_path, expected))) {
    *folder = HeldFolder();
    return false;
  }
  return true;
}

}  // namespace

bool OpenCheckedFolder(const std::wstring& path, bool create, HeldFolder* folder) {
  *folder = HeldFolder();
  const std::wstring full = PlainLongPath(path);
  if (full.size() < 3 || full[1] != L':' || full[2] != L'\\') return false;
  // The drive root first, then each name inside the one before.
  HeldFolder current;
  if (!OpenExactFolder(full.substr(0, 3), std::wstring(), &current)) return false;
  size_t from = 3;
  while (from < full.size()) {
    size_t end = full.find(L'\\', from);
    if (end == std::wstring::npos) end = full.size();
    HeldFolder next;
    if (!OpenCheckedChildFolder(current, full.substr(from, end - from), create, &next)) return false;
    current = std::move(next);
    from = end + 1;
  }
  *folder = std::move(current);
  return true;
}

bool OpenCheckedChildFolder(const HeldFolder& parent, const std::wstring& name, bool create,
                            HeldFolder* child) {
  *child = HeldFolder();
  if (parent.link || parent.final_path.empty() || !IsPlainChildName(name)) return false;
  const std::wstring expected = ChildPath(parent.final_path, name);
  // Made by its final path inside the held parent: an entry already there
  // (a link among them) makes this fail, and is then judged as it is.
  if (create) (void)::CreateDirectoryW(expected.c_str(), nullptr);
  return OpenExactFolder(expected, expected, child);
}

ScopedFileHandle OpenCheckedChildFile(const HeldFolder& parent, const std::wstring& name,
                                      unsigned long access, unsigned long share,
                                      unsigned long disposition) {
  if (parent.link || parent.final_path.empty() || !IsPlainChildName(name)) return {};
  if (disposition != OPEN_EXISTING && disposition != CREATE_NEW) return {};
  const std::wstring expected = ChildPath(parent.final_path, name);
  ScopedFileHandle file(::CreateFileW(expected.c_str(), access | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                      share, nullptr, disposition,
                                      FILE_ATTRIBUTE_NORMAL | kOpenFlags, nullptr));
  if (!file) return {};
  FILE_ATTRIBUTE_TAG_INFO tag = {};
  FILE_STANDARD_INFO standard = {};
  if (!::GetFileInformationByHandleEx(file.get(), FileAttributeTagInfo, &tag, sizeof(tag)) ||
      !::GetFileInformationByHandleEx(file.get(), FileStandardInfo, &standard, sizeof(standard)))
    return {};
  if (IsReparsePoint(tag.FileAttributes) || (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      standard.NumberOfLinks > 1 || !SamePath(FinalPath(file.get()), expected))
    return {};
  return file;
}

bool DeleteCheckedChild(const HeldFolder& parent, const std::wstring& name) {
  if (parent.link || parent.final_path.empty() || !IsPlainChildName(name)) return false;
  const std::wstring expected = ChildPath(parent.final_path, name);
  if (::GetFileAttributesW(expected.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  return DeleteEntryItself(expected);
}

bool ReplaceCheckedChild(const HeldFolder& parent, const std::wstring& name, HANDLE source) {
  if (parent.link || parent.final_path.empty() || !IsPlainChildName(name)) return false;
  const std::wstring expected = ChildPath(parent.final_path, name);
  if (::GetFileAttributesW(expected.c_str()) != INVALID_FILE_ATTRIBUTES) {
    ScopedFileHandle old(::CreateFileW(expected.c_str(), kOpenAccess | FILE_WRITE_ATTRIBUTES,
                                       kOpenShare | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       kOpenFlags, nullptr));
    if (!old) return false;
    FILE_BASIC_INFO basic = {};
    if (!::GetFileInformationByHandleEx(old.get(), FileBasicInfo, &basic, sizeof(basic))) return false;
    // Only the entry itself: a link the system followed, or a folder, stays.
    if (!SamePath(FinalPath(old.get()), expected)) return false;
    if ((basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsReparsePoint(basic.FileAttributes))
      return false;
    if (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) {
      basic.FileAttributes &= ~FILE_ATTRIBUTE_READONLY;
      if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
      (void)::SetFileInformationByHandle(old.get(), FileBasicInfo, &basic, sizeof(basic));
    }
    FILE_DISPOSITION_INFO disposition = {TRUE};
    if (!::SetFileInformationByHandle(old.get(), FileDispositionInfo, &disposition,
                                      sizeof(disposition))) {
      // In use (a running program's image): renamed aside through the same
      // handle, so the name is free for the copy.
      const std::wstring aside = expected + L".tmp";
      std::vector<BYTE> buffer(sizeof(FILE_RENAME_INFO) + aside.size() * sizeof(wchar_t));
      auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
      rename->ReplaceIfExists = TRUE;
      rename->RootDirectory = nullptr;
      rename->FileNameLength = DWORD(aside.size() * sizeof(wchar_t));
      std::memcpy(rename->FileName, aside.data(), rename->FileNameLength);
      if (!::SetFileInformationByHandle(old.get(), FileRenameInfo, rename, DWORD(buffer.size())))
        return false;
      (void)::SetFileInformationByHandle(old.get(), FileDispositionInfo, &disposition,
                                         sizeof(disposition));
    }
  }
  ScopedFileHandle copy = OpenCheckedChildFile(parent, name, GENERIC_WRITE | FILE_WRITE_ATTRIBUTES,
                                               0, CREATE_NEW);
  if (!copy) return false;
  LARGE_INTEGER zero = {};
  if (!::SetFilePointerEx(source, zero, nullptr, FILE_BEGIN)) return false;
  static thread_local char data[64 * 1024];
  for (;;) {
    DWORD read = 0;
    if (!::ReadFile(source, data, sizeof(data), &read, nullptr)) return false;
    if (read == 0) break;
    DWORD written = 0;
    if (!::WriteFile(copy.get(), data, read, &written, nullptr) || written != read) return false;
  }
  FILE_BASIC_INFO basic = {};
  if (::GetFileInformationByHandleEx(source, FileBasicInfo, &basic, sizeof(basic))) {
    basic.FileAttributes &= ~(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    (void)::SetFileInformationByHandle(copy.get(), FileBasicInfo, &basic, sizeof(basic));
  }
  return true;
}

bool CopyHeldFolderTree(const HeldFolder& source, const HeldFolder& target) {
  bool copied = false, failed = false;
  ForEachEntry(source, [&](Entry entry) {
    const std::wstring& full = entry.held.final_path;
    const std::wstring name = full.substr(full.find_last_of(L'\\') + 1);
    switch (entry.kind) {
      case WalkEntryKind::kFolder: {
        if (name[0] == L'.') break;
        HeldFolder into;
        if (!OpenCheckedChildFolder(target, name, true, &into)) {
          failed = true;
          break;
        }
        if (CopyHeldFolderTree(entry.held, into)) copied = true;
        break;
      }
      case WalkEntryKind::kFile: {
        // A second name of another file (a hard link a user made) is not
        // the folder's own: its content is not copied out.
        FILE_STANDARD_INFO standard = {};
        if (!::GetFileInformationByHandleEx(entry.held.handle.get(), FileStandardInfo, &standard,
                                            sizeof(standard)) ||
            standard.NumberOfLinks > 1 ||
            !ReplaceCheckedChild(target, name, entry.held.handle.get()))
          failed = true;
        else
          copied = true;
        break;
      }
      case WalkEntryKind::kFileLink:
      case WalkEntryKind::kFolderLink:
        break;  // never copied: it may lead anywhere
    }
  });
  return copied && !failed;
}

bool CopyCheckedFile(const std::wstring& from, const std::wstring& to) {
  const size_t slash = from.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return false;
  HeldFolder folder;
  if (!OpenCheckedFolder(from.substr(0, slash), false, &folder)) return false;
  ScopedFileHandle source =
      OpenCheckedChildFile(folder, from.substr(slash + 1), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (!source) return false;
  ScopedFileHandle target(::CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!target) return false;
  static thread_local char data[64 * 1024];
  for (;;) {
    DWORD read = 0;
    if (!::ReadFile(source.get(), data, sizeof(data), &read, nullptr)) return false;
    if (read == 0) return true;
    DWORD written = 0;
    if (!::WriteFile(target.get(), data, read, &written, nullptr) || written != read) return false;
  }
}

bool IsListableFolder(const std::wstring& path) {
  if (path.empty()) return false;
  WIN32_FIND_DATAW entry;
  ScopedFindHandle find(::FindFirstFileW((path + L"\\*").c_str(), &entry));
  return find.is_valid();
}

}  // namespace util
