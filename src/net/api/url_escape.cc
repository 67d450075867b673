/*
 * Percent-encodes each byte at or below 0x20 and DEL as %XX with uppercase hex, copying every
 * other byte unchanged; for example "\t" becomes "%09".
 */
#include "net/api/url_escape.h"

namespace net {

std::string EscapeBytesCurlRefuses(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(url.size());
  for (char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) {
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0xF];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace net
