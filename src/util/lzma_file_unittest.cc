/*
 * Checks UnpackLzmaFile against one packed block that ends with an end marker, and against altered
 * copies of it. The good block must decode to Expected's text whatever |out| held before. Each
 * damaged form must fail and leave |out| empty. The damaged forms cut the block, append a byte,
 * rewrite the header's size field through WithSize, or spoil the property byte.
 */
#include "util/lzma_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace util {
namespace {

// pack_lzma.py's form of forty lines "line N of the carried program\n"
// (liblzma at preset 9e: an end marker follows the last byte).
const uint8_t kPacked[] = {
    0x5d, 0x00, 0x00, 0x00, 0x04, 0xce, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x1a,
    0x4a, 0x1f, 0x08, 0xa0, 0x26, 0x03, 0x4d, 0x06, 0x9d, 0xf8, 0xb2, 0xa5, 0xac, 0xa7, 0x41, 0x9c,
    0x5a, 0xb7, 0x87, 0x4e, 0x14, 0x71, 0x50, 0x11, 0xdd, 0x75, 0x3f, 0x5e, 0x5a, 0xe1, 0x0f, 0xaf,
    0xd7, 0x91, 0xe6, 0xb2, 0xe6, 0x71, 0x8c, 0xa8, 0x8d, 0xa7, 0xda, 0x95, 0x53, 0x85, 0x14, 0x7a,
    0x23, 0x8d, 0x80, 0x7f, 0x7c, 0xda, 0x7e, 0xb9, 0x08, 0x35, 0x51, 0xf9, 0x3d, 0xc2, 0xab, 0x9c,
    0xbe, 0x0e, 0xbf, 0xce, 0x6e, 0xca, 0x76, 0x12, 0x2d, 0xb1, 0xa8, 0xf7, 0x23, 0x4c, 0xcf, 0xb1,
    0x1f, 0xaf, 0x38, 0xae, 0x89, 0x23, 0x12, 0xab, 0x6f, 0xff, 0x89, 0xcc, 0x28, 0x0f, 0x0c, 0x38,
    0xec, 0xd1, 0xea, 0x6e, 0xa3, 0xc3, 0xb2, 0x4f, 0xa6, 0xba, 0xfb, 0x3e, 0xa0, 0x29, 0x1f, 0x04,
    0x6f, 0x2e, 0x3c, 0xa5, 0x51, 0x7b, 0xff, 0xf7, 0x87, 0x9a, 0x80};

// Forty lines make 1230 bytes: ten lines with a one-digit number take 30 bytes each, and thirty
// with two digits take 31.
std::string Expected() {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + " of the carried program\n";
  return text;
}

// Copies the good block and overwrites only the eight size bytes after the five property bytes,
// low byte first. The stream itself is untouched, so only the size check can reject it.
std::vector<uint8_t> WithSize(uint64_t size) {
  std::vector<uint8_t> bytes(std::begin(kPacked), std::end(kPacked));
  for (int i = 0; i < 8; ++i) bytes[5 + i] = static_cast<uint8_t>(size >> (8 * i));
  return bytes;
}

TEST(LzmaFileTest, UnpacksToExactlyTheGivenSize) {
  // A non-empty start shows that success replaces the old contents rather than adding to them.
  std::string out = "stale";
  ASSERT_TRUE(UnpackLzmaFile(kPacked, sizeof(kPacked), &out));
  EXPECT_EQ(out, Expected());
}

// A damaged or foreign block never passes as a program, and leaves nothing.
TEST(LzmaFileTest, RefusesEveryDamagedForm) {
  const uint64_t size = Expected().size();
  std::vector<uint8_t> whole(std::begin(kPacked), std::end(kPacked));
  std::vector<uint8_t> trailing = whole;
  trailing.push_back(0);
  std::vector<uint8_t> bad_props = whole;
  bad_props[0] = 0xff;  // lc/lp/pb beyond 9 * 5 * 5
  // "size one short" and "size one more" decode the same stream against 1229 and 1231 bytes. "size
  // unknown" sets every size bit and is stopped by the same bound as "size beyond bound".
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"header only", std::vector<uint8_t>(whole.begin(), whole.begin() + 13)},
      {"last byte cut", std::vector<uint8_t>(whole.begin(), whole.end() - 1)},
      {"half cut", std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2)},
      {"size one short", WithSize(size - 1)},
      {"size one more", WithSize(size + 1)},
      {"size unknown", WithSize(~0ull)},
      {"size beyond bound", WithSize(kMaxLzmaFileUnpackedSize + 1)},
      {"byte after stream", trailing},
      {"bad properties", bad_props},
  };
  for (const auto& c : cases) {
    std::string out = "stale";
    EXPECT_FALSE(UnpackLzmaFile(c.bytes.data(), c.bytes.size(), &out)) << c.name;
    EXPECT_TRUE(out.empty()) << c.name;
  }
  std::string out;
  // A null pointer with a non-zero size must be refused before any byte is read.
  EXPECT_FALSE(UnpackLzmaFile(nullptr, 100, &out));
}

}  // namespace
}  // namespace util
