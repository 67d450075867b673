#include "fuzz/memory_zip.h"

#include <unzip.h>

#include <cstring>

#include "util/archive/zip_unpack.h"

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

// The entries kept in memory, by their stored name.
class MemoryOutput : public util::ZipOutput {
 public:
  explicit MemoryOutput(ZipResult* result) : result_(result) {}

  // The bytes widened one by one, as unsigned values (wchar_t is signed
  // here, and a negative character would read as a control character): the
  // loop's checks see every byte.
  std::wstring EntryName(const util::ZipEntryInfo& info) override {
    name_ = info.name;
    std::wstring wide;
    for (unsigned char byte : info.name) wide.push_back(wchar_t(byte));
    return wide;
  }
  bool CreateFolder(const std::wstring&, const util::ZipEntryInfo&) override { return true; }
  bool OpenFile(const std::wstring&, const util::ZipEntryInfo&) override {
    bytes_.clear();
    return true;
  }
  bool Write(const char* data, size_t size) override {
    bytes_.append(data, size);
    return bytes_.size() <= (size_t(64) << 20);  // a zip bomb is not read further
  }
  bool CloseFile(bool complete) override {
    if (complete) result_->files[name_] = std::move(bytes_);
    bytes_.clear();
    return complete;
  }

 private:
  ZipResult* result_;
  std::string name_;
  std::string bytes_;
};

}  // namespace

ZipResult ReadZipInMemory(const uint8_t* data, size_t size) {
  Memory memory{data, size, 0};
  zlib_filefunc64_def io = {Open, Read, Write, Tell, Seek, Close, Error, &memory};
  ZipResult result;
  unzFile zip = unzOpen2_64("memory", &io);
  if (!zip) return result;
  MemoryOutput output(&result);
  result.ok = util::UnpackZip(zip, output);
  unzClose(zip);
  return result;
}

}  // namespace native
