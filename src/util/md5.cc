/*
 * Computes MD5 digests in steps and turns them into lower-case hexadecimal text. Md5Digest keeps
 * four chaining words, a 64-bit bit count and a 64-byte buffer for bytes that do not yet fill a
 * block. Update fills the buffer and runs Transform on each full block. Digest pads, appends the
 * count, writes the state out little-endian and then freezes the object, so later Updates do
 * nothing. Md5HexString cuts a C string to a fixed length and writes a bounded, terminated copy of
 * the hex text.
 */
#include "util/md5.h"

#include <cstring>

namespace util {
namespace {

// Every shift taken from kShift lies between 4 and 23, so neither shift here reaches 32.
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// floor(abs(sin(i + 1)) * 2^32), as tabulated in RFC 1321.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
    0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
    0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
    0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
    0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
    0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
    0xeb86d391};

constexpr size_t kInputCut = 259;  // the signature buffer holds 260 bytes with its terminator

}  // namespace

Md5Digest::Md5Digest()
    : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}, count_{0, 0}, buffer_{} {}

Md5Digest::Md5Digest(const void* data, size_t length) : Md5Digest() { Update(data, length); }

void Md5Digest::Update(const void* data, size_t length) {
  if (finished_ || length == 0) return;
  const uint8_t* in = static_cast<const uint8_t*>(data);
  // Bytes already buffered: the byte count modulo 64, read from the low count word before it is
  // raised.
  size_t index = (count_[0] >> 3) & 0x3f;
  // 64-bit bit count kept in two words; the carry is the RFC's.
  uint64_t bits = (uint64_t(count_[1]) << 32 | count_[0]) + (uint64_t(length) << 3);
  count_[0] = uint32_t(bits);
  count_[1] = uint32_t(bits >> 32);
  size_t room = 64 - index;
  size_t i = 0;
  // Example: with 10 bytes buffered and 100 added, 54 complete the buffer for one block. No
  // further whole block fits, so the last 46 start a new buffer at zero.
  if (length >= room) {
    std::memcpy(buffer_ + index, in, room);
    Transform(buffer_);
    for (i = room; i + 63 < length; i += 64) Transform(in + i);
    index = 0;
  }
  std::memcpy(buffer_ + index, in + i, length - i);
}

const std::array<uint8_t, 16>& Md5Digest::Digest() {
  if (finished_) return digest_;
  // The bit count is captured before padding, because the padding Updates below raise count_.
  uint8_t bits[8];
  for (int i = 0; i < 4; ++i) {
    bits[i] = uint8_t(count_[0] >> (8 * i));
    bits[i + 4] = uint8_t(count_[1] >> (8 * i));
  }
  size_t index = (count_[0] >> 3) & 0x3f;
  // Pads so that the length ends 8 bytes short of a block boundary. With 60 bytes buffered, 60
  // bytes of padding make 120, and the count brings the total to 128.
  size_t pad_length = index < 56 ? 56 - index : 120 - index;
  static const uint8_t kPadding[64] = {0x80};
  Update(kPadding, pad_length);
  Update(bits, 8);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) digest_[i * 4 + j] = uint8_t(state_[i] >> (8 * j));
  // Set only after the padding, because Update returns at once once finished_ is set.
  finished_ = true;
  std::memset(buffer_, 0, sizeof(buffer_));
  return digest_;
}

std::string Md5Digest::HexDigest() {
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(32);
  for (uint8_t b : Digest()) {
    text.push_back(kHex[b >> 4]);
    text.push_back(kHex[b & 0x0f]);
  }
  return text;
}

void Md5Digest::Transform(const uint8_t block[64]) {
  uint32_t m[16];
  for (int i = 0; i < 16; ++i)
    m[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 |
           uint32_t(block[i * 4 + 2]) << 16 | uint32_t(block[i * 4 + 3]) << 24;
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    uint32_t next = b + RotateLeft(a + f + kSine[i] + m[g], kShift[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

void Md5HexString(const char* input, char* output, size_t output_size) {
  if (!output || output_size == 0) return;
  char work[kInputCut + 1] = {};
  if (input) {
    // The zeroed work buffer keeps the text terminated, so at most 259 bytes are hashed.
    size_t n = strnlen(input, kInputCut);
    std::memcpy(work, input, n);
  }
  std::string hex = Md5Digest(work, std::strlen(work)).HexDigest();
  // Keeps one byte for the terminator: an output of 33 bytes holds all 32 characters, and a
  // smaller one holds a prefix.
  size_t n = hex.size() < output_size - 1 ? hex.size() : output_size - 1;
  std::memcpy(output, hex.data(), n);
  output[n] = '\0';
}

std::string Md5HexString(const std::string& input) {
  char out[33];
  Md5HexString(input.c_str(), out, sizeof(out));
  return out;
}

}  // namespace util
