// MD5 message digest (RFC 1321) with lower-case hexadecimal output.
//
// Used for the vendor API's request signature and for disk-image checksums.
// Pure code: no Windows headers, safe to build natively for sanitizers.
#ifndef VYN_UTIL_MD5_H_
#define VYN_UTIL_MD5_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace util {

class Md5Digest {
 public:
  Md5Digest();
  // Initialises and hashes |length| bytes of |data|.
  Md5Digest(const void* data, size_t length);

  // Adds more bytes. Ignored once the digest has been produced.
  void Update(const void* data, size_t length);

  // Finishes the digest on the first call; later calls return the same bytes.
  const std::array<uint8_t, 16>& Digest();

  // The digest as 32 lower-case hexadecimal characters.
  std::string HexDigest();

 private:
  void Transform(const uint8_t block[64]);

  uint32_t state_[4];
  uint32_t count_[2];  // bits hashed, low word first
  uint8_t buffer_[64];
  std::array<uint8_t, 16> digest_{};
  bool finished_ = false;
};

// Hashes |input| up to its first zero, cut to its first 259 bytes, and copies
// the 32-character hexadecimal text into |output| (a bounded copy of
// |output_size| bytes, always terminated when |output_size| > 0).
void Md5HexString(const char* input, char* output, size_t output_size);

// Convenience form of the above for callers that hold a std::string.
std::string Md5HexString(const std::string& input);

}  // namespace util

#endif  // VYN_UTIL_MD5_H_
