#include "util/archive/seven_zip_unpack.h"

#include <new>
#include <unordered_map>
#include <vector>

#include "util/archive/entry_name.h"
#include "util/archive/seven_zip_entry.h"
#include "util/archive/seven_zip_extract.h"
#include "util/archive/seven_zip_parallel.h"
#include "util/archive/seven_zip_reader.h"

namespace util {
namespace {

bool Cancelled(const SevenZipUnpackOptions& options) {
  return options.cancel && options.cancel->load(std::memory_order_relaxed);
}

// Every entry in archive order on this thread.
SevenZipRunResult UnpackInOrder(SevenZipReader& reader, SevenZipOutput& output,
                                const SevenZipUnpackOptions& options) {
  const CSzArEx& db = reader.db();
  SevenZipRunResult result;
  std::vector<UInt16> name_buffer;
  std::wstring name;
  StopCheck stop;
  if (options.cancel) stop = [&options] { return Cancelled(options); };
  for (UInt32 i = 0; i < db.NumFiles; ++i) {
    int r = 0;
    if (Cancelled(options)) {
      r = kEntryStopped;
    } else if (!SevenZipEntryName(db, i, &name_buffer, &name)) {
      r = k7zNoMemory;
    } else if (SzArEx_IsDir(&db, i)) {
      r = CreateSevenZipFolder(db, i, name, output, &result.message);
    } else {
      r = WriteSevenZipFile(reader, i, name, output, stop, &result.message);
      if (r == kEntrySkipped) continue;
    }
    if (r == kEntryStopped) {
      result.code = k7zCancelled;
      break;
    }
    if (r != 0) {
      result.code = r;
      result.failed = i;
      break;
    }
  }
  return result;
}

}  // namespace

int Unpack7z(SevenZipReader& reader, SevenZipOutput& output, const char** message,
             const SevenZipUnpackOptions& options) {
  *message = nullptr;
  int code = reader.OpenDatabase();
  const CSzArEx& db = reader.db();
  std::vector<UInt16> name_buffer;
  std::wstring name;

  // Every name is checked before anything is written, so a hostile archive
  // leaves the target untouched. Entries that name one path (the same name
  // in another case, "a" and "a/"...) are noted: on several threads, the
  // later one waits for the earlier, which gives the one-thread result.
  std::vector<UInt32> same_path_before;
  try {
    std::unordered_map<std::wstring, UInt32> seen;
    for (UInt32 i = 0; code == SZ_OK && i < db.NumFiles; ++i) {
      if (!SevenZipEntryName(db, i, &name_buffer, &name)) {
        code = k7zNoMemory;
      } else if (const EntryNameFault fault = EntryNameFaultOf(name);
                 fault != EntryNameFault::kNone) {
        code = k7zUnsafeEntryName;
        *message = fault == EntryNameFault::kLeavesTarget ? kEntryNameLeavesTarget
                                                          : kEntryNameReinterpreted;
      } else if (options.threads >= 2 && db.db.NumFolders >= 2) {
        auto [at, added] = seen.try_emplace(EntryPathKey(name), i);
        if (!added) {
          if (same_path_before.empty()) same_path_before.assign(db.NumFiles, kNoSevenZipEntry);
          same_path_before[i] = at->second;
          at->second = i;
        }
      }
    }
  } catch (const std::bad_alloc&) {
    code = k7zNoMemory;
  }
  if (code != SZ_OK) return code;

  SevenZipRunResult result;
  // One block keeps to this thread: nothing to overlap.
  if (options.threads < 2 || db.db.NumFolders < 2 ||
      !UnpackBlocksInParallel(reader, output, options, same_path_before, &result))
    result = UnpackInOrder(reader, output, options);
  *message = result.message;
  // The note of a file that could not be opened (or that leads out of the
  // target) names the reported entry only, whichever thread met its failure
  // first.
  if (result.failed != kNoSevenZipEntry &&
      (result.message == kCannotOpenOutputFile || result.message == kOutputPathRedirected) &&
      SevenZipEntryName(db, result.failed, &name_buffer, &name)) {
    if (result.message == kOutputPathRedirected)
      output.Redirected(name);
    else
      output.OpenFailed(name);
  }
  return result.code;
}

}  // namespace util
