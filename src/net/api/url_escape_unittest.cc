#include "net/api/url_escape.h"

#include <gtest/gtest.h>

namespace net {
namespace {

TEST(UrlEscapeTest, OnlyWhatLibcurlRefusesIsEncoded) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"https://h/p?psh=tag with blank&lan=vyn cn", "https://h/p?psh=tag%20with%20blank&lan=vyn%20cn"},
      {"a\tb\r\nc\x01\x1f\x7f", "a%09b%0D%0Ac%01%1F%7F"},
      // Left alone: what libcurl takes, including what looks escaped already.
      {"https://h/p?a=1&b=%20&c=[]&d=x+y&e=\"q\"", "https://h/p?a=1&b=%20&c=[]&d=x+y&e=\"q\""},
      {"https://h/p?n=\xe4\xb8\xad\xb7", "https://h/p?n=\xe4\xb8\xad\xb7"},  // bytes above 0x7F
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeBytesCurlRefuses(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace net
