// SevenZipReader: one open 7z archive and the LZMA SDK decoder state behind
// Extract7z. Not thread-safe; one extraction run owns it.
//
// Entries are read in archive order. Two ways to get an entry's bytes:
//  - Stream(): for blocks with a single LZMA or LZMA2 coder (what 7-Zip
//    writes for a payload without filters), or that coder behind the x86
//    branch filter BCJ (what 7-Zip writes for executables), the block is
//    decoded through a window of the dictionary's size and handed out piece
//    by piece, so memory stays at about one dictionary and nothing is decoded
//    twice. BCJ runs over each piece while it is still in the cache, in a
//    ring of its own (the window is the decoder's dictionary and must keep
//    the unfiltered bytes).
//  - Extract(): any other block (PPMd, BCJ2, delta...) is decoded whole
//    into memory by the SDK and kept for the block's next entries.
//
// A worker reader (NewWorker) shares the database of the reader it came
// from and reads the archive through a stream of its own: several of them
// decode different blocks on different threads.
// Both check each entry's CRC; a CRC error is reported after the streamed
// bytes were handed out.
//
// A streamed entry of at least 2 MB is checked and handed to the sink on a
// helper thread while the decoder goes on with its next piece (the window's
// ring keeps the pieces not yet handed out untouched): the CRC and the
// writes overlap the decoding. Stream() returns once the entry's last piece
// was handed out; smaller entries are handed out on the calling thread.
#ifndef VYN_UTIL_ARCHIVE_SEVEN_ZIP_READER_H_
#define VYN_UTIL_ARCHIVE_SEVEN_ZIP_READER_H_

#include <7z.h>
#include <7zFile.h>
#include <Lzma2Dec.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace util {

class SevenZipReader {
 public:
  // Receives consecutive pieces of an entry; false stops the decoding.
  // Called on the thread that called Stream() or on the reader's helper
  // thread, never on both at once; each call sees what the previous ones did.
  using Sink = std::function<bool(const Byte* data, size_t size)>;

  SevenZipReader();
  ~SevenZipReader();
  SevenZipReader(const SevenZipReader&) = delete;
  SevenZipReader& operator=(const SevenZipReader&) = delete;

#ifdef _WIN32
  // False when the file cannot be opened for reading.
  [[nodiscard]] bool OpenFile(const std::wstring& path);
#endif
  // Reads the archive from |size| bytes at |data|, which must outlive the
  // reader (the native fuzzer's input).
  void OpenMemory(const void* data, size_t size);
  // Reads the archive database; an SDK result code (SZ_OK on success).
  [[nodiscard]] SRes OpenDatabase();
  const CSzArEx& db() const { return *db_; }

  // Another reader over the same archive and database (which must outlive
  // it; this reader must have opened it), for another thread; null when the
  // archive cannot be opened again or memory is short. Each reader is used
  // by one thread at a time.
  std::unique_ptr<SevenZipReader> NewWorker() const;
  // The memory decoding block |folder| holds (window or whole block,
  // buffers), for the budget of parallel decoding.
  UInt64 MemoryFor(UInt32 folder) const;

  // Whether entry |index| (a file with data) can go through Stream(): its
  // block has one LZMA/LZMA2 coder and the entry is the block's next one.
  [[nodiscard]] bool CanStream(UInt32 index);
  // Decodes entry |index| into |sink|. SZ_OK, an SDK code, or
  // SZ_ERROR_WRITE when the sink refused a piece.
  [[nodiscard]] SRes Stream(UInt32 index, const Sink& sink);

  // Decodes entry |index| whole; |data| points into the cached block.
  [[nodiscard]] SRes Extract(UInt32 index, const Byte** data, size_t* size);

  // Test seam: decoded pieces of at most |piece| bytes, and the helper thread
  // for streamed entries from |handoff_from| bytes on (0: every entry).
  void SetPiecesForTest(size_t piece, UInt64 handoff_from) {
    piece_ = piece;
    handoff_from_ = handoff_from;
  }

 private:
  class PieceWriter;
  SRes AllocateInput(size_t size);
  // The next decoded (and filtered) bytes of the block, at most |left|:
  // |size| bytes at |data|, also when the result is an error. |writer|, when
  // given, holds pieces not yet handed out that must stay untouched.
  SRes NextPiece(UInt64 left, PieceWriter* writer, const Byte** data, SizeT* size);
  // The |left| bytes of the current entry, checked into |crc| and handed to
  // |sink| on this thread, or on the helper thread.
  SRes StreamHere(const Sink& sink, UInt64 left, UInt32* crc);
  SRes StreamWithHelper(const Sink& sink, UInt64 left, UInt32* crc);
  // Decodes the next piece (at most |left| bytes): |produced| bytes at
  // |start| of the window, also when the result is an error.
  SRes DecodePiece(UInt64 left, SizeT* start, SizeT* produced);
  // The helper thread; false when none can be started.
  bool HaveWriter();
  SRes StartBlock(UInt32 folder);
  SRes Decode(SizeT dic_limit, ELzmaStatus* status, SizeT* in_used);
  void EndBlock();

  // The archive's bytes in memory, as a seekable stream.
  struct MemoryStream {
    ISeekInStream vt;
    const Byte* data;
    size_t size;
    size_t pos;
  };

  CFileInStream file_;
  MemoryStream memory_ = {};
  ISeekInStreamPtr stream_ = nullptr;
  CLookToRead2 look_ = {};
  CSzArEx own_db_;
  const CSzArEx* db_ = &own_db_;  // a worker's points to its origin's
  bool opened_ = false;
#ifdef _WIN32
  std::wstring path_;  // for workers' own streams
#endif

  // Whole-block path.
  UInt32 block_index_ = 0xFFFFFFFF;
  Byte* block_ = nullptr;
  size_t block_size_ = 0;

  // Streaming path.
  static constexpr UInt32 kNone = 0xFFFFFFFF;
  UInt32 stream_folder_ = kNone;
  bool lzma2_ = false;
  CLzma2Dec lzma2_state_;  // its .decoder is the LZMA1 state as well
  Byte* window_ = nullptr;
  size_t window_size_ = 0;
  UInt64 unpacked_ = 0;     // bytes of the block produced so far
  UInt64 position_ = 0;     // bytes of the block handed to entries so far
  UInt64 block_unpack_ = 0; // the block's unpacked size
  // BCJ after the decoder: filtered bytes wait in a ring of their own, ready
  // ones at |filter_pos_|, then |filter_tail_| decoded ones the filter
  // still needs more bytes after to convert.
  bool x86_ = false;
  UInt32 x86_state_ = 0, x86_pc_ = 0;
  Byte* filter_ = nullptr;
  size_t filter_size_ = 0, filter_pos_ = 0, filter_ready_ = 0, filter_tail_ = 0;
  UInt64 block_size_left_ = 0;  // bytes of the block not yet handed to an entry
  UInt64 pack_left_ = 0;    // packed bytes of the block not yet read

  size_t piece_;            // decoded bytes handed out at a time
  UInt64 handoff_from_;     // entries from this size on use the helper thread
  std::unique_ptr<PieceWriter> writer_;  // created for the first such entry
};

}  // namespace util

#endif  // VYN_UTIL_ARCHIVE_SEVEN_ZIP_READER_H_
