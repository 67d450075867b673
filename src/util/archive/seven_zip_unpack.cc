#include "util/archive/seven_zip_unpack.h"

#include <new>
#include <vector>

#include "util/archive/entry_name.h"
#include "util/archive/seven_zip_extract.h"
#include "util/archive/seven_zip_reader.h"

namespace util {
namespace {

// Posix mode bits in the high word, marked by this flag (archives made on
// Unix-like systems); only the low word is Windows attributes then.
constexpr UInt32 kUnixExtension = 0x8000;

// The entry's name; false when the buffer cannot grow. UTF-16 units are
// copied one by one, so the name is the same where wchar_t is 32 bits wide.
bool EntryName(const CSzArEx& db, UInt32 index, std::vector<UInt16>* buffer, std::wstring* name) {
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

// One file entry: decoded (streamed when its block allows), written, closed.
// Returns 0; -1 when the output passed it over; 11 with |message| set; or
// the decoder's code.
int WriteFileEntry(SevenZipReader& reader, UInt32 index, const std::wstring& name,
                   SevenZipOutput& output, const char** message) {
  const bool stream = reader.CanStream(index);
  const Byte* data = nullptr;
  size_t size = 0;
  if (!stream) RINOK(reader.Extract(index, &data, &size))
  const SevenZipOutput::Open open = output.OpenFile(name, SzArEx_GetFileSize(&reader.db(), index));
  if (open == SevenZipOutput::Open::kFailed) {
    *message = "can not open output file";
    return k7zOutputError;
  }
  const bool skip = open == SevenZipOutput::Open::kSkipped;
  bool write_failed = false;
  if (stream) {
    // A skipped entry is still decoded: the block's next entries follow it.
    SRes res = reader.Stream(index, [&](const Byte* piece, size_t n) {
      write_failed = !skip && !output.Write(piece, n);
      return !write_failed;
    });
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
  // A close error can mean the data never reached the disk.
  if (!skip && !output.CloseFile()) {
    *message = "can not close output file";
    return k7zOutputError;
  }
  return skip ? -1 : 0;
}

}  // namespace

int Unpack7z(SevenZipReader& reader, SevenZipOutput& output, const char** message) {
  *message = nullptr;
  int code = reader.OpenDatabase();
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
      *message = "archive entry name leaves the target folder";
    }
  }

  for (UInt32 i = 0; code == SZ_OK && i < db.NumFiles; ++i) {
    if (!EntryName(db, i, &name_buffer, &name)) {
      code = k7zNoMemory;
      break;
    }
    if (SzArEx_IsDir(&db, i)) {
      output.CreateFolder(name);
    } else {
      const int r = WriteFileEntry(reader, i, name, output, message);
      if (r == -1) continue;  // passed over, attributes too
      if (r != 0) {
        code = r;
        break;
      }
    }
    if (SzBitWithVals_Check(&db.Attribs, i)) {
      UInt32 attributes = db.Attribs.Vals[i];
      if (attributes & kUnixExtension) attributes &= 0x7FFF;
      output.SetAttributes(name, attributes);
    }
  }
  return code;
}

}  // namespace util
