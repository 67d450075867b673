#include "util/archive/seven_zip_reader.h"

#include <7zAlloc.h>
#include <7zCrc.h>
#include <Bra.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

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
// Streamed entries from this size on are checked and written on the helper
// thread; for smaller ones the hand-over would cost more than it saves.
constexpr UInt64 kHandoffFrom = UInt64(2) << 20;
// Pieces the decoder may run ahead of the helper (when the window has room):
// enough to ride out a slow write or a helper kept off the processor a while
// on a busy machine. The helper reads the pieces from the shared cache or
// memory anyway, so running further ahead costs no extra copy.
constexpr size_t kPiecesAhead = 16;
constexpr UInt32 kMethodLzma = 0x030101;
constexpr UInt32 kMethodLzma2 = 0x21;

constexpr UInt32 kMethodBcj = 0x03030103;
// Bytes the x86 filter may need after an instruction it converts.
constexpr size_t kX86LookAhead = 4;

// The decoder's coder of |folder| when it is a lone LZMA/LZMA2 coder on one
// packed stream, alone or feeding the x86 branch filter BCJ (|x86|), with no
// block CRC to check; false otherwise (the SDK decodes such blocks whole).
bool StreamableFolder(const CSzArEx& db, UInt32 folder, CSzCoderInfo* coder, bool* x86) {
  const CSzAr& ar = db.db;
  CSzData data;
  data.Data = ar.CodersData + ar.FoCodersOffsets[folder];
  data.Size = ar.FoCodersOffsets[folder + 1] - ar.FoCodersOffsets[folder];
  CSzFolder f;
  if (SzGetNextFolderItem(&f, &data) != SZ_OK || data.Size != 0) return false;
  if (f.NumPackStreams != 1 || f.PackStreams[0] != 0 || SzBitWithVals_Check(&ar.FolderCRCs, folder))
    return false;
  if (f.NumCoders == 2) {
    // The SDK's only two-coder layout: the decoder's output (0) is the
    // filter's input (1). The filter's output is the block; BCJ keeps sizes.
    const CSzCoderInfo& filter = f.Coders[1];
    const UInt64* sizes = ar.CoderUnpackSizes + ar.FoToCoderUnpackSizes[folder];
    if (filter.MethodID != kMethodBcj || filter.PropsSize != 0 || filter.NumStreams != 1 ||
        f.NumBonds != 1 || f.Bonds[0].InIndex != 1 || f.Bonds[0].OutIndex != 0 ||
        sizes[0] != sizes[1])
      return false;
    *x86 = true;
  } else if (f.NumCoders == 1 && f.NumBonds == 0) {
    *x86 = false;
  } else {
    return false;
  }
  *coder = f.Coders[0];
  return coder->NumStreams == 1 &&
         (coder->MethodID == kMethodLzma || coder->MethodID == kMethodLzma2);
}

// The dictionary the stored properties of |coder| ask for.
UInt64 DictionaryOf(const CSzArEx& db, UInt32 folder, const CSzCoderInfo& coder) {
  const Byte* props = db.db.CodersData + db.db.FoCodersOffsets[folder] + coder.PropsOffset;
  if (coder.MethodID == kMethodLzma2) {
    if (coder.PropsSize != 1 || props[0] > 40) return 0;
    return props[0] == 40 ? 0xFFFFFFFF : UInt64(2 | (props[0] & 1)) << (props[0] / 2 + 11);
  }
  if (coder.PropsSize != LZMA_PROPS_SIZE) return 0;
  const UInt32 stored = UInt32(props[1]) | UInt32(props[2]) << 8 | UInt32(props[3]) << 16 |
                        UInt32(props[4]) << 24;
  return std::max<UInt64>(stored, 4096);
}

}  // namespace

// Checks and hands out the pieces of one entry, in order, on its own thread.
// The decoding thread posts a piece once decoded, and before it decodes into
// the window again waits until the pieces still pending leave room there.
class SevenZipReader::PieceWriter {
 public:
  // Throws std::system_error when no thread can be started.
  PieceWriter() : thread_([this] { Run(); }) {}
  ~PieceWriter() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    work_.notify_one();
    thread_.join();
  }

  // A new entry; nothing may be pending.
  void Begin(const Sink* sink) {
    std::lock_guard<std::mutex> lock(mutex_);
    sink_ = sink;
    crc_ = CRC_INIT_VAL;
    failed_ = false;
  }
  // Waits until at most |bytes| are pending and a slot is free; false once
  // the sink refused a piece (nothing more will be handed to it).
  bool WaitForRoom(size_t bytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return failed_ || (pending_ <= bytes && count_ < kSlots); });
    return !failed_;
  }
  // Waits until no pending piece lies in [begin, end) (where the next
  // filtered bytes go); false once the sink refused a piece.
  bool WaitForRegion(const Byte* begin, const Byte* end) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] {
      if (failed_) return true;
      for (size_t i = 0; i < count_; ++i) {
        const Piece& p = slots_[(head_ + i) % kSlots];
        if (p.data < end && begin < p.data + p.size) return false;
      }
      return true;
    });
    return !failed_;
  }
  void Post(const Byte* data, size_t size) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slots_[(head_ + count_) % kSlots] = {data, size};
      ++count_;
      pending_ += size;
    }
    work_.notify_one();
  }
  // Waits for the entry's last piece; its CRC, and false when the sink
  // refused a piece.
  bool Finish(UInt32* crc) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return count_ == 0; });
    *crc = crc_;
    sink_ = nullptr;
    return !failed_;
  }

 private:
  struct Piece {
    const Byte* data;
    size_t size;
  };
  // Pieces can be shorter than a step (at the end of the input buffer):
  // more slots than steps ahead.
  static constexpr size_t kSlots = 2 * kPiecesAhead;

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return stop_ || count_ > 0; });
      if (count_ == 0) return;
      const Piece piece = slots_[head_];
      const bool skip = failed_;
      lock.unlock();
      // crc_ and sink_ are this thread's while a piece is pending.
      bool taken = true;
      if (!skip) {
        crc_ = CrcUpdate(crc_, piece.data, piece.size);
        // An exception must not end the process from this thread: a sink
        // that throws has refused the piece.
        try {
          taken = (*sink_)(piece.data, piece.size);
        } catch (...) {
          taken = false;
        }
      }
      lock.lock();
      if (!taken) failed_ = true;
      head_ = (head_ + 1) % kSlots;
      --count_;
      pending_ -= piece.size;
      done_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable work_, done_;
  Piece slots_[kSlots] = {};
  size_t head_ = 0, count_ = 0;
  size_t pending_ = 0;  // bytes posted and not yet handed out
  bool failed_ = false, stop_ = false;
  const Sink* sink_ = nullptr;
  UInt32 crc_ = CRC_INIT_VAL;
  std::thread thread_;  // last: starts once the rest is set up
};

SevenZipReader::SevenZipReader() : piece_(kOutputStep), handoff_from_(kHandoffFrom) {
  File_Construct(&file_.file);
  FileInStream_CreateVTable(&file_);
  LookToRead2_CreateVTable(&look_, False);
  SzArEx_Init(&own_db_);
  Lzma2Dec_CONSTRUCT(&lzma2_state_);
}

SevenZipReader::~SevenZipReader() {
  writer_.reset();
  EndBlock();
  ISzAlloc_Free(&kAlloc, block_);
  SzArEx_Free(&own_db_, &kAlloc);
  ISzAlloc_Free(&kAlloc, look_.buf);
  if (opened_) File_Close(&file_.file);
}

#ifdef _WIN32
bool SevenZipReader::OpenFile(const std::wstring& path) {
  path_ = path;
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

SRes SevenZipReader::AllocateInput(size_t size) {
  look_.buf = static_cast<Byte*>(ISzAlloc_Alloc(&kAlloc, size));
  if (!look_.buf) return SZ_ERROR_MEM;
  look_.bufSize = size;
  if (!stream_) return SZ_ERROR_FAIL;
  look_.realStream = stream_;
  LookToRead2_INIT(&look_);
  return SZ_OK;
}

SRes SevenZipReader::OpenDatabase() {
  // Bytes in memory need no more buffer than they have.
  const size_t buffer_size = stream_ == &memory_.vt
                                 ? std::clamp<size_t>(memory_.size, 4096, kInputBufferSize)
                                 : kInputBufferSize;
  RINOK(AllocateInput(buffer_size))
  CrcGenerateTable();
  return SzArEx_Open(&own_db_, &look_.vt, &kAlloc, &kAllocTemp);
}

std::unique_ptr<SevenZipReader> SevenZipReader::NewWorker() const {
  auto worker = std::make_unique<SevenZipReader>();
  worker->db_ = db_;
  worker->piece_ = piece_;
  worker->handoff_from_ = handoff_from_;
  if (stream_ == &memory_.vt) {
    worker->OpenMemory(memory_.data, memory_.size);
  } else {
#ifdef _WIN32
    if (!worker->OpenFile(path_)) return nullptr;
#else
    return nullptr;
#endif
  }
  if (worker->AllocateInput(look_.bufSize) != SZ_OK) return nullptr;
  return worker;
}

UInt64 SevenZipReader::MemoryFor(UInt32 folder) const {
  const UInt64 unpacked = SzAr_GetFolderUnpackSize(&db_->db, folder);
  CSzCoderInfo coder;
  bool x86 = false;
  if (!StreamableFolder(*db_, folder, &coder, &x86)) {
    // The SDK holds the whole block, and for BCJ2 its three side streams.
    return 2 * unpacked + kInputBufferSize;
  }
  const UInt64 window = std::min(DictionaryOf(*db_, folder, coder), unpacked);
  return window + kInputBufferSize + (x86 ? (kPiecesAhead + 2) * (piece_ + kX86LookAhead) : 0) +
         (UInt64(1) << 20);  // the decoder's probabilities and the rest
}

SRes SevenZipReader::Extract(UInt32 index, const Byte** data, size_t* size) {
  size_t offset = 0;
  SRes res = SzArEx_Extract(db_, &look_.vt, index, &block_index_, &block_, &block_size_, &offset,
                            size, &kAlloc, &kAllocTemp);
  *data = block_ ? block_ + offset : nullptr;
  return res;
}

bool SevenZipReader::CanStream(UInt32 index) {
  const UInt32 folder = db_->FileToFolder[index];
  if (folder == kNone) return false;
  const UInt64 offset =
      db_->UnpackPositions[index] - db_->UnpackPositions[db_->FolderToFile[folder]];
  if (folder == stream_folder_) return offset == position_;
  CSzCoderInfo coder;
  bool x86 = false;
  return offset == 0 && StreamableFolder(*db_, folder, &coder, &x86);
}

SRes SevenZipReader::StartBlock(UInt32 folder) {
  EndBlock();
  CSzCoderInfo coder;
  if (!StreamableFolder(*db_, folder, &coder, &x86_)) return SZ_ERROR_FAIL;
  const Byte* props = db_->db.CodersData + db_->db.FoCodersOffsets[folder] + coder.PropsOffset;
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
  block_unpack_ = SzAr_GetFolderUnpackSize(&db_->db, folder);
  block_size_left_ = block_unpack_;
  const UInt64 window = std::max<UInt64>(1, std::min(dictionary, block_size_left_));
  if (window != size_t(window)) return SZ_ERROR_MEM;
  window_size_ = size_t(window);
  window_ = static_cast<Byte*>(ISzAlloc_Alloc(&kAlloc, window_size_));
  if (!window_) {
    EndBlock();
    return SZ_ERROR_MEM;
  }
  if (x86_) {
    // Room for the pieces the helper may hold, the ready ones, the tail the
    // filter waits on, and the next piece.
    filter_size_ = (kPiecesAhead + 2) * (piece_ + kX86LookAhead);
    filter_ = static_cast<Byte*>(ISzAlloc_Alloc(&kAlloc, filter_size_));
    if (!filter_) {
      EndBlock();
      return SZ_ERROR_MEM;
    }
    filter_pos_ = filter_ready_ = filter_tail_ = 0;
    x86_state_ = Z7_BRANCH_CONV_ST_X86_STATE_INIT_VAL;
    x86_pc_ = 0;
  }
  lzma2_state_.decoder.dic = window_;
  lzma2_state_.decoder.dicBufSize = window_size_;
  if (lzma2_)
    Lzma2Dec_Init(&lzma2_state_);
  else
    LzmaDec_Init(&lzma2_state_.decoder);

  const UInt32 pack = db_->db.FoStartPackStreamIndex[folder];
  pack_left_ = db_->db.PackPositions[pack + 1] - db_->db.PackPositions[pack];
  RINOK(LookInStream_SeekTo(&look_.vt, db_->dataPos + db_->db.PackPositions[pack]))
  stream_folder_ = folder;
  unpacked_ = 0;
  position_ = 0;
  return SZ_OK;
}

void SevenZipReader::EndBlock() {
  LzmaDec_FreeProbs(&lzma2_state_.decoder, &kAlloc);
  lzma2_state_.decoder.dic = nullptr;
  ISzAlloc_Free(&kAlloc, window_);
  window_ = nullptr;
  window_size_ = 0;
  ISzAlloc_Free(&kAlloc, filter_);
  filter_ = nullptr;
  filter_size_ = 0;
  x86_ = false;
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

bool SevenZipReader::HaveWriter() {
  if (!writer_) {
    try {
      writer_ = std::make_unique<PieceWriter>();
    } catch (const std::exception&) {
      return false;  // no thread: the calling thread hands the pieces out
    }
  }
  return true;
}

SRes SevenZipReader::DecodePiece(UInt64 left, SizeT* start, SizeT* produced) {
  CLzmaDec& decoder = lzma2_state_.decoder;
  if (decoder.dicPos == decoder.dicBufSize) decoder.dicPos = 0;
  *start = decoder.dicPos;
  // At most one piece at a time: it is still in the cache when it is checked
  // and written.
  const SizeT limit = SizeT(std::min<UInt64>({decoder.dicBufSize, *start + left, *start + piece_}));
  ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
  SizeT in_used = 0;
  const SRes res = Decode(limit, &status, &in_used);
  *produced = decoder.dicPos - *start;
  unpacked_ += *produced;
  if (res != SZ_OK) return res;
  if (*produced == 0 && in_used == 0) return pack_left_ == 0 ? SZ_ERROR_INPUT_EOF : SZ_ERROR_DATA;
  if (status == LZMA_STATUS_FINISHED_WITH_MARK && left > *produced) return SZ_ERROR_DATA;
  return SZ_OK;
}

SRes SevenZipReader::NextPiece(UInt64 left, PieceWriter* writer, const Byte** data, SizeT* size) {
  if (!x86_) {
    SizeT start = 0;
    const SRes res = DecodePiece(left, &start, size);
    *data = window_ + start;
    return res;
  }
  SRes res = SZ_OK;
  // The decoder runs ahead of the entries by whatever the filter could not
  // hand out yet (a tail, or the ready bytes beyond an entry's end): the
  // next entry of the block gets them first.
  while (filter_ready_ == 0) {
    const UInt64 undecoded = block_unpack_ - unpacked_;
    if (undecoded == 0) {
      // The block's last bytes: too few for an instruction, passed as they are.
      filter_ready_ = filter_tail_;
      filter_tail_ = 0;
      break;
    }
    const size_t need = filter_tail_ + piece_;
    size_t at = filter_pos_;
    if (filter_size_ - at < need) at = 0;  // the tail moves to the ring's start
    if (writer && !writer->WaitForRegion(filter_ + at, filter_ + at + need))
      return SZ_ERROR_WRITE;
    if (at != filter_pos_) {
      memmove(filter_, filter_ + filter_pos_, filter_tail_);
      filter_pos_ = 0;
    }
    SizeT start = 0, produced = 0;
    res = DecodePiece(undecoded, &start, &produced);
    Byte* bytes = filter_ + filter_pos_;
    memcpy(bytes + filter_tail_, window_ + start, produced);
    const size_t have = filter_tail_ + produced;
    size_t done = size_t(z7_BranchConvSt_X86_Dec(bytes, have, x86_pc_, &x86_state_) - bytes);
    if (unpacked_ == block_unpack_ || res != SZ_OK) done = have;
    x86_pc_ += UInt32(done);
    filter_ready_ = done;
    filter_tail_ = have - done;
    if (res != SZ_OK) break;
  }
  *size = SizeT(std::min<UInt64>(filter_ready_, left));
  *data = filter_ + filter_pos_;
  filter_pos_ += *size;
  filter_ready_ -= *size;
  return res;
}

SRes SevenZipReader::StreamHere(const Sink& sink, UInt64 left, UInt32* crc) {
  while (left > 0) {
    const Byte* data = nullptr;
    SizeT produced = 0;
    const SRes res = NextPiece(left, nullptr, &data, &produced);
    if (produced) {
      *crc = CrcUpdate(*crc, data, produced);
      left -= produced;
      if (!sink(data, produced)) return SZ_ERROR_WRITE;
    }
    if (res != SZ_OK) return res;
  }
  return SZ_OK;
}

SRes SevenZipReader::StreamWithHelper(const Sink& sink, UInt64 left, UInt32* crc) {
  PieceWriter& writer = *writer_;
  writer.Begin(&sink);
  // Unfiltered: the pending pieces lie right behind the decoder's position
  // in the window; the next piece (at most piece_ bytes) must not reach
  // them. Filtered: the filter's ring is checked piece by piece instead.
  const size_t most_pending =
      x86_ ? SIZE_MAX : std::min(window_size_ - piece_, kPiecesAhead * piece_);
  SRes res = SZ_OK;
  while (left > 0 && res == SZ_OK) {
    if (!writer.WaitForRoom(most_pending)) break;  // the sink refused a piece
    const Byte* data = nullptr;
    SizeT produced = 0;
    res = NextPiece(left, &writer, &data, &produced);
    if (produced) {
      left -= produced;
      writer.Post(data, produced);
    }
  }
  // A refused piece came before anything decoded after it.
  if (!writer.Finish(crc)) return SZ_ERROR_WRITE;
  return res;
}

SRes SevenZipReader::Stream(UInt32 index, const Sink& sink) {
  const UInt32 folder = db_->FileToFolder[index];
  if (folder != stream_folder_) RINOK(StartBlock(folder))
  const UInt64 left = SzArEx_GetFileSize(db_, index);
  // The window may be just the block's size: never decode past its end.
  if (left > block_size_left_) {
    EndBlock();
    return SZ_ERROR_ARCHIVE;
  }
  block_size_left_ -= left;
  UInt32 crc = CRC_INIT_VAL;
  // The helper needs room in the window for a piece being decoded beside the
  // ones being written.
  const bool handoff = left > 0 && left >= handoff_from_ &&
                       (x86_ || window_size_ >= 2 * piece_) && HaveWriter();
  SRes res = handoff ? StreamWithHelper(sink, left, &crc) : StreamHere(sink, left, &crc);
  position_ += left;
  if (res == SZ_OK && SzBitWithVals_Check(&db_->CRCs, index) &&
      CRC_GET_DIGEST(crc) != db_->CRCs.Vals[index])
    res = SZ_ERROR_CRC;
  // A failed block cannot be resumed; a finished one frees its window now.
  if (res != SZ_OK || block_size_left_ == 0) EndBlock();
  return res;
}

}  // namespace util
