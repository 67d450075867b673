#include "util/archive/seven_zip_entry.h"

#include <new>

#include "util/archive/seven_zip_extract.h"
#include "util/archive/seven_zip_reader.h"

namespace util {
namespace {

// Posix mode bits in the high word, marked by this flag (archives made on
// Unix-like systems); only the low word is Windows attributes then.
constexpr UInt32 kUnixExtension = 0x8000;

}  // namespace

const char kCannotOpenOutputFile[] = "can not open output file";
const char kOutputPathRedirected[] = "output path leads through a link out of the target folder";

bool SevenZipEntryName(const CSzArEx& db, UInt32 index, std::vector<UInt16>* buffer,
                       std::wstring* name) {
  // UTF-16 units are copied one by one, so the name is the same where
  // wchar_t is 32 bits wide.
  size_t length = SzArEx_GetFileNameUtf16(&db, index, nullptr);
  try {
    if (buffer->size() < length) buffer->resize(length);
    SzArEx_GetFileNameUtf16(&db, index, buffer->data());
    name->assign(buffer->begin(), buffer->begin() + (length ? length - 1 : 0));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

int WriteSevenZipFile(SevenZipReader& reader, UInt32 index, const std::wstring& name,
                      SevenZipOutput& output, const StopCheck& stop, const char** message) {
  const bool stream = reader.CanStream(index);
  const Byte* data = nullptr;
  size_t size = 0;
  if (!stream) RINOK(reader.Extract(index, &data, &size))
  if (stop && stop()) return kEntryStopped;
  const SevenZipOutput::Open open = output.OpenFile(name, SzArEx_GetFileSize(&reader.db(), index));
  if (open == SevenZipOutput::Open::kFailed || open == SevenZipOutput::Open::kRedirected) {
    *message = open == SevenZipOutput::Open::kFailed ? kCannotOpenOutputFile : kOutputPathRedirected;
    return k7zOutputError;
  }
  const bool skip = open == SevenZipOutput::Open::kSkipped;
  bool write_failed = false;
  bool stopped = false;
  if (stream) {
    // A skipped entry is still decoded: the block's next entries follow it.
    SRes res = reader.Stream(index, [&](const Byte* piece, size_t n) {
      if (stop && stop()) {
        stopped = true;
        return false;
      }
      write_failed = !skip && !output.Write(piece, n);
      return !write_failed;
    });
    if (stopped) {
      if (!skip) output.DiscardFile();
      return kEntryStopped;
    }
    // The reader's write error is always the sink's refusal, also when the
    // sink threw on the helper thread and so never returned false here.
    if (res == SZ_ERROR_WRITE) write_failed = true;
    if (res != SZ_OK && !write_failed) {
      if (!skip) (void)output.CloseFile();
      return res;
    }
  } else if (!skip && size) {
    write_failed = !output.Write(data, size);
  }
  if (write_failed) {
    (void)output.CloseFile();
    *message = "can not write output file";
    return k7zOutputError;
  }
  // Set through the open file, never by path once it is closed.
  if (!skip) ApplySevenZipAttributes(reader.db(), index, name, output);
  // A close error can mean the data never reached the disk.
  if (!skip && !output.CloseFile()) {
    *message = "can not close output file";
    return k7zOutputError;
  }
  return skip ? kEntrySkipped : 0;
}

int CreateSevenZipFolder(const CSzArEx& db, UInt32 index, const std::wstring& name,
                         SevenZipOutput& output, const char** message) {
  if (output.CreateFolder(name) == SevenZipOutput::Open::kRedirected) {
    *message = kOutputPathRedirected;
    return k7zOutputError;
  }
  ApplySevenZipAttributes(db, index, name, output);
  return 0;
}

void ApplySevenZipAttributes(const CSzArEx& db, UInt32 index, const std::wstring& name,
                             SevenZipOutput& output) {
  if (!SzBitWithVals_Check(&db.Attribs, index)) return;
  UInt32 attributes = db.Attribs.Vals[index];
  if (attributes & kUnixExtension) attributes &= 0x7FFF;
  output.SetAttributes(name, attributes);
}

}  // namespace util
