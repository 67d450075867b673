#include "util/archive/seven_zip_folder_output.h"

#include "util/error_note.h"

namespace util {
namespace {

// WriteFile takes 32-bit sizes.
constexpr size_t kMaxWrite = size_t(1) << 30;
// Files from this size on get their length reserved before the writes.
constexpr UInt64 kReserveFrom = 1 << 16;

// The installer's own ADB tools may be running while it reinstalls; such a
// file that cannot be replaced keeps its running copy.
bool IsAdbTool(const std::wstring& name) {
  return name.find(L"vyn_adb.exe") != std::wstring::npos ||
         name.find(L"Adb") != std::wstring::npos;
}

}  // namespace

SevenZipFolderOutput::SevenZipFolderOutput(const std::wstring& target)
    : tree_(std::make_shared<OutputTree>()),
      written_(std::make_shared<std::atomic<long long>>(0)) {
  opened_ = tree_->Open(target);
}

SevenZipFolderOutput::SevenZipFolderOutput(const SevenZipFolderOutput& other)
    : tree_(other.tree_), opened_(other.opened_), written_(other.written_) {}

SevenZipOutput::Open SevenZipFolderOutput::Of(OutputTree::Result result) {
  switch (result) {
    case OutputTree::Result::kOk:
      return Open::kOpened;
    case OutputTree::Result::kRedirected:
      return Open::kRedirected;
    case OutputTree::Result::kFailed:
      break;
  }
  return Open::kFailed;
}

SevenZipOutput::Open SevenZipFolderOutput::CreateFolder(const std::wstring& name) {
  if (opened_ != OutputTree::Result::kOk) return Of(opened_);
  // Only the entry's own folder is made: a missing parent stays missing.
  return Of(tree_->Folder(name, OutputTree::Create::kLast));
}

SevenZipOutput::Open SevenZipFolderOutput::OpenFile(const std::wstring& name, UInt64 size) {
  const OutputTree::Result result =
      opened_ != OutputTree::Result::kOk
          ? opened_
          : tree_->OpenFile(name, OutputTree::Create::kNone, FILE_ATTRIBUTE_NORMAL,
                            FILE_SHARE_READ, false, &file_);
  if (result == OutputTree::Result::kOk) {
    // Reserving the whole length first (as 7-Zip does) saves the file
    // system growing the file write by write. A failed entry truncates it
    // back to what was written.
    file_size_ = size;
    file_written_ = 0;
    reserved_ = size > kReserveFrom && Resize(size);
    return Open::kOpened;
  }
  // A path through a link is never passed over, whatever its name.
  if (result == OutputTree::Result::kFailed && IsAdbTool(name)) return Open::kSkipped;
  return Of(result);
}

void SevenZipFolderOutput::OpenFailed(const std::wstring& name) {
  AppendErrorNote(tree_->PathOf(name));
}

void SevenZipFolderOutput::Redirected(const std::wstring& name) {
  AppendErrorNote(tree_->PathOf(name) + L" (leads through a link: not written)");
}

bool SevenZipFolderOutput::Write(const Byte* data, size_t size) {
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

bool SevenZipFolderOutput::CloseFile() {
  // An entry that failed part-way keeps its bytes, not reserved zeros.
  const bool sized = !reserved_ || file_written_ == file_size_ || Resize(file_written_);
  return ::CloseHandle(file_.release()) != FALSE && sized;
}

void SevenZipFolderOutput::SetAttributes(const std::wstring& name, UInt32 attributes) {
  if (file_) {
    (void)OutputTree::SetFileAttributes(file_.get(), attributes);
  } else if (opened_ == OutputTree::Result::kOk) {
    // A folder the tree holds already.
    (void)tree_->Folder(name, OutputTree::Create::kNone, attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
  }
}

void SevenZipFolderOutput::DiscardFile() {
  if (OutputTree::Discard(file_)) *written_ -= LONGLONG(file_written_);
}

std::unique_ptr<SevenZipOutput> SevenZipFolderOutput::NewLane() {
  return std::unique_ptr<SevenZipOutput>(new SevenZipFolderOutput(*this));
}

bool SevenZipFolderOutput::Resize(UInt64 length) {
  LARGE_INTEGER at;
  at.QuadPart = LONGLONG(length);
  LARGE_INTEGER start = {};
  return ::SetFilePointerEx(file_.get(), at, nullptr, FILE_BEGIN) && ::SetEndOfFile(file_.get()) &&
         ::SetFilePointerEx(file_.get(), start, nullptr, FILE_BEGIN);
}

}  // namespace util
