#include "util/archive/zip_extract.h"

#include <windows.h>

#include <unzip.h>
// After unzip.h: it needs zlib's declarations.
#include <iowin32.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "util/archive/entry_name.h"
#include "util/file_util.h"
#include "util/scoped_handle.h"
#include "util/text_convert.h"

namespace util {
namespace {

constexpr size_t kPiece = 16384;
constexpr size_t kMaxName = 259;
constexpr uLong kUtf8NameFlag = 1u << 11;
constexpr uLong kEncryptedFlag = 1u;
constexpr DWORD kEntryAttributeMask = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                      FILE_ATTRIBUTE_DIRECTORY;

struct UnzipTraits {
  using Type = unzFile;
  static unzFile Invalid() { return nullptr; }
  static void Free(unzFile f) { unzClose(f); }
};
using ScopedUnzip = ScopedGeneric<UnzipTraits>;

struct ZipEntry {
  std::wstring name;
  uLong flag = 0;
  uLong method = 0;
  DWORD attributes = 0;
  FILETIME created = {}, accessed = {}, modified = {};
  bool is_dir = false;
};

FILETIME FromUnixTime(uint32_t seconds) {
  ULONGLONG ticks = (ULONGLONG(seconds) + 11644473600ULL) * 10000000ULL;
  FILETIME t;
  t.dwLowDateTime = DWORD(ticks);
  t.dwHighDateTime = DWORD(ticks >> 32);
  return t;
}

// The "UT" extended timestamp: flags, then the times the flags announce
// (modification, access, creation), each a 32-bit Unix time.
bool ReadUnixTimes(const unsigned char* extra, size_t size, ZipEntry* entry) {
  for (size_t at = 0; at + 4 <= size;) {
    unsigned id = extra[at] | extra[at + 1] << 8;
    size_t length = extra[at + 2] | extra[at + 3] << 8;
    const unsigned char* data = extra + at + 4;
    at += 4 + length;
    if (at > size) break;
    if (id != 0x5455 || length < 1) continue;
    unsigned flags = data[0];
    size_t pos = 1;
    FILETIME times[3];
    bool present[3] = {};
    for (int i = 0; i < 3; ++i) {
      if (!(flags & (1u << i)) || pos + 4 > length) continue;
      uint32_t v;
      memcpy(&v, data + pos, 4);
      times[i] = FromUnixTime(v);
      present[i] = true;
      pos += 4;
    }
    if (!present[0]) return false;
    entry->modified = times[0];
    entry->accessed = present[1] ? times[1] : times[0];
    entry->created = present[2] ? times[2] : times[0];
    return true;
  }
  return false;
}

bool ReadEntry(unzFile zip, ZipEntry* entry) {
  unz_file_info64 info = {};
  char name[1024];
  std::vector<unsigned char> extra(65536);
  if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), extra.data(), uLong(extra.size()),
                              nullptr, 0) != UNZ_OK)
    return false;
  if (info.size_filename >= sizeof(name)) return false;
  name[info.size_filename] = '\0';
  entry->name = (info.flag & kUtf8NameFlag) ? Utf8ToWide(name) : AnsiToWide(name);
  if (entry->name.empty() || entry->name.size() > kMaxName) return false;
  entry->flag = info.flag;
  entry->method = info.compression_method;
  entry->attributes = DWORD(info.external_fa) & kEntryAttributeMask;
  wchar_t last = entry->name.back();
  entry->is_dir = last == L'/' || last == L'\\' || (entry->attributes & FILE_ATTRIBUTE_DIRECTORY);
  if (!ReadUnixTimes(extra.data(), std::min<size_t>(info.size_file_extra, extra.size()), entry)) {
    FILETIME local;
    if (!::DosDateTimeToFileTime(WORD(info.dosDate >> 16), WORD(info.dosDate), &local) ||
        !::LocalFileTimeToFileTime(&local, &entry->modified))
      entry->modified = {};
    entry->accessed = entry->created = entry->modified;
  }
  return true;
}

bool ExtractFile(unzFile zip, const ZipEntry& entry, const std::wstring& path) {
  // minizip would hand out other methods' bytes raw (BZip2 among them), and
  // without a password, encrypted bytes as they are: only stored and
  // deflated plain entries are real data.
  if ((entry.flag & kEncryptedFlag) || (entry.method != 0 && entry.method != Z_DEFLATED))
    return false;
  (void)CreateDirectoryTree(path.c_str());  // the folders of the file's name
  DWORD attributes = entry.attributes & ~DWORD(FILE_ATTRIBUTE_DIRECTORY);
  ScopedFileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  std::vector<char> piece(kPiece);
  bool ok = true;
  for (;;) {
    int n = unzReadCurrentFile(zip, piece.data(), unsigned(piece.size()));
    if (n == 0) break;
    DWORD done = 0;
    if (n < 0 || !::WriteFile(file.get(), piece.data(), DWORD(n), &done, nullptr) ||
        done != DWORD(n)) {
      ok = false;
      break;
    }
  }
  // Closing checks the CRC of everything read.
  if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
  if (ok) ::SetFileTime(file.get(), &entry.created, &entry.accessed, &entry.modified);
  return ok;
}

// 0 when the entry was written; non-zero otherwise.
int ExtractEntry(unzFile zip, const ZipEntry& entry, const std::wstring& path) {
  if (entry.is_dir) {
    (void)CreateDirectoryTree((path + L"\\").c_str());
    DWORD a = ::GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
  }
  return ExtractFile(zip, entry, path) ? 0 : 2;
}

// minizip cannot open a zip without entries (its end record at offset 0
// reads as "not found"); such a file is a valid, empty archive.
bool IsEmptyZip(const std::wstring& zip) {
  ScopedFileHandle file(::CreateFileW(zip.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  unsigned char record[22];
  DWORD got = 0;
  if (!file || !::ReadFile(file.get(), record, sizeof(record), &got, nullptr) ||
      got != sizeof(record))
    return false;
  static const unsigned char kEndRecord[4] = {'P', 'K', 5, 6};
  // Signature, then disk numbers and both entry counts all zero.
  return memcmp(record, kEndRecord, 4) == 0 &&
         std::all_of(record + 4, record + 12, [](unsigned char b) { return b == 0; });
}

}  // namespace

bool UnzipToFolder(const std::wstring& zip, const std::wstring& target) {
  wchar_t saved[MAX_PATH] = {};
  DWORD saved_length = ::GetCurrentDirectoryW(MAX_PATH, saved);
  if (!::SetCurrentDirectoryW(target.c_str())) return false;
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
  if (!file) return IsEmptyZip(zip);
  unz_global_info64 global = {};
  if (unzGetGlobalInfo64(file.get(), &global) != UNZ_OK) return false;

  std::wstring base = target;
  if (!base.empty() && base.back() != L'\\' && base.back() != L'/') base += L'\\';
  bool result = true;
  for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
    ZipEntry entry;
    int moved = i == 0 ? unzGoToFirstFile(file.get()) : unzGoToNextFile(file.get());
    if (moved != UNZ_OK || !ReadEntry(file.get(), &entry) || !IsSafeEntryName(entry.name)) {
      result = false;
      break;
    }
    std::wstring path = base;
    for (wchar_t c : entry.name) path += c == L'/' ? L'\\' : c;
    while (path.back() == L'\\') path.pop_back();
    // An existing read-only file of that name must be replaceable.
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_ARCHIVE);
    if (ExtractEntry(file.get(), entry, path) != 0) {
      result = false;
      break;
    }
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    result = true;
  }
  return result;
}

}  // namespace util
