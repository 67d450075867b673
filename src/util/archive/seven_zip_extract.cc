#include "util/archive/seven_zip_extract.h"

#include <windows.h>

#include <7z.h>
#include <7zAlloc.h>
#include <7zCrc.h>
#include <7zFile.h>

#include <cstdio>
#include <new>
#include <vector>

#include "util/archive/entry_name.h"
#include "util/error_note.h"
#include "util/scoped_handle.h"

namespace util {
namespace {

const ISzAlloc kAlloc = {SzAlloc, SzFree};
const ISzAlloc kAllocTemp = {SzAllocTemp, SzFreeTemp};

// Large reads keep the archive's read calls few; the decoder itself works
// from the window of the look-ahead stream.
constexpr size_t kInputBufferSize = size_t(1) << 20;
// WriteFile takes 32-bit sizes.
constexpr size_t kMaxWrite = size_t(1) << 30;
// Posix mode bits in the high word, marked by this flag (archives made on
// Unix-like systems); only the low word is Windows attributes then.
constexpr UInt32 kUnixExtension = 0x8000;

void PrintError(const char* message) {
  printf("\nERROR: %s\n", message);
}

// The decoder's state for one run; releases everything on every path.
class Reader {
 public:
  Reader() {
    File_Construct(&file_.file);
    FileInStream_CreateVTable(&file_);
    LookToRead2_CreateVTable(&look_, False);
    SzArEx_Init(&db_);
  }
  ~Reader() {
    ISzAlloc_Free(&kAlloc, block_);
    SzArEx_Free(&db_, &kAlloc);
    ISzAlloc_Free(&kAlloc, look_.buf);
    if (opened_) File_Close(&file_.file);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  bool OpenFile(const std::wstring& path) {
    opened_ = InFile_OpenW(&file_.file, path.c_str()) == 0;
    return opened_;
  }

  SRes OpenDatabase() {
    look_.buf = static_cast<Byte*>(ISzAlloc_Alloc(&kAlloc, kInputBufferSize));
    if (!look_.buf) return SZ_ERROR_MEM;
    look_.bufSize = kInputBufferSize;
    look_.realStream = &file_.vt;
    LookToRead2_INIT(&look_);
    CrcGenerateTable();
    return SzArEx_Open(&db_, &look_.vt, &kAlloc, &kAllocTemp);
  }

  const CSzArEx& db() const { return db_; }

  // Decodes entry |index|'s bytes; the solid block stays cached for the
  // block's next entries.
  SRes Extract(UInt32 index, const Byte** data, size_t* size) {
    size_t offset = 0;
    SRes res = SzArEx_Extract(&db_, &look_.vt, index, &block_index_, &block_, &block_size_,
                              &offset, size, &kAlloc, &kAllocTemp);
    *data = block_ + offset;
    return res;
  }

 private:
  CFileInStream file_;
  CLookToRead2 look_ = {};
  CSzArEx db_;
  bool opened_ = false;
  UInt32 block_index_ = 0xFFFFFFFF;
  Byte* block_ = nullptr;
  size_t block_size_ = 0;
};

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

enum class WriteResult { kOk, kCannotOpen, kCannotWrite, kCannotClose };

WriteResult WriteOutput(const std::wstring& path, const Byte* data, size_t size,
                        long long* written_total) {
  HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return WriteResult::kCannotOpen;
  ScopedFileHandle file(handle);
  while (size) {
    DWORD chunk = DWORD(size < kMaxWrite ? size : kMaxWrite), done = 0;
    if (!::WriteFile(file.get(), data, chunk, &done, nullptr) || done != chunk)
      return WriteResult::kCannotWrite;
    data += done;
    size -= done;
    *written_total += done;
  }
  // A close error can mean the data never reached the disk.
  if (!::CloseHandle(file.release())) return WriteResult::kCannotClose;
  return WriteResult::kOk;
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
  Reader reader;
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
    const bool is_dir = SzArEx_IsDir(&db, i);
    const Byte* data = nullptr;
    size_t size = 0;
    if (!is_dir) {
      code = reader.Extract(i, &data, &size);
      if (code != SZ_OK) break;
    }
    path.assign(target);
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
    for (wchar_t c : name) path += c == L'/' ? L'\\' : c;

    if (is_dir) {
      ::CreateDirectoryW(path.c_str(), nullptr);
    } else {
      WriteResult r = WriteOutput(path, data, size, &written);
      if (r == WriteResult::kCannotOpen && IsAdbTool(name)) continue;
      if (r != WriteResult::kOk) {
        code = k7zOutputError;
        if (r == WriteResult::kCannotOpen) {
          AppendErrorNote(path);
          message = "can not open output file";
        } else {
          message = r == WriteResult::kCannotWrite ? "can not write output file"
                                                   : "can not close output file";
        }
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
