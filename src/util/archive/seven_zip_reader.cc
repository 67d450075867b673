#include "util/archive/seven_zip_reader.h"

#include <7zAlloc.h>
#include <7zCrc.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace util {
namespace {

const ISzAlloc kAlloc = {SzAlloc, SzFree};
const ISzAlloc kAllocTemp = {SzAllocTemp, SzFreeTemp};

// Large reads keep the archive's read calls few.
constexpr size_t kInputBufferSize = size_t(1) << 20;
// Decoded bytes handed out per piece (what 7-Zip's own decoder writes at a
// time): small enough to stay in the cache between decoding, the CRC and the
// write, large enough that the calls cost nothing.
constexpr size_t kOutputStep = size_t(1) << 20;
constexpr UInt32 kMethodLzma = 0x030101;
constexpr UInt32 kMethodLzma2 = 0x21;

// The coder of |folder| when it is a lone LZMA/LZMA2 coder on one packed
// stream with no block CRC to check; false otherwise.
bool SingleLzmaCoder(const CSzArEx& db, UInt32 folder, CSzCoderInfo* coder) {
  const CSzAr& ar = db.db;
  CSzData data;
  data.Data = ar.CodersData + ar.FoCodersOffsets[folder];
  data.Size = ar.FoCodersOffsets[folder + 1] - ar.FoCodersOffsets[folder];
  CSzFolder f;
  if (SzGetNextFolderItem(&f, &data) != SZ_OK || data.Size != 0) return false;
  if (f.NumCoders != 1 || f.NumPackStreams != 1 || SzBitWithVals_Check(&ar.FolderCRCs, folder))
    return false;
  *coder = f.Coders[0];
  return coder->MethodID == kMethodLzma || coder->MethodID == kMethodLzma2;
}

}  // namespace

SevenZipReader::SevenZipReader() {
  File_Construct(&file_.file);
  FileInStream_CreateVTable(&file_);
  LookToRead2_CreateVTable(&look_, False);
  SzArEx_Init(&db_);
  Lzma2Dec_CONSTRUCT(&lzma2_state_);
}

SevenZipReader::~SevenZipReader() {
  EndBlock();
  ISzAlloc_Free(&kAlloc, block_);
  SzArEx_Free(&db_, &kAlloc);
  ISzAlloc_Free(&kAlloc, look_.buf);
  if (opened_) File_Close(&file_.file);
}

#ifdef _WIN32
bool SevenZipReader::OpenFile(const std::wstring& path) {
  opened_ = InFile_OpenW(&file_.file, path.c_str()) == 0;
  stream_ = &file_.vt;
  return opened_;
}
#endif

void SevenZipReader::OpenMemory(const void* data, size_t size) {
  memory_.vt.Read = [](ISeekInStreamPtr p, void* buf, size_t* size) -> SRes {
    MemoryStream* m = Z7_CONTAINER_FROM_VTBL(p, MemoryStream, vt);
    const size_t left = m->pos < m->size ? m->size - m->pos : 0;
    if (*size > left) *size = left;
    if (*size) memcpy(buf, m->data + m->pos, *size);
    m->pos += *size;
    return SZ_OK;
  };
  memory_.vt.Seek = [](ISeekInStreamPtr p, Int64* pos, ESzSeek origin) -> SRes {
    MemoryStream* m = Z7_CONTAINER_FROM_VTBL(p, MemoryStream, vt);
    const Int64 base = origin == SZ_SEEK_SET ? 0 : origin == SZ_SEEK_CUR ? Int64(m->pos)
                                                                        : Int64(m->size);
    // Positions past the end read nothing, like a file's; before 0 fail.
    if (*pos < -base || (*pos > 0 && base > INT64_MAX - *pos)) return SZ_ERROR_PARAM;
    const UInt64 target = UInt64(base + *pos);
    if (target > SIZE_MAX) return SZ_ERROR_PARAM;
    m->pos = size_t(target);
    *pos = Int64(target);
    return SZ_OK;
  };
  memory_.data = static_cast<const Byte*>(data);
  memory_.size = size;
  memory_.pos = 0;
  stream_ = &memory_.vt;
}

SRes SevenZipReader::OpenDatabase() {
  // Bytes in memory need no more buffer than they have.
  const size_t buffer_size = stream_ == &memory_.vt
                                 ? std::clamp<size_t>(memory_.size, 4096, kInputBufferSize)
                                 : kInputBufferSize;
  look_.buf = static_cast<Byte*>(ISzAlloc_Alloc(&kAlloc, buffer_size));
  if (!look_.buf) return SZ_ERROR_MEM;
  look_.bufSize = buffer_size;
  if (!stream_) return SZ_ERROR_FAIL;
  look_.realStream = stream_;
  LookToRead2_INIT(&look_);
  CrcGenerateTable();
  return SzArEx_Open(&db_, &look_.vt, &kAlloc, &kAllocTemp);
}

SRes SevenZipReader::Extract(UInt32 index, const Byte** data, size_t* size) {
  size_t offset = 0;
  SRes res = SzArEx_Extract(&db_, &look_.vt, index, &block_index_, &block_, &block_size_, &offset,
                            size, &kAlloc, &kAllocTemp);
  *data = block_ ? block_ + offset : nullptr;
  return res;
}

bool SevenZipReader::CanStream(UInt32 index) {
  const UInt32 folder = db_.FileToFolder[index];
  if (folder == kNone) return false;
  const UInt64 offset =
      db_.UnpackPositions[index] - db_.UnpackPositions[db_.FolderToFile[folder]];
  if (folder == stream_folder_) return offset == unpacked_;
  CSzCoderInfo coder;
  return offset == 0 && SingleLzmaCoder(db_, folder, &coder);
}

SRes SevenZipReader::StartBlock(UInt32 folder) {
  EndBlock();
  CSzCoderInfo coder;
  if (!SingleLzmaCoder(db_, folder, &coder)) return SZ_ERROR_FAIL;
  const Byte* props = db_.db.CodersData + db_.db.FoCodersOffsets[folder] + coder.PropsOffset;
  lzma2_ = coder.MethodID == kMethodLzma2;
  if (lzma2_) {
    if (coder.PropsSize != 1) return SZ_ERROR_UNSUPPORTED;
    RINOK(Lzma2Dec_AllocateProbs(&lzma2_state_, props[0], &kAlloc))
  } else {
    if (coder.PropsSize != LZMA_PROPS_SIZE) return SZ_ERROR_UNSUPPORTED;
    RINOK(LzmaDec_AllocateProbs(&lzma2_state_.decoder, props, coder.PropsSize, &kAlloc))
  }
  // The dictionary the decoder really uses, not the stored number: it raises
  // anything below 4096 bytes to 4096, and match distances reach that far
  // back. A window smaller than that would let a match read before it.
  const UInt64 dictionary = lzma2_state_.decoder.prop.dicSize;
  // A block no larger than the dictionary never wraps, and no distance can
  // reach before its start: its size is enough (Stream never produces more).
  block_size_left_ = SzAr_GetFolderUnpackSize(&db_.db, folder);
  const UInt64 window = std::max<UInt64>(1, std::min(dictionary, block_size_left_));
  if (window != size_t(window)) return SZ_ERROR_MEM;
  window_size_ = size_t(window);
  window_ = static_cast<Byte*>(ISzAlloc_Alloc(&kAlloc, window_size_));
  if (!window_) {
    EndBlock();
    return SZ_ERROR_MEM;
  }
  lzma2_state_.decoder.dic = window_;
  lzma2_state_.decoder.dicBufSize = window_size_;
  if (lzma2_)
    Lzma2Dec_Init(&lzma2_state_);
  else
    LzmaDec_Init(&lzma2_state_.decoder);

  const UInt32 pack = db_.db.FoStartPackStreamIndex[folder];
  pack_left_ = db_.db.PackPositions[pack + 1] - db_.db.PackPositions[pack];
  RINOK(LookInStream_SeekTo(&look_.vt, db_.dataPos + db_.db.PackPositions[pack]))
  stream_folder_ = folder;
  unpacked_ = 0;
  return SZ_OK;
}

void SevenZipReader::EndBlock() {
  LzmaDec_FreeProbs(&lzma2_state_.decoder, &kAlloc);
  lzma2_state_.decoder.dic = nullptr;
  ISzAlloc_Free(&kAlloc, window_);
  window_ = nullptr;
  window_size_ = 0;
  stream_folder_ = kNone;
}

SRes SevenZipReader::Decode(SizeT dic_limit, ELzmaStatus* status, SizeT* in_used) {
  const void* in = nullptr;
  size_t available = size_t(std::min<UInt64>(pack_left_, look_.bufSize));
  if (available) RINOK(ILookInStream_Look(&look_.vt, &in, &available))
  SizeT in_size = available;
  SRes res = lzma2_ ? Lzma2Dec_DecodeToDic(&lzma2_state_, dic_limit, static_cast<const Byte*>(in),
                                           &in_size, LZMA_FINISH_ANY, status)
                    : LzmaDec_DecodeToDic(&lzma2_state_.decoder, dic_limit,
                                          static_cast<const Byte*>(in), &in_size,
                                          LZMA_FINISH_ANY, status);
  *in_used = in_size;
  pack_left_ -= in_size;
  if (in_size) {
    SRes skipped = ILookInStream_Skip(&look_.vt, in_size);
    if (res == SZ_OK) res = skipped;
  }
  return res;
}

SRes SevenZipReader::Stream(UInt32 index, const Sink& sink) {
  const UInt32 folder = db_.FileToFolder[index];
  if (folder != stream_folder_) RINOK(StartBlock(folder))
  CLzmaDec& decoder = lzma2_state_.decoder;
  UInt64 left = SzArEx_GetFileSize(&db_, index);
  // The window may be just the block's size: never decode past its end.
  if (left > block_size_left_) {
    EndBlock();
    return SZ_ERROR_ARCHIVE;
  }
  block_size_left_ -= left;
  UInt32 crc = CRC_INIT_VAL;
  SRes res = SZ_OK;
  while (left > 0) {
    if (decoder.dicPos == decoder.dicBufSize) decoder.dicPos = 0;
    const SizeT start = decoder.dicPos;
    // At most one step at a time: the piece is still in the cache when it is
    // checked and written.
    const SizeT limit =
        SizeT(std::min<UInt64>({decoder.dicBufSize, start + left, start + kOutputStep}));
    ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
    SizeT in_used = 0;
    res = Decode(limit, &status, &in_used);
    const SizeT produced = decoder.dicPos - start;
    if (produced) {
      crc = CrcUpdate(crc, window_ + start, produced);
      left -= produced;
      unpacked_ += produced;
      if (!sink(window_ + start, produced)) res = SZ_ERROR_WRITE;
    }
    if (res != SZ_OK) break;
    if (produced == 0 && in_used == 0) {
      res = pack_left_ == 0 ? SZ_ERROR_INPUT_EOF : SZ_ERROR_DATA;
      break;
    }
    if (status == LZMA_STATUS_FINISHED_WITH_MARK && left > 0) {
      res = SZ_ERROR_DATA;
      break;
    }
  }
  if (res == SZ_OK && SzBitWithVals_Check(&db_.CRCs, index) &&
      CRC_GET_DIGEST(crc) != db_.CRCs.Vals[index])
    res = SZ_ERROR_CRC;
  // A failed block cannot be resumed; a finished one frees its window now.
  if (res != SZ_OK || unpacked_ == SzAr_GetFolderUnpackSize(&db_.db, folder)) EndBlock();
  return res;
}

}  // namespace util
