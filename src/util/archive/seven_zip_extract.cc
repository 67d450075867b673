#include "util/archive/seven_zip_extract.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include "util/archive/archive_path.h"
#include "util/archive/seven_zip_folder_output.h"
#include "util/archive/seven_zip_reader.h"
#include "util/archive/seven_zip_timing.h"
#include "util/archive/seven_zip_unpack.h"
#include "util/error_note.h"
#include "util/scoped_handle.h"

namespace util {
namespace {

void PrintError(const char* message) {
  printf("\nERROR: %s\n", message);
}

// The real folders, checked as they are written (seven_zip_folder_output.h).
using FolderOutput = SevenZipFolderOutput;

// What the blocks in flight may hold: half the memory free now, so that the
// rest of the machine (and the installer's own window) keeps room.
UInt64 MemoryBudget() {
  MEMORYSTATUSEX status = {};
  status.dwLength = sizeof(status);
  if (!::GlobalMemoryStatusEx(&status)) return 0;  // one block at a time
  UInt64 budget = status.ullAvailPhys / 2;
  // A 32-bit process cannot hold more than its address space anyway.
  if (sizeof(void*) == 4) budget = std::min<UInt64>(budget, status.ullAvailVirtual / 2);
  return budget;
}

}  // namespace

int Extract7z(const std::wstring& archive, const std::wstring& target) {
  return Extract7z(archive, target, Extract7zOptions());
}

namespace {

bool IsExistingFolder(const std::wstring& target) {
  DWORD attributes = ::GetFileAttributesW(target.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The run over an opened |reader|, shared by the file and memory entries.
int ExtractFrom(SevenZipReader& reader, const std::wstring& target,
                const Extract7zOptions& options) {
  FolderOutput output(target);
  const char* message = nullptr;
  SevenZipUnpackOptions unpack;
  unpack.threads = options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
  unpack.memory_budget = MemoryBudget();
  unpack.cancel = options.cancel;
  std::unique_ptr<SevenZipOutput> timed =
      options.times ? TimedSevenZipOutput(output, options.times) : nullptr;
  const int code = Unpack7z(reader, timed ? *timed : output, &message, unpack);
  if (code == SZ_OK) return k7zOk;
  if (message)
    PrintError(message);
  else if (code == SZ_ERROR_UNSUPPORTED)
    PrintError("decoder doesn't support this archive");
  else if (code == SZ_ERROR_MEM)
    PrintError("can not allocate memory");
  else if (code == SZ_ERROR_CRC)
    PrintError("CRC error");
  else if (code == k7zCancelled)
    PrintError("cancelled");
  else
    printf("\nERROR #%d\n", code);
  printf("num %lld\n", output.written());
  fflush(stdout);
  return code;
}

// The messages go out before the caller says anything more: a silent
// installation writes its own status lines to the same stdout unbuffered,
// and its "errorNo=" must stay the last line.
struct FlushAtEnd {
  ~FlushAtEnd() { std::fflush(stdout); }
};

}  // namespace

int Extract7z(const std::wstring& archive, const std::wstring& target,
              const Extract7zOptions& options) {
  FlushAtEnd flush_at_end;
  if (!IsExistingFolder(target)) {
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
  return ExtractFrom(reader, target, options);
}

int Extract7z(const void* data, size_t size, const std::wstring& target,
              const Extract7zOptions& options) {
  FlushAtEnd flush_at_end;
  if (!IsExistingFolder(target)) {
    fputs("Install path not existed\n", stdout);
    return k7zTargetMissing;
  }
  if (!data) {
    fputs("Source path not existed\n", stdout);
    return k7zArchiveMissing;
  }
  SevenZipReader reader;
  reader.OpenMemory(data, size);
  return ExtractFrom(reader, target, options);
}

bool Decode7zArchive(const std::wstring& archive_path, const std::wstring& target_path,
                     int* code, const Extract7zOptions& options) {
  // Resolved before the target becomes current.
  const std::wstring archive = AbsoluteArchivePath(archive_path);
  const std::wstring target = AbsoluteArchivePath(target_path);
  wchar_t saved[MAX_PATH] = {};
  DWORD length = ::GetCurrentDirectoryW(MAX_PATH, saved);
  ::SetCurrentDirectoryW(target.c_str());
  *code = Extract7z(archive, target, options);
  if (length > 0 && length < MAX_PATH) ::SetCurrentDirectoryW(saved);
  return *code == k7zOk;
}

bool Decode7zArchive(const void* data, size_t size, const std::wstring& target_path, int* code,
                     const Extract7zOptions& options) {
  const std::wstring target = AbsoluteArchivePath(target_path);
  wchar_t saved[MAX_PATH] = {};
  DWORD length = ::GetCurrentDirectoryW(MAX_PATH, saved);
  ::SetCurrentDirectoryW(target.c_str());
  *code = Extract7z(data, size, target, options);
  if (length > 0 && length < MAX_PATH) ::SetCurrentDirectoryW(saved);
  return *code == k7zOk;
}

}  // namespace util
