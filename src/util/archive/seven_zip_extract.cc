#include "util/archive/seven_zip_extract.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include "util/archive/archive_path.h"
#include "util/archive/seven_zip_reader.h"
#include "util/archive/seven_zip_timing.h"
#include "util/archive/seven_zip_unpack.h"
#include "util/error_note.h"
#include "util/scoped_handle.h"

namespace util {
namespace {

// WriteFile takes 32-bit sizes.
constexpr size_t kMaxWrite = size_t(1) << 30;
// Files from this size on get their length reserved before the writes.
constexpr UInt64 kReserveFrom = 1 << 16;

void PrintError(const char* message) {
  printf("\nERROR: %s\n", message);
}

// The installer's own ADB tools may be running while it reinstalls; such a
// file that cannot be replaced keeps its running copy.
bool IsAdbTool(const std::wstring& name) {
  return name.find(L"vyn_adb.exe") != std::wstring::npos ||
         name.find(L"Adb") != std::wstring::npos;
}

// The real folders: entries land below |target|. Lanes share the count of
// bytes written.
class FolderOutput : public SevenZipOutput {
 public:
  explicit FolderOutput(const std::wstring& target)
      : written_(std::make_shared<std::atomic<long long>>(0)) {
    target_ = target;
    if (!target_.empty() && target_.back() != L'\\' && target_.back() != L'/') target_ += L'\\';
  }
  long long written() const { return written_->load(); }

  void CreateFolder(const std::wstring& name) override {
    ::CreateDirectoryW(PathOf(name).c_str(), nullptr);
  }
  Open OpenFile(const std::wstring& name, UInt64 size) override {
    const std::wstring path = PathOf(name);
    path_ = path;
    file_.reset(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file_) {
      // Reserving the whole length first (as 7-Zip does) saves the file
      // system growing the file write by write. A failed entry truncates
      // it back to what was written.
      file_size_ = size;
      file_written_ = 0;
      reserved_ = size > kReserveFrom && Resize(size);
      return Open::kOpened;
    }
    if (IsAdbTool(name)) return Open::kSkipped;
    return Open::kFailed;
  }
  void OpenFailed(const std::wstring& name) override { AppendErrorNote(PathOf(name)); }
  bool Write(const Byte* data, size_t size) override {
    while (size) {
      DWORD chunk = DWORD(size < kMaxWrite ? size : kMaxWrite), done = 0;
      if (!::WriteFile(file_.get(), data, chunk, &done, nullptr) || done != chunk) return false;
      data += done;
      size -= done;
      *written_ += done;
      file_written_ += done;
    }
    return true;
  }
  bool CloseFile() override {
    // An entry that failed part-way keeps its bytes, not reserved zeros.
    const bool sized = !reserved_ || file_written_ == file_size_ || Resize(file_written_);
    return ::CloseHandle(file_.release()) != FALSE && sized;
  }
  void SetAttributes(const std::wstring& name, UInt32 attributes) override {
    ::SetFileAttributesW(PathOf(name).c_str(), attributes);
  }
  void DiscardFile() override {
    ::CloseHandle(file_.release());
    if (::DeleteFileW(path_.c_str())) *written_ -= LONGLONG(file_written_);
  }
  std::unique_ptr<SevenZipOutput> NewLane() override {
    return std::unique_ptr<SevenZipOutput>(new FolderOutput(*this));
  }

 private:
  std::wstring PathOf(const std::wstring& name) const {
    std::wstring path = target_;
    for (wchar_t c : name) path += c == L'/' ? L'\\' : c;
    return path;
  }

  // Sets the open file's length; the next write goes to the start.
  bool Resize(UInt64 length) {
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(length);
    LARGE_INTEGER start = {};
    return ::SetFilePointerEx(file_.get(), at, nullptr, FILE_BEGIN) &&
           ::SetEndOfFile(file_.get()) &&
           ::SetFilePointerEx(file_.get(), start, nullptr, FILE_BEGIN);
  }

  // A lane: the same target and count, no open file.
  FolderOutput(const FolderOutput& other) : target_(other.target_), written_(other.written_) {}

  std::wstring target_;
  std::shared_ptr<std::atomic<long long>> written_;
  ScopedFileHandle file_;
  std::wstring path_;  // of the open file
  UInt64 file_size_ = 0, file_written_ = 0;
  bool reserved_ = false;
};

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
