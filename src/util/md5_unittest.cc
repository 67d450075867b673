/*
 * Checks the MD5 helpers against the RFC 1321 test suite and on the edges of their interface: the
 * one-shot object and Md5HexString must agree, updates in any chunk size must match a one-shot
 * digest, a finished digest ignores later updates, the string form hashes only the first 259
 * bytes, and the buffer form truncates to its size and reads a null input as empty.
 */
#include "util/md5.h"

#include <gtest/gtest.h>

#include <string>

namespace util {
namespace {

struct Vector {
  const char* input;
  const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
constexpr Vector kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5Test, Rfc1321Vectors) {
  for (const Vector& v : kRfc1321) {
    EXPECT_EQ(Md5Digest(v.input, std::string(v.input).size()).HexDigest(), v.digest) << v.input;
    EXPECT_EQ(Md5HexString(v.input), v.digest) << v.input;
  }
}

TEST(Md5Test, IncrementalUpdatesAcrossBlockBoundariesMatchOneShot) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += char('a' + i % 26);
  const std::string expected = Md5Digest(text.data(), text.size()).HexDigest();
  // Steps 63, 64 and 65 straddle the 64-byte MD5 block; with step 7 the 1000 bytes go in as 142
  // chunks of 7 and a last one of 6.
  for (size_t step : {1u, 7u, 63u, 64u, 65u, 200u}) {
    Md5Digest md5;
    for (size_t at = 0; at < text.size(); at += step)
      md5.Update(text.data() + at, std::min(step, text.size() - at));
    EXPECT_EQ(md5.HexDigest(), expected) << "step " << step;
  }
}

TEST(Md5Test, DigestIsProducedOnceAndRepeats) {
  Md5Digest md5("abc", 3);
  const auto first = md5.Digest();
  md5.Update("more", 4);  // ignored once finished
  EXPECT_EQ(md5.Digest(), first);
  EXPECT_EQ(md5.HexDigest(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5Test, HexStringCutsInputAt259Bytes) {
  std::string long_text(300, 'x');
  long_text[280] = 'y';  // beyond the cut: must not matter
  EXPECT_EQ(Md5HexString(long_text), Md5HexString(long_text.substr(0, 259)));
  // The 259th byte still counts: dropping it changes the digest.
  EXPECT_NE(Md5HexString(long_text.substr(0, 259)), Md5HexString(long_text.substr(0, 258)));
}

TEST(Md5Test, HexStringHonoursOutputSize) {
  char small[9];
  // A 9-byte buffer gets 8 hex digits and the terminator.
  Md5HexString("abc", small, sizeof(small));
  EXPECT_STREQ(small, "90015098");
  char big[260];
  Md5HexString("abc", big, sizeof(big));
  EXPECT_STREQ(big, "900150983cd24fb0d6963f7d28e17f72");
  // A null input hashes as the empty string, so the result is the first RFC vector's digest.
  Md5HexString(nullptr, big, sizeof(big));
  EXPECT_STREQ(big, "d41d8cd98f00b204e9800998ecf8427e");
}

}  // namespace
}  // namespace util
