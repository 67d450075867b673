#include "util/archive/seven_zip_extract.h"

#include <windows.h>

#include <cstdio>
#include <new>
#include <vector>

#include "util/archive/entry_name.h"
#include "util/archive/seven_zip_reader.h"
#include "util/error_note.h"
#include "util/scoped_handle.h"

namespace util {
namespace {

// WriteFile takes 32-bit sizes.
constexpr size_t kMaxWrite = size_t(1) << 30;
// Posix mode bits in the high word, marked by this flag (archives made on
// Unix-like systems); only the low word is Windows attributes then.
constexpr UInt32 kUnixExtension = 0x8000;

void PrintError(const char* message) {
  printf("\nERROR: %s\n", message);
}

// The entry's name; false when the buffer cannot grow.
bool EntryName(const CSzArEx& db, UInt32 index, std::vector<UInt16>* buffer, std::wstring* name) {
  size_t length = SzArEx_GetFileNameUtf16(&db, index, nullptr);
  try {
    if (buffer->size() < length) buffer->resize(length);
  } catch (const std::bad_alloc&) {
    return false;
  }
  SzArEx_GetFileNameUtf16(&db, index, buffer->data());
  name->assign(reinterpret_cast<const wchar_t*>(buffer->data()), length ? length - 1 : 0);
  return true;
}

// The installer's own ADB tools may be running while it reinstalls; such a
// file that cannot be replaced keeps its running copy.
bool IsAdbTool(const std::wstring& name) {
  return name.find(L"vyn_adb.exe") != std::wstring::npos ||
         name.find(L"Adb") != std::wstring::npos;
}

ScopedFileHandle OpenOutput(const std::wstring& path) {
  return ScopedFileHandle(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool WriteAll(HANDLE file, const Byte* data, size_t size, long long* written_total) {
  while (size) {
    DWORD chunk = DWORD(size < kMaxWrite ? size : kMaxWrite), done = 0;
    if (!::WriteFile(file, data, chunk, &done, nullptr) || done != chunk) return false;
    data += done;
    size -= done;
    *written_total += done;
  }
  return true;
}

// One file entry: decoded (streamed when its block allows), written, closed.
// Returns 0; -1 when it is an ADB tool that could not be opened and was
// passed over; 11 with |message| set; or the decoder's code.
int WriteFileEntry(SevenZipReader& reader, UInt32 index, const std::wstring& name,
                   const std::wstring& path, long long* written, const char** message) {
  const bool stream = reader.CanStream(index);
  const Byte* data = nullptr;
  size_t size = 0;
  if (!stream) RINOK(reader.Extract(index, &data, &size))
  ScopedFileHandle file = OpenOutput(path);
  const bool skip = !file && IsAdbTool(name);
  if (!file && !skip) {
    AppendErrorNote(path);
    *message = "can not open output file";
    return k7zOutputError;
  }
  bool write_failed = false;
  if (stream) {
    // A skipped entry is still decoded: the block's next entries follow it.
    SRes res = reader.Stream(index, [&](const Byte* piece, size_t n) {
      write_failed = !skip && !WriteAll(file.get(), piece, n, written);
      return !write_failed;
    });
    if (res != SZ_OK && !write_failed) return res;
  } else if (!skip) {
    write_failed = !WriteAll(file.get(), data, size, written);
  }
  if (write_failed) {
    *message = "can not write output file";
    return k7zOutputError;
  }
  // A close error can mean the data never reached the disk.
  if (!skip && !::CloseHandle(file.release())) {
    *message = "can not close output file";
    return k7zOutputError;
  }
  return skip ? -1 : 0;
}

}  // namespace

int Extract7z(const std::wstring& archive, const std::wstring& target) {
  DWORD target_attributes = ::GetFileAttributesW(target.c_str());
  if (target_attributes == INVALID_FILE_ATTRIBUTES ||
      !(target_attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    fputs("Install path not existed\n", stdout);
    return k7zTargetMissing;
  }
  if (::GetFileAttributesW(archive.c_str()) == INVALID_FILE_ATTRIBUTES) {
    fputs("Source path not existed\n", stdout);
    return k7zArchiveMissing;
  }
  SevenZipReader reader;
  if (!reader.OpenFile(archive)) {
    PrintError("can not open input file");
    return k7zCannotOpenInput;
  }

  long long written = 0;
  int code = reader.OpenDatabase();
  const char* message = nullptr;
  const CSzArEx& db = reader.db();
  std::vector<UInt16> name_buffer;
  std::wstring name;

  // Every name is checked before anything is written, so a hostile archive
  // leaves the target untouched.
  for (UInt32 i = 0; code == SZ_OK && i < db.NumFiles; ++i) {
    if (!EntryName(db, i, &name_buffer, &name)) {
      code = k7zNoMemory;
    } else if (!IsSafeEntryName(name)) {
      code = k7zUnsafeEntryName;
      message = "archive entry name leaves the target folder";
    }
  }

  std::wstring path;
  for (UInt32 i = 0; code == SZ_OK && i < db.NumFiles; ++i) {
    if (!EntryName(db, i, &name_buffer, &name)) {
      code = k7zNoMemory;
      break;
    }
    path.assign(target);
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
    for (wchar_t c : name) path += c == L'/' ? L'\\' : c;

    if (SzArEx_IsDir(&db, i)) {
      ::CreateDirectoryW(path.c_str(), nullptr);
    } else {
      int r = WriteFileEntry(reader, i, name, path, &written, &message);
      if (r == -1) continue;  // a running ADB tool, skipped
      if (r != 0) {
        code = r;
        break;
      }
    }
    if (SzBitWithVals_Check(&db.Attribs, i)) {
      UInt32 attributes = db.Attribs.Vals[i];
      if (attributes & kUnixExtension) attributes &= 0x7FFF;
      ::SetFileAttributesW(path.c_str(), attributes);
    }
  }

  if (code == SZ_OK) return k7zOk;
  if (message)
    PrintError(message);
  else if (code == SZ_ERROR_UNSUPPORTED)
    PrintError("decoder doesn't support this archive");
  else if (code == SZ_ERROR_MEM)
    PrintError("can not allocate memory");
  else if (code == SZ_ERROR_CRC)
    PrintError("CRC error");
  else
    printf("\nERROR #%d\n", code);
  printf("num %lld\n", written);
  fflush(stdout);
  return code;
}

bool Decode7zArchive(const std::wstring& archive, const std::wstring& target, int* code) {
  wchar_t saved[MAX_PATH] = {};
  DWORD length = ::GetCurrentDirectoryW(MAX_PATH, saved);
  ::SetCurrentDirectoryW(target.c_str());
  *code = Extract7z(archive, target);
  if (length > 0 && length < MAX_PATH) ::SetCurrentDirectoryW(saved);
  return *code == k7zOk;
}

}  // namespace util
