// The 7z reader's real output: entries written as files and folders below
// the target through an OutputTree, so that no link or junction inside the
// target (the install folder, which users may modify) can lead a write,
// an attribute or a removal out of it.
#ifndef VYN_UTIL_ARCHIVE_SEVEN_ZIP_FOLDER_OUTPUT_H_
#define VYN_UTIL_ARCHIVE_SEVEN_ZIP_FOLDER_OUTPUT_H_

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

#include "util/archive/output_tree.h"
#include "util/archive/seven_zip_unpack.h"
#include "util/scoped_handle.h"

namespace util {

// Entries land below |target|. A target that cannot be opened fails every
// entry (kFailed), one that is a link itself redirects every entry. Lanes
// share the tree and the count of bytes written.
class SevenZipFolderOutput : public SevenZipOutput {
 public:
  explicit SevenZipFolderOutput(const std::wstring& target);
  long long written() const { return written_->load(); }

  Open CreateFolder(const std::wstring& name) override;
  Open OpenFile(const std::wstring& name, UInt64 size) override;
  void OpenFailed(const std::wstring& name) override;
  void Redirected(const std::wstring& name) override;
  bool Write(const Byte* data, size_t size) override;
  bool CloseFile() override;
  void SetAttributes(const std::wstring& name, UInt32 attributes) override;
  // Removes the open file through its own handle.
  void DiscardFile() override;
  std::unique_ptr<SevenZipOutput> NewLane() override;

 private:
  // A lane: the same tree and count, no open file.
  SevenZipFolderOutput(const SevenZipFolderOutput& other);
  // Sets the open file's length; the next write goes to the start.
  bool Resize(UInt64 length);
  static Open Of(OutputTree::Result result);

  std::shared_ptr<OutputTree> tree_;
  OutputTree::Result opened_;  // the target's
  std::shared_ptr<std::atomic<long long>> written_;
  ScopedFileHandle file_;
  UInt64 file_size_ = 0, file_written_ = 0;
  bool reserved_ = false;
};

}  // namespace util

#endif  // VYN_UTIL_ARCHIVE_SEVEN_ZIP_FOLDER_OUTPUT_H_
