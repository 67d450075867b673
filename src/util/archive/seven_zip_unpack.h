// The 7z extraction loop without the file system: names checked, entries
// decoded in archive order (streamed when their block allows, else whole),
// written through a SevenZipOutput. Extract7z gives it the real folders; the
// native fuzzer gives it one that keeps nothing. No <windows.h> here.
#ifndef VYN_UTIL_ARCHIVE_SEVEN_ZIP_UNPACK_H_
#define VYN_UTIL_ARCHIVE_SEVEN_ZIP_UNPACK_H_

#include <7zTypes.h>

#include <cstddef>
#include <string>

namespace util {

class SevenZipReader;

// Where the entries go. Names are the archive's own ("/" or "\" separated),
// already shown to stay inside the target. Called on the unpacking thread,
// except Write: the pieces of a big streamed entry are written from the
// reader's helper thread while the unpacking thread decodes the next ones.
// Calls never overlap, and each sees what the previous ones did.
class SevenZipOutput {
 public:
  enum class Open { kOpened, kSkipped, kFailed };
  virtual ~SevenZipOutput() = default;
  // A directory entry; its result is not checked.
  virtual void CreateFolder(const std::wstring& name) = 0;
  // Creates or replaces the file of entry |name|, which will get |size|
  // bytes. kSkipped passes the entry over in silence (its bytes are still
  // decoded; Write is not called).
  virtual Open OpenFile(const std::wstring& name, UInt64 size) = 0;
  // The next bytes of the open file; false ends the run with 11.
  virtual bool Write(const Byte* data, size_t size) = 0;
  // Closes the open file; false ends the run with 11.
  virtual bool CloseFile() = 0;
  // The attributes the archive stores for entry |name| (Windows bits).
  virtual void SetAttributes(const std::wstring& name, UInt32 attributes) = 0;
};

// Reads the database of the opened |reader|, refuses the whole archive when
// any entry name is unsafe (k7zUnsafeEntryName, nothing written), then
// writes every entry through |output|. Returns a SevenZipResult code or the
// decoder's; |message| receives the text of 11 and 23 (else null).
[[nodiscard]] int Unpack7z(SevenZipReader& reader, SevenZipOutput& output,
                           const char** message);

}  // namespace util

#endif  // VYN_UTIL_ARCHIVE_SEVEN_ZIP_UNPACK_H_
