/*
 * Extracts a zip into a folder on Windows, and hashes a single entry, both through minizip with
 * its wide-path Win32 file functions. UnzipToFolder resolves both paths and makes the target
 * current for the length of the call. It then opens the zip, opens an OutputTree over the target
 * and hands a FolderOutput to UnpackZip. A zip that cannot be opened passes only when IsEmptyZip
 * finds an empty end record. FolderOutput converts names, creates folders and files through the
 * tree, and applies the times it captured at open when it closes the file.
 */
#include "util/archive/zip_extract.h"

#include <windows.h>

#include <unzip.h>
// After unzip.h: it needs zlib's declarations.
#include <iowin32.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "util/archive/archive_path.h"
#include "util/archive/output_tree.h"
#include "util/archive/zip_entry.h"
#include "util/archive/zip_unpack.h"
#include "util/md5.h"
#include "util/scoped_handle.h"
#include "util/text_convert.h"

namespace util {
namespace {

// Only these bits of the stored attribute byte are kept; files also have the directory bit
// cleared.
constexpr DWORD kEntryAttributeMask = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                      FILE_ATTRIBUTE_DIRECTORY;

struct UnzipTraits {
  using Type = unzFile;
  static unzFile Invalid() { return nullptr; }
  static void Free(unzFile f) { unzClose(f); }
};
using ScopedUnzip = ScopedGeneric<UnzipTraits>;

// Splits 64-bit ticks into FILETIME's halves; for example, 0x100000005 gives a high part of 1 and
// a low part of 5.
FILETIME ToFileTime(uint64_t ticks) {
  FILETIME t;
  t.dwLowDateTime = DWORD(ticks);
  t.dwHighDateTime = DWORD(ticks >> 32);
  return t;
}

// The entries as files and folders below the target, through an OutputTree:
// no link or junction inside the target leads a write out of it.
class FolderOutput : public ZipOutput {
 public:
  explicit FolderOutput(OutputTree& tree) : tree_(tree) {}

  // The entry's UTF-8 flag chooses the decoding; any other name goes through AnsiToWide.
  std::wstring EntryName(const ZipEntryInfo& info) override {
    return info.utf8_name ? Utf8ToWide(info.name) : AnsiToWide(info.name);
  }

  bool CreateFolder(const std::wstring& name, const ZipEntryInfo&) override {
    return tree_.Folder(name, OutputTree::Create::kAll, FILE_ATTRIBUTE_NORMAL) ==
           OutputTree::Result::kOk;
  }

  bool OpenFile(const std::wstring& name, const ZipEntryInfo& info) override {
    // The times are captured here and applied in CloseFile, after the last Write, so the writes do
    // not overwrite them.
    SetTimes(info);
    // Zero after masking is replaced by FILE_ATTRIBUTE_NORMAL.
    const DWORD attributes =
        DWORD(info.attributes) & kEntryAttributeMask & ~DWORD(FILE_ATTRIBUTE_DIRECTORY);
    // An existing read-only file of that name is replaced.
    return tree_.OpenFile(name, OutputTree::Create::kAll,
                          attributes ? attributes : FILE_ATTRIBUTE_NORMAL, 0, true,
                          &file_) == OutputTree::Result::kOk;
  }

  bool Write(const char* data, size_t size) override {
    DWORD done = 0;
    // A short write counts as a failure; there is no retry.
    return ::WriteFile(file_.get(), data, DWORD(size), &done, nullptr) && done == DWORD(size);
  }

  bool CloseFile(bool complete) override {
    if (!complete) {
      // Bytes that failed their check are not the entry: leave no file that
      // looks like it (removed through its handle, not by its path).
      (void)OutputTree::Discard(file_);
      return false;
    }
    // The times, and normal attributes, through the file's own handle.
    const FILETIME times[3] = {created_, accessed_, modified_};
    (void)OutputTree::SetFileAttributes(file_.get(), FILE_ATTRIBUTE_NORMAL, times);
    // release() hands the handle over to CloseHandle, so file_ no longer owns it; a failed close
    // fails the entry.
    return ::CloseHandle(file_.release()) != FALSE;
  }

 private:
  void SetTimes(const ZipEntryInfo& info) {
    if (info.has_unix_times) {
      modified_ = ToFileTime(info.modified);
      accessed_ = ToFileTime(info.accessed);
      created_ = ToFileTime(info.created);
      return;
    }
    FILETIME local;
    // Without the timestamp field, the DOS date and time are read as local time and converted to
    // UTC; if either step fails, all three times are zero.
    if (!::DosDateTimeToFileTime(WORD(info.dos_date >> 16), WORD(info.dos_date), &local) ||
        !::LocalFileTimeToFileTime(&local, &modified_))
      modified_ = {};
    accessed_ = created_ = modified_;
  }

  OutputTree& tree_;
  ScopedFileHandle file_;
  FILETIME created_ = {}, accessed_ = {}, modified_ = {};
};

// minizip cannot open a zip without entries (its end record at offset 0
// reads as "not found"); such a file is a valid, empty archive.
bool IsEmptyZip(const std::wstring& zip) {
  ScopedFileHandle file(::CreateFileW(zip.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  unsigned char record[22];
  DWORD got = 0;
  // A file shorter than the 22-byte record cannot hold an empty end record at offset 0, so it is
  // not treated as an empty zip.
  if (!file || !::ReadFile(file.get(), record, sizeof(record), &got, nullptr) ||
      got != sizeof(record))
    return false;
  static const unsigned char kEndRecord[4] = {'P', 'K', 5, 6};
  // Signature, then disk numbers and both entry counts all zero.
  return memcmp(record, kEndRecord, 4) == 0 &&
         std::all_of(record + 4, record + 12, [](unsigned char b) { return b == 0; });
}

}  // namespace

bool UnzipToFolder(const std::wstring& zip_path, const std::wstring& target_path) {
  // Resolved before the target becomes current.
  const std::wstring zip = AbsoluteArchivePath(zip_path);
  const std::wstring target = AbsoluteArchivePath(target_path);
  wchar_t saved[MAX_PATH] = {};
  // A length of 0, or one that does not fit MAX_PATH, means the saved directory is not restored
  // afterwards.
  DWORD saved_length = ::GetCurrentDirectoryW(MAX_PATH, saved);
  if (!::SetCurrentDirectoryW(target.c_str())) return false;
  // The destructor puts the saved directory back on every return below, including the failing
  // ones.
  struct RestoreDirectory {
    const wchar_t* path;
    bool valid;
    ~RestoreDirectory() {
      if (valid) ::SetCurrentDirectoryW(path);
    }
  } restore{saved, saved_length > 0 && saved_length < MAX_PATH};

  zlib_filefunc64_def io;
  fill_win32_filefunc64W(&io);
  ScopedUnzip file(unzOpen2_64(zip.c_str(), &io));
  // An unopenable zip counts as success only when it is an empty archive.
  if (!file) return IsEmptyZip(zip);
  OutputTree tree;
  if (tree.Open(target) != OutputTree::Result::kOk) return false;
  FolderOutput output(tree);
  return UnpackZip(file.get(), output);
}

bool ZipEntryMd5(const std::wstring& zip_path, const std::wstring& name, std::string* md5) {
  md5->clear();
  zlib_filefunc64_def io;
  fill_win32_filefunc64W(&io);
  const std::wstring zip = AbsoluteArchivePath(zip_path);
  ScopedUnzip file(unzOpen2_64(zip.c_str(), &io));
  if (!file) return false;
  unz_global_info64 global = {};
  if (unzGetGlobalInfo64(file.get(), &global) != UNZ_OK) return false;
  std::wstring wanted = name;
  // Separators are unified to '\\' on both sides, so "a/b" matches "a\\b".
  for (wchar_t& c : wanted) c = c == L'/' ? L'\\' : c;
  for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
    ZipEntryInfo info;
    // The first step moves to the first entry; any failed step or unreadable header ends the
    // search with false.
    int moved = i == 0 ? unzGoToFirstFile(file.get()) : unzGoToNextFile(file.get());
    if (moved != UNZ_OK || !ReadZipEntryInfo(file.get(), &info)) return false;
    std::wstring entry_name = info.utf8_name ? Utf8ToWide(info.name) : AnsiToWide(info.name);
    for (wchar_t& c : entry_name) c = c == L'/' ? L'\\' : c;
    // Folders (an empty name, a trailing separator or the directory bit) are skipped even when
    // their name matches; the TRUE argument below makes the comparison ignore case.
    const bool is_dir = entry_name.empty() || entry_name.back() == L'\\' ||
                        (info.attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (is_dir || ::CompareStringOrdinal(entry_name.c_str(), int(entry_name.size()),
                                         wanted.c_str(), int(wanted.size()),
                                         TRUE) != CSTR_EQUAL)
      continue;
    Md5Digest digest;
    if (!ReadZipEntryData(file.get(), [&digest](const char* data, size_t size) {
          digest.Update(data, size);
          return true;
        }))
      return false;
    *md5 = digest.HexDigest();
    // Only the first matching file is hashed.
    return true;
  }
  return false;
}

}  // namespace util
