// The byte-parsing halves of the archive readers, built natively under
// ASan/UBSan and run over the fixture archives: a read outside a buffer
// fails here even where Wine would let it pass.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzz/memory_zip.h"
#include "util/archive/seven_zip_extract.h"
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
  void CreateFolder(const std::wstring& name) override { folders_.push_back(Utf8(name)); }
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
           const char** message = nullptr) {
  const std::string bytes = ReadFixture(archive);
  util::SevenZipReader reader;
  reader.OpenMemory(bytes.data(), bytes.size());
  if (piece) reader.SetPiecesForTest(piece, 0);
  const char* ignored = nullptr;
  return util::Unpack7z(reader, *output, message ? message : &ignored);
}

constexpr const char* kGoodArchives[] = {
    "lzma_nonsolid", "lzma2_solid", "lzma2_small_blocks", "lzma2_small_dict", "lzma_small_dict",
    "lzma_dict_256", "lzma_dict_0",  "lzma2_big",          "ppmd",             "bcj",
    "bcj2",          "copy"};

TEST(Unpack7zNativeTest, MatchesWhat7ZipExtracts) {
  for (const char* name : kGoodArchives) {
    SCOPED_TRACE(name);
    TreeOutput output;
    EXPECT_EQ(Unpack(std::string(name) + ".7z", &output), 0);
    EXPECT_EQ(output.Manifest(), ReadFixture(std::string(name) + ".manifest"));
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

// Refuses the write that would pass |limit| bytes in all; counts what comes
// after.
class RefusingOutput : public TreeOutput {
 public:
  explicit RefusingOutput(size_t limit) : limit_(limit) {}
  bool Write(const Byte* data, size_t size) override {
    if (refused_) ++after_refusal_;
    if (refused_ || written_ + size > limit_) return !(refused_ = true);
    written_ += size;
    return TreeOutput::Write(data, size);
  }
  size_t written_ = 0, after_refusal_ = 0;
  bool refused_ = false;

 private:
  size_t limit_;
};

// A refused write ends the run with 11 at once, whichever thread wrote, and
// nothing decoded after it is handed out.
TEST(Unpack7zNativeTest, RefusedWriteEndsTheRun) {
  for (size_t piece : {size_t(0), size_t(4096)}) {
    SCOPED_TRACE(piece);
    RefusingOutput output(4 << 20);
    const char* message = nullptr;
    EXPECT_EQ(Unpack("lzma2_big.7z", &output, piece, &message), util::k7zOutputError);
    EXPECT_STREQ(message, "can not write output file");
    EXPECT_TRUE(output.refused_);
    EXPECT_EQ(output.after_refusal_, 0u);
    EXPECT_LE(output.written_, size_t(4 << 20));
  }
}

// Throws, instead of refusing, the write that would pass |limit| bytes in
// all (something that is no std::exception, as a library might throw), and
// counts the writes that come after.
class ThrowingOutput : public TreeOutput {
 public:
  explicit ThrowingOutput(size_t limit) : limit_(limit) {}
  bool Write(const Byte* data, size_t size) override {
    if (thrown_) ++after_throw_;
    if (thrown_ || written_ + size > limit_) {
      thrown_ = true;
      throw 7;
    }
    written_ += size;
    return TreeOutput::Write(data, size);
  }
  size_t written_ = 0, after_throw_ = 0;
  bool thrown_ = false;

 private:
  size_t limit_;
};

// A write that throws on the helper thread (every streamed entry goes there
// in pieces of 4 KB) counts as a refused piece: the run ends with 11, the
// process goes on, and nothing decoded after it is handed out.
TEST(Unpack7zNativeTest, ThrowingWriteOnTheHelperThreadIsARefusal) {
  ThrowingOutput output(4 << 20);
  const char* message = nullptr;
  EXPECT_EQ(Unpack("lzma2_big.7z", &output, 4096, &message), util::k7zOutputError);
  EXPECT_STREQ(message, "can not write output file");
  EXPECT_TRUE(output.thrown_);
  EXPECT_EQ(output.after_throw_, 0u);
  EXPECT_LE(output.written_, size_t(4 << 20));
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
