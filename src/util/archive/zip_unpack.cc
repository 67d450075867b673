/*
 * Walks a zip archive's entries in stored order through minizip. Each entry's name is checked
 * before anything is made, then the entry either becomes a folder or goes through an open, write,
 * close sequence on the ZipOutput. The first entry that fails ends the walk with false.
 */
#include "util/archive/zip_unpack.h"

#include "util/archive/entry_name.h"

namespace util {
namespace {

constexpr uint32_t kDirectoryAttribute = 0x10;  // FILE_ATTRIBUTE_DIRECTORY

bool UnpackEntry(unzFile zip, ZipOutput& output) {
  ZipEntryInfo info;
  if (!ReadZipEntryInfo(zip, &info)) return false;
  const std::wstring name = output.EntryName(info);
  // The name is refused here, before the output sees it, so an unsafe or overlong name never
  // reaches CreateFolder or OpenFile.
  if (name.empty() || name.size() > kMaxZipEntryName || !IsSafeEntryName(name)) return false;
  const wchar_t last = name.back();
  if (last == L'/' || last == L'\\' || (info.attributes & kDirectoryAttribute))
    return output.CreateFolder(name, info);
  if (!IsExtractableZipEntry(info) || !output.OpenFile(name, info)) return false;
  const bool complete = ReadZipEntryData(zip, [&output](const char* data, size_t size) {
    return output.Write(data, size);
  });
  // CloseFile runs even after a failed read so the output can drop the partial file; the entry
  // counts only when both the data and the close succeeded.
  return output.CloseFile(complete) && complete;
}

}  // namespace

bool UnpackZip(unzFile zip, ZipOutput& output) {
  unz_global_info64 global = {};
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) return false;
  for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
    const int moved = i == 0 ? unzGoToFirstFile(zip) : unzGoToNextFile(zip);
    if (moved != UNZ_OK || !UnpackEntry(zip, output)) return false;
  }
  return true;
}

}  // namespace util
