// The byte-parsing halves of the archive readers, built natively under
// ASan/UBSan and run over the fixture archives: a read outside a buffer
// fails here even where Wine would let it pass.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/memory_zip.h"
#include "util/archive/seven_zip_extract.h"
#include "util/archive/seven_zip_parallel.h"
#include "util/archive/seven_zip_reader.h"
#include "util/archive/seven_zip_unpack.h"

namespace {

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(VYN_FIXTURES) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Utf8(const std::wstring& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    char32_t c = char32_t(name[i]);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < name.size())
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(name[++i]) - 0xDC00);
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | c >> 6);
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | c >> 12);
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | c >> 18);
      out += char(0x80 | (c >> 12 & 0x3F));
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Keeps the tree in memory and prints it as the fixtures' manifests do.
class TreeOutput : public util::SevenZipOutput {
 public:
  Open CreateFolder(const std::wstring& name) override {
    folders_.push_back(Utf8(name));
    return Open::kOpened;
  }
  Open OpenFile(const std::wstring& name, UInt64) override {
    current_ = Utf8(name);
    files_[current_].clear();
    return Open::kOpened;
  }
  bool Write(const Byte* data, size_t size) override {
    files_[current_].append(reinterpret_cast<const char*>(data), size);
    return true;
  }
  bool CloseFile() override { return true; }
  void SetAttributes(const std::wstring& name, UInt32 attributes) override {
    if (attributes & 1) read_only_.push_back(Utf8(name));
  }
  void PutFile(const std::string& name, const std::string& bytes) { files_[name] = bytes; }

  std::string Manifest() const {
    std::vector<std::pair<std::string, std::string>> lines;
    for (const std::string& f : folders_) lines.push_back({f, "D\t0\t0\t-\t" + f});
    for (const auto& [name, bytes] : files_) {
      char head[64];
      snprintf(head, sizeof(head), "F\t%08lx\t%zu\t%c\t",
               crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())),
               bytes.size(),
               std::count(read_only_.begin(), read_only_.end(), name) ? 'R' : '-');
      lines.push_back({name, head + name});
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& line : lines) out += line.second + "\n";
    return out;
  }

 private:
  std::vector<std::string> folders_, read_only_;
  std::map<std::string, std::string> files_;
  std::string current_;
};

// Pieces of |piece| bytes, every streamed entry through the helper thread
// (0: the reader's own sizes).
int Unpack(const std::string& archive, util::SevenZipOutput* output, size_t piece = 0,
           const char** message = nullptr, const util::SevenZipUnpackOptions& options = {}) {
  const std::string bytes = ReadFixture(archive);
  util::SevenZipReader reader;
  reader.OpenMemory(bytes.data(), bytes.size());
  if (piece) reader.SetPiecesForTest(piece, 0);
  const char* ignored = nullptr;
  return util::Unpack7z(reader, *output, message ? message : &ignored, options);
}

constexpr const char* kGoodArchives[] = {
    "lzma_nonsolid", "lzma2_solid", "lzma2_small_blocks", "lzma2_small_dict", "lzma_small_dict",
    "lzma_dict_256", "lzma_dict_0",  "lzma2_big",          "ppmd",             "bcj",
    "bcj_blocks",    "bcj2",        "copy"};

// A tree kept in memory by several lanes at once (the block threads), with
// what happened in order.
class SharedTree {
 public:
  class Lane : public util::SevenZipOutput {
   public:
    explicit Lane(SharedTree* tree) : tree_(tree) {}
    Open CreateFolder(const std::wstring& name) override {
      std::lock_guard<std::mutex> lock(tree_->mutex_);
      return tree_->tree_.CreateFolder(name);
    }
    Open OpenFile(const std::wstring& name, UInt64 size) override {
      current_ = Utf8(name);
      if (size > 0) tree_->MeetAnotherWriter();
      const Open open = tree_->Opening(current_);
      if (open != Open::kOpened) return open;
      std::lock_guard<std::mutex> lock(tree_->mutex_);
      tree_->bytes_[current_].clear();
      ++tree_->open_now_;
      tree_->most_open_ = std::max(tree_->most_open_, tree_->open_now_);
      tree_->events_.push_back("open " + current_);
      return open;
    }
    bool Write(const Byte* data, size_t size) override {
      tree_->Writing(current_);
      std::lock_guard<std::mutex> lock(tree_->mutex_);
      tree_->events_.push_back("write " + current_);
      tree_->bytes_[current_].append(reinterpret_cast<const char*>(data), size);
      return true;
    }
    bool CloseFile() override {
      std::lock_guard<std::mutex> lock(tree_->mutex_);
      --tree_->open_now_;
      tree_->Close(current_);
      return true;
    }
    void DiscardFile() override {
      std::lock_guard<std::mutex> lock(tree_->mutex_);
      --tree_->open_now_;
      tree_->bytes_.erase(current_);
      tree_->events_.push_back("discard " + current_);
    }
    void SetAttributes(const std::wstring& name, UInt32 attributes) override {
      std::lock_guard<std::mutex> lock(tree_->mutex_);
      tree_->tree_.SetAttributes(name, attributes);
    }
    void OpenFailed(const std::wstring& name) override {
      std::lock_guard<std::mutex> lock(tree_->mutex_);
      tree_->noted_.push_back(Utf8(name));
    }
    std::unique_ptr<util::SevenZipOutput> NewLane() override {
      return std::make_unique<Lane>(tree_);
    }

   private:
    SharedTree* tree_;
    std::string current_;
  };

  virtual ~SharedTree() = default;
  // The closed files' manifest (the files' bytes written so far).
  std::string Manifest() {
    std::lock_guard<std::mutex> lock(mutex_);
    return tree_.Manifest();
  }
  std::vector<std::string> events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  std::vector<std::string> noted_;
  int most_open_ = 0;

  // From now on the first two files with data wait for each other when
  // they are opened (each at most kMeeting): only two block threads at
  // work at once pass, where the one-thread loop would wait out the bound.
  void HoldTwoWriters() { hold_two_ = true; }
  // Whether both came, neither after its bound.
  bool WritersMet() {
    std::lock_guard<std::mutex> lock(meeting_mutex_);
    return writers_ >= 2 && !missed_;
  }

 protected:
  using Open = util::SevenZipOutput::Open;
  // Hooks of a test, called without the lock.
  virtual Open Opening(const std::string&) { return Open::kOpened; }
  virtual void Writing(const std::string&) {}

 private:
  static constexpr auto kMeeting = std::chrono::seconds(20);
  void MeetAnotherWriter() {
    if (!hold_two_) return;
    std::unique_lock<std::mutex> lock(meeting_mutex_);
    if (++writers_ > 2) return;
    meeting_.notify_all();
    if (!meeting_.wait_for(lock, kMeeting, [this] { return writers_ >= 2; })) missed_ = true;
  }

  void Close(const std::string& name) {
    tree_.PutFile(name, bytes_[name]);
    bytes_.erase(name);
    events_.push_back("close " + name);
  }

  std::mutex mutex_;
  TreeOutput tree_;
  std::map<std::string, std::string> bytes_;
  std::vector<std::string> events_;
  int open_now_ = 0;
  std::atomic<bool> hold_two_{false};
  std::mutex meeting_mutex_;
  std::condition_variable meeting_;
  int writers_ = 0;
  bool missed_ = false;
};

util::SevenZipUnpackOptions Threads(unsigned threads, const std::atomic<bool>* cancel = nullptr) {
  util::SevenZipUnpackOptions options;
  options.threads = threads;
  options.cancel = cancel;
  return options;
}

// The archives of several solid blocks among the fixtures.
bool HasSeveralBlocks(const std::string& name) {
  return name == "lzma_nonsolid" || name == "lzma2_small_blocks" || name == "bcj_blocks" ||
         name == "copy";
}

// On one thread and with the blocks side by side: for the archives of
// several blocks, two of them are written at once.
TEST(Unpack7zNativeTest, MatchesWhat7ZipExtracts) {
  for (unsigned threads : {1u, 3u}) {
    for (const char* name : kGoodArchives) {
      SCOPED_TRACE(std::string(name) + " on threads: " + std::to_string(threads));
      const bool side_by_side = threads > 1 && HasSeveralBlocks(name);
      SharedTree tree;
      if (side_by_side) tree.HoldTwoWriters();
      SharedTree::Lane output(&tree);
      EXPECT_EQ(Unpack(std::string(name) + ".7z", &output, 0, nullptr, Threads(threads)), 0);
      EXPECT_EQ(tree.Manifest(), ReadFixture(std::string(name) + ".manifest"));
      if (side_by_side) {
        EXPECT_TRUE(tree.WritersMet()) << "no two blocks were written at once";
      }
    }
  }
}

// Cancels once the first block's file has written a piece: every thread
// stops at its next piece, the files being written are discarded (only whole
// files stay; one opened just as the cancel came is discarded too), and the
// run ends with 10.
TEST(Unpack7zNativeTest, CancelMidWayStopsEveryBlock) {
  class Cancelling : public SharedTree {
   public:
    std::atomic<bool> cancel{false};
    void Writing(const std::string& name) override {
      if (name == "bin/player.exe") cancel = true;
    }
  } tree;
  tree.HoldTwoWriters();
  SharedTree::Lane output(&tree);
  // Small pieces: the big entries stream in many.
  EXPECT_EQ(Unpack("bcj_blocks.7z", &output, 1000, nullptr, Threads(3, &tree.cancel)),
            util::k7zCancelled);
  EXPECT_TRUE(tree.WritersMet()) << "no two blocks were written at once";
  const std::vector<std::string> events = tree.events();
  const auto cancelled = std::find(events.begin(), events.end(), "write bin/player.exe");
  ASSERT_NE(cancelled, events.end());
  for (auto e = cancelled + 1; e != events.end(); ++e) {
    if (e->rfind("open ", 0) == 0)
      EXPECT_NE(std::find(e, events.end(), "discard " + e->substr(5)), events.end()) << *e;
  }
  EXPECT_NE(std::find(events.begin(), events.end(), "discard bin/player.exe"), events.end());
  // What stays is whole: each line is one of the full extraction's.
  const std::string full = ReadFixture("bcj_blocks.manifest");
  const std::string left = tree.Manifest();
  for (size_t at = 0; at < left.size(); at = left.find('\n', at) + 1) {
    const std::string line = left.substr(at, left.find('\n', at) - at);
    if (line[0] == 'F') EXPECT_NE(full.find(line + "\n"), std::string::npos) << line;
  }
}

// Two entries fail in different blocks; the later one (in archive order)
// fails first, and the earlier one only once it did. The run reports and
// notes the earlier one, as one thread would have.
TEST(Unpack7zNativeTest, TheEarliestEntrysFailureIsReported) {
  class Failing : public SharedTree {
   public:
    std::mutex mutex;
    std::condition_variable changed;
    bool later_failed = false;
    bool waited_out = false;
    Open Opening(const std::string& name) override {
      std::unique_lock<std::mutex> lock(mutex);
      if (name == "模拟器/数据.txt") {  // the last block
        later_failed = true;
        changed.notify_all();
        return Open::kFailed;
      }
      if (name == "bin/readonly.dat") {  // the second block
        // Only another block thread can end this wait; its bound keeps a
        // broken run from hanging, and reaching it fails the test.
        if (!changed.wait_for(lock, std::chrono::seconds(20), [&] { return later_failed; }))
          waited_out = true;
        return Open::kFailed;
      }
      return Open::kOpened;
    }
  };
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    Failing tree;
    if (threads == 1) tree.later_failed = true;  // on one thread the later entry never comes
    SharedTree::Lane output(&tree);
    const char* message = nullptr;
    EXPECT_EQ(Unpack("bcj_blocks.7z", &output, 0, &message, Threads(threads)),
              util::k7zOutputError);
    EXPECT_STREQ(message, "can not open output file");
    EXPECT_EQ(tree.noted_, std::vector<std::string>{"bin/readonly.dat"});
    EXPECT_FALSE(tree.waited_out) << "the later entry never failed while the earlier one waited";
  }
}

// With no memory to spare the blocks run one after the other: the first
// file is held open until another thread is seen waiting for memory, and
// never two files are open at once. With memory to spare two blocks are
// written at once.
TEST(Unpack7zNativeTest, NoMemoryToSpareRunsOneBlockAtATime) {
  class Held : public SharedTree, public util::SevenZipParallelObserverForTesting {
   public:
    std::mutex mutex;
    std::condition_variable changed;
    bool hold_first = false, held = false, another_waited = false, waited_out = false;
    void WaitingForMemory(UInt32) override {
      std::lock_guard<std::mutex> lock(mutex);
      another_waited = true;
      changed.notify_all();
    }
    Open Opening(const std::string&) override {
      std::unique_lock<std::mutex> lock(mutex);
      if (!hold_first || held) return Open::kOpened;
      held = true;
      if (!changed.wait_for(lock, std::chrono::seconds(20), [this] { return another_waited; }))
        waited_out = true;
      return Open::kOpened;
    }
  };
  for (UInt64 budget : {UInt64(0), UINT64_MAX}) {
    SCOPED_TRACE(budget);
    Held tree;
    if (budget == 0) tree.hold_first = true;
    else tree.HoldTwoWriters();
    util::SetSevenZipParallelObserverForTesting(&tree);
    SharedTree::Lane output(&tree);
    util::SevenZipUnpackOptions options = Threads(3);
    options.memory_budget = budget;
    EXPECT_EQ(Unpack("bcj_blocks.7z", &output, 1000, nullptr, options), 0);
    util::SetSevenZipParallelObserverForTesting(nullptr);
    EXPECT_EQ(tree.Manifest(), ReadFixture("bcj_blocks.manifest"));
    if (budget == 0) {
      EXPECT_TRUE(tree.another_waited && !tree.waited_out)
          << "no other thread was held back while a block was in flight";
      EXPECT_EQ(tree.most_open_, 1);
    } else {
      EXPECT_TRUE(tree.WritersMet()) << "no two blocks were written at once";
    }
  }
}

// Every streamed entry checked and written on the helper thread while the
// decoder runs ahead, with pieces small enough that the pending ones come
// within a piece of the decoder in windows of 4 KB (lzma_dict_*) and 64 KB:
// a piece overwritten before it was written shows as a wrong CRC here.
TEST(Unpack7zNativeTest, HelperThreadWritesTheSameTrees) {
  for (size_t piece : {size_t(1000), size_t(4096), size_t(300000)}) {
    for (const char* name : kGoodArchives) {
      // 12 MB in small pieces would only repeat the small windows' case, slowly.
      if (piece < 300000 && std::string(name) == "lzma2_big") continue;
      SCOPED_TRACE(std::string(name) + " in pieces of " + std::to_string(piece));
      TreeOutput output;
      EXPECT_EQ(Unpack(std::string(name) + ".7z", &output, piece), 0);
      EXPECT_EQ(output.Manifest(), ReadFixture(std::string(name) + ".manifest"));
    }
  }
}

// Every byte handed out, in the order of the writes.
class StreamOutput : public TreeOutput {
 public:
  bool Write(const Byte* data, size_t size) override {
    stream_.append(reinterpret_cast<const char*>(data), size);
    return TreeOutput::Write(data, size);
  }
  std::string stream_;
};

// What lzma2_big.7z hands out whole, in pieces of |piece|.
const std::string& WholeStream(size_t piece) {
  static std::map<size_t, std::string> streams;
  if (!streams.count(piece)) {
    StreamOutput whole;
    EXPECT_EQ(Unpack("lzma2_big.7z", &whole, piece), 0);
    streams[piece] = whole.stream_;
  }
  return streams[piece];
}

// Refuses the write that would pass |limit| bytes in all (keeping its size);
// counts what comes after.
class RefusingOutput : public StreamOutput {
 public:
  explicit RefusingOutput(size_t limit) : limit_(limit) {}
  bool Write(const Byte* data, size_t size) override {
    if (refused_) ++after_refusal_;
    if (refused_) return false;
    if (stream_.size() + size > limit_) {
      refused_size_ = size;
      return !(refused_ = true);
    }
    return StreamOutput::Write(data, size);
  }
  size_t refused_size_ = 0, after_refusal_ = 0;
  bool refused_ = false;

 private:
  size_t limit_;
};

// A refused write ends the run with 11 at once, whichever thread wrote, and
// nothing decoded after it is handed out. What came before it is the
// archive's data from its start, in order, up to the write that would have
// passed the limit: nothing skipped, reordered or refused early.
TEST(Unpack7zNativeTest, RefusedWriteEndsTheRun) {
  constexpr size_t kLimit = 4 << 20;
  for (size_t piece : {size_t(0), size_t(4096)}) {
    SCOPED_TRACE(piece);
    RefusingOutput output(kLimit);
    const char* message = nullptr;
    EXPECT_EQ(Unpack("lzma2_big.7z", &output, piece, &message), util::k7zOutputError);
    EXPECT_STREQ(message, "can not write output file");
    EXPECT_TRUE(output.refused_);
    EXPECT_EQ(output.after_refusal_, 0u);
    EXPECT_TRUE(output.stream_ == WholeStream(piece).substr(0, output.stream_.size()))
        << "the bytes before the refusal are not the archive's first ones";
    EXPECT_GT(output.stream_.size() + output.refused_size_, kLimit);
  }
}

// Throws, instead of refusing, the write that would pass |limit| bytes in
// all (something that is no std::exception, as a library might throw), and
// counts the writes that come after.
class ThrowingOutput : public StreamOutput {
 public:
  explicit ThrowingOutput(size_t limit) : limit_(limit) {}
  bool Write(const Byte* data, size_t size) override {
    if (thrown_) ++after_throw_;
    if (thrown_ || stream_.size() + size > limit_) {
      if (!thrown_) thrown_size_ = size;
      thrown_ = true;
      throw 7;
    }
    return StreamOutput::Write(data, size);
  }
  size_t thrown_size_ = 0, after_throw_ = 0;
  bool thrown_ = false;

 private:
  size_t limit_;
};

// A write that throws on the helper thread (every streamed entry goes there
// in pieces of 4 KB) counts as a refused piece: the run ends with 11, the
// process goes on, and nothing decoded after it is handed out; what came
// before is the archive's data from its start up to the limit.
TEST(Unpack7zNativeTest, ThrowingWriteOnTheHelperThreadIsARefusal) {
  constexpr size_t kLimit = 4 << 20;
  ThrowingOutput output(kLimit);
  const char* message = nullptr;
  EXPECT_EQ(Unpack("lzma2_big.7z", &output, 4096, &message), util::k7zOutputError);
  EXPECT_STREQ(message, "can not write output file");
  EXPECT_TRUE(output.thrown_);
  EXPECT_EQ(output.after_throw_, 0u);
  EXPECT_TRUE(output.stream_ == WholeStream(4096).substr(0, output.stream_.size()))
      << "the bytes before the throw are not the archive's first ones";
  EXPECT_GT(output.stream_.size() + output.thrown_size_, kLimit);
}

TEST(Unpack7zNativeTest, BadArchivesEndWithTheirCode) {
  const std::pair<const char*, int> cases[] = {
      {"bad_crc.7z", util::k7zCrcError},      {"bad_crc_lzma2.7z", util::k7zCrcError},
      {"corrupt_data.7z", 1},                 {"truncated.7z", 6},
      {"truncated_start.7z", 17},             {"not_archive.7z", 17},
      {"bzip2.7z", util::k7zUnsupported},     {"aes.7z", util::k7zUnsupported},
      {"aes_header.7z", util::k7zUnsupported}, {"absurd_size.7z", 16},
      {"dotdot.7z", util::k7zUnsafeEntryName}, {"absolute_root.7z", util::k7zUnsafeEntryName},
      {"absolute_drive.7z", util::k7zUnsafeEntryName},
  };
  // Also with every streamed entry on the helper thread.
  for (size_t piece : {size_t(0), size_t(256)}) {
    for (const auto& [name, code] : cases) {
      TreeOutput output;
      EXPECT_EQ(Unpack(name, &output, piece), code) << name << " in pieces of " << piece;
    }
  }
}

TEST(ZipNativeTest, GoodAndBadZips) {
  const std::string good = ReadFixture("good.zip");
  native::ZipResult result =
      native::ReadZipInMemory(reinterpret_cast<const uint8_t*>(good.data()), good.size());
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.files["nested/deep/file.txt"], "nested\n");
  EXPECT_EQ(result.files["big.txt"].size(), 100000u);
  for (const char* name : {"dotdot.zip", "dotdot_inner.zip", "absolute.zip", "drive.zip",
                           "backslash.zip", "bzip2.zip", "encrypted.zip", "bad_crc.zip",
                           "lying_size.zip", "truncated.zip", "long_name.zip"}) {
    const std::string bytes = ReadFixture(name);
    EXPECT_FALSE(
        native::ReadZipInMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()).ok)
        << name;
  }
}

}  // namespace
