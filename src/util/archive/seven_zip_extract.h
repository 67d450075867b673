// The built-in 7z reader: unpacks the product payload into the install
// folder without starting another program. The archive database, LZMA,
// LZMA2, PPMd, the BCJ/BCJ2/branch/delta filters, solid blocks and CRC checks
// are the LZMA SDK's 7z decoder; the extraction loop on top is Unpack7z
// (seven_zip_unpack.h), given the real folders here.
//
// Each solid block is decoded once, its entries in turn. Blocks with a lone
// LZMA/LZMA2 coder, alone or behind BCJ (a payload without filters, or
// 7-Zip's default for executables), stream through a window of the
// dictionary's size, the bytes of their big entries checked and written by a
// helper thread of the reader while the next ones are decoded; other blocks
// (PPMd, BCJ2, delta...) are decoded whole into memory and kept for their
// next entries (see SevenZipReader). Several blocks are decoded on several
// threads (seven_zip_parallel.h).
//
// Messages go to standard output (not the log). The callers run it on the
// file thread only: Decode7zArchive changes the process's current directory
// for its duration.
#ifndef VYN_UTIL_ARCHIVE_SEVEN_ZIP_EXTRACT_H_
#define VYN_UTIL_ARCHIVE_SEVEN_ZIP_EXTRACT_H_

#include <atomic>
#include <string>

namespace util {

struct SevenZipOutputTimes;

// Result codes of Extract7z. Codes not listed are the decoder's own
// (1 corrupt data, 6 unexpected end of input, 16 bad archive headers,
// 17 not a 7z archive, ...), printed as "ERROR #n".
enum SevenZipResult : int {
  k7zOk = 0,
  k7zCannotOpenInput = 1,   // "can not open input file"
  k7zNoMemory = 2,          // "can not allocate memory"
  k7zCrcError = 3,          // "CRC error"
  k7zUnsupported = 4,       // "decoder doesn't support this archive" (BZip2, AES...)
  k7zCancelled = 10,        // "cancelled": stopped from outside (the SDK's "progress" break)
  k7zOutputError = 11,      // an output file cannot be created, written or closed
  k7zTargetMissing = 21,    // "Install path not existed"
  k7zArchiveMissing = 22,   // "Source path not existed"
  k7zUnsafeEntryName = 23,  // an entry name is absolute or has a ".." component
};

struct Extract7zOptions {
  // Threads that decode the solid blocks of an archive of several, each
  // block on one; 0: as many as the machine has processors.
  unsigned threads = 0;
  // Set from any thread to stop the run soon (k7zCancelled); the entries
  // being written then are removed.
  const std::atomic<bool>* cancel = nullptr;
  // When set, the time inside each kind of file-system call is summed here
  // (the benchmark's breakdown).
  SevenZipOutputTimes* times = nullptr;
};

// Unpacks |archive| into the existing folder |target|, entry by entry in
// archive order. Folders are created only for the archive's own directory
// entries; stored attributes are applied. An output file that cannot be
// opened ends the run with 11 and an error note (AppendErrorNote) — unless
// its entry name contains "vyn_adb.exe" or "Adb": the product's ADB tools may
// be running, and are skipped in silence. An archive with an entry name that
// is absolute or climbs out with ".." is refused before anything is written.
// Nothing is cleaned up after a failure. Returns a SevenZipResult code.
//
// The solid blocks of an archive of several are decoded side by side (see
// seven_zip_parallel.h), within half the memory free at the start; the
// outcome is the same as on one thread: the same tree, and the failure of
// the earliest entry in archive order reported (its note only).
[[nodiscard]] int Extract7z(const std::wstring& archive, const std::wstring& target);
[[nodiscard]] int Extract7z(const std::wstring& archive, const std::wstring& target,
                            const Extract7zOptions& options);

// Extract7z with |target| as the current directory meanwhile (restored
// afterwards); relative |archive| and |target| are resolved against the
// current directory at the call, first. |code| receives the result; returns
// code == 0.
[[nodiscard]] bool Decode7zArchive(const std::wstring& archive, const std::wstring& target,
                                   int* code, const Extract7zOptions& options = {});

// The same with the archive's |size| bytes at |data| instead of a file:
// nothing is read from disk, so nobody can change the archive between a
// check and the decoding (the installer decodes its payload straight from
// its own mapped resource). |data| must stay valid for the call; a null
// |data| is a missing archive (22, "Source path not existed").
[[nodiscard]] int Extract7z(const void* data, size_t size, const std::wstring& target,
                            const Extract7zOptions& options = {});
[[nodiscard]] bool Decode7zArchive(const void* data, size_t size, const std::wstring& target,
                                   int* code, const Extract7zOptions& options = {});

}  // namespace util

#endif  // VYN_UTIL_ARCHIVE_SEVEN_ZIP_EXTRACT_H_
