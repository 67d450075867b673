// The 7z extraction loop without the file system: names checked, entries
// decoded in archive order (streamed when their block allows, else whole),
// written through a SevenZipOutput. Extract7z gives it the real folders; the
// native fuzzer gives it one that keeps nothing. No <windows.h> here.
//
// An archive of several solid blocks can be decoded on several threads
// (seven_zip_parallel.h), each writing its block's entries through a lane of
// the output; the outcome is the one-thread loop's: the same tree, and the
// failure of the earliest entry in archive order reported.
#ifndef VYN_UTIL_ARCHIVE_SEVEN_ZIP_UNPACK_H_
#define VYN_UTIL_ARCHIVE_SEVEN_ZIP_UNPACK_H_

#include <7zTypes.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace util {

class SevenZipReader;

// Where the entries go. Names are the archive's own ("/" or "\" separated),
// already shown to stay inside the target. Called on the unpacking thread,
// except Write: the pieces of a big streamed entry are written from the
// reader's helper thread while the unpacking thread decodes the next ones.
// Calls never overlap, and each sees what the previous ones did. The lanes
// (NewLane) are used the same way, each by its own block's thread, at the
// same time as this output and each other.
class SevenZipOutput {
 public:
  // kRedirected: the path leads through a link or junction (or to a file
  // with other names); nothing was written through it, and the run ends
  // with 11.
  enum class Open { kOpened, kSkipped, kFailed, kRedirected };
  virtual ~SevenZipOutput() = default;
  // A directory entry. Only kRedirected is a failure; a folder that cannot
  // be made shows when its files are opened.
  virtual Open CreateFolder(const std::wstring& name) = 0;
  // Creates or replaces the file of entry |name|, which will get |size|
  // bytes. kSkipped passes the entry over in silence (its bytes are still
  // decoded; Write is not called).
  virtual Open OpenFile(const std::wstring& name, UInt64 size) = 0;
  // The next bytes of the open file; false ends the run with 11.
  virtual bool Write(const Byte* data, size_t size) = 0;
  // Closes the open file; false ends the run with 11.
  virtual bool CloseFile() = 0;
  // The attributes the archive stores for entry |name| (Windows bits): a
  // folder's after CreateFolder, a file's while it is still open, after its
  // last Write and before CloseFile.
  virtual void SetAttributes(const std::wstring& name, UInt32 attributes) = 0;
  // Closes and removes the open file of an entry cut short by a stop (a
  // cancel, or the failure of an earlier entry on another thread): only the
  // entry whose failure is reported is left half-written.
  virtual void DiscardFile() { (void)CloseFile(); }
  // The failure reported for the run is that the file of entry |name| could
  // not be opened (called once, after the run, on the calling thread).
  virtual void OpenFailed(const std::wstring& name) { (void)name; }
  // The same for an entry whose path leads through a link (kRedirected).
  virtual void Redirected(const std::wstring& name) { OpenFailed(name); }
  // Another output over the same target, for another thread; null when
  // this output can serve one thread only (the run then keeps to one).
  virtual std::unique_ptr<SevenZipOutput> NewLane() { return nullptr; }
};

struct SevenZipUnpackOptions {
  // Threads at most that decode the blocks of an archive of several solid
  // blocks, each block on one (never more than the blocks); 1: one thread.
  unsigned threads = 1;
  // Bytes the blocks in flight may hold together (windows, or whole blocks
  // the SDK decodes); a block waits until others are done, and one block
  // always runs.
  UInt64 memory_budget = UINT64_MAX;
  // Set from any thread to stop the run soon: it ends with k7zCancelled,
  // unless an entry failed before.
  const std::atomic<bool>* cancel = nullptr;
};

// Reads the database of the opened |reader|, refuses the whole archive when
// any entry name is unsafe (IsSafeEntryName; k7zUnsafeEntryName, nothing
// written), then
// writes every entry through |output|. Returns a SevenZipResult code or the
// decoder's; |message| receives the text of 11 and 23 (else null).
[[nodiscard]] int Unpack7z(SevenZipReader& reader, SevenZipOutput& output, const char** message,
                           const SevenZipUnpackOptions& options = {});

}  // namespace util

#endif  // VYN_UTIL_ARCHIVE_SEVEN_ZIP_UNPACK_H_
