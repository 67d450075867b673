#include "fuzz/memory_zip.h"

#include <unzip.h>

#include <cstring>

#include "util/archive/entry_name.h"
#include "util/archive/zip_entry.h"

namespace native {
namespace {

struct Memory {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

voidpf Open(voidpf opaque, const void*, int) { return opaque; }

uLong Read(voidpf, voidpf stream, void* buf, uLong size) {
  Memory* m = static_cast<Memory*>(stream);
  size_t left = m->pos < m->size ? m->size - m->pos : 0;
  size_t n = size < left ? size : left;
  if (n) memcpy(buf, m->data + m->pos, n);
  m->pos += n;
  return uLong(n);
}

uLong Write(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T Tell(voidpf, voidpf stream) { return static_cast<Memory*>(stream)->pos; }

long Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  Memory* m = static_cast<Memory*>(stream);
  ZPOS64_T base = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
                  : origin == ZLIB_FILEFUNC_SEEK_CUR ? m->pos
                                                     : m->size;
  // minizip steps back by adding a wrapped-around offset, as fseek would.
  const ZPOS64_T target = base + offset;
  if (target > SIZE_MAX) return -1;
  m->pos = size_t(target);
  return 0;
}

int Close(voidpf, voidpf) { return 0; }
int Error(voidpf, voidpf) { return 0; }

}  // namespace

ZipResult ReadZipInMemory(const uint8_t* data, size_t size) {
  Memory memory{data, size, 0};
  zlib_filefunc64_def io = {Open, Read, Write, Tell, Seek, Close, Error, &memory};
  ZipResult result;
  unzFile zip = unzOpen2_64("memory", &io);
  if (!zip) return result;
  unz_global_info64 global = {};
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
    unzClose(zip);
    return result;
  }
  result.ok = true;
  for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
    int moved = i == 0 ? unzGoToFirstFile(zip) : unzGoToNextFile(zip);
    util::ZipEntryInfo entry;
    if (moved != UNZ_OK || !util::ReadZipEntryInfo(zip, &entry) ||
        !util::IsSafeEntryName(std::wstring(entry.name.begin(), entry.name.end()))) {
      result.ok = false;
      break;
    }
    const char last = entry.name.back();
    if (last == '/' || last == '\\' || (entry.attributes & 0x10)) continue;  // a folder
    std::string bytes;
    if (!util::IsExtractableZipEntry(entry) ||
        !util::ReadZipEntryData(zip, [&](const char* piece, size_t n) {
          bytes.append(piece, n);
          return bytes.size() <= (size_t(64) << 20);  // a zip bomb is not read further
        })) {
      result.ok = false;
      break;
    }
    result.files[entry.name] = std::move(bytes);
  }
  unzClose(zip);
  return result;
}

}  // namespace native
