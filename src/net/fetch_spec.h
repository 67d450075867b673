// FetchSpec: what one URLFetcher request is. See url_fetcher.h.
#ifndef VYN_NET_FETCH_SPEC_H_
#define VYN_NET_FETCH_SPEC_H_

#include <cstdint>
#include <string>

namespace net {

enum FetchMode : int32_t {
  FETCH_TEXT = 0,         // GET, body into the response text on "200"
  FETCH_FILE = 1,         // GET, body into a new file pre-sized to Content-Length
  FETCH_RESUME = 2,       // ranged GET from the range start, appended up to the range end
  FETCH_PROBE = 3,        // GET that only needs the address to open
  FETCH_RANGE_PROBE = 4,  // ranged GET from 0 that reports Content-Length on "206"
  FETCH_POST = 5,         // HTTP/1.0 POST of a body to a server path
};

struct FetchSpec {
  // FETCH_TEXT.
  explicit FetchSpec(std::string url);
  // FETCH_FILE.
  FetchSpec(std::string url, std::wstring file_path);
  // FETCH_RESUME: bytes [start, end) of the resource into the existing file.
  FetchSpec(std::string url, std::wstring file_path, uint32_t start, uint32_t end);
  // Any mode; range 0..0.
  FetchSpec(std::string url, int32_t mode);
  // FETCH_POST of |body| to http://|server|:|port||path|.
  static FetchSpec Post(std::wstring server, std::wstring path, std::string body,
                        uint16_t port = 80);

  std::string url;
  std::wstring file_path;
  int32_t mode = FETCH_TEXT;
  uint32_t range_start = 0;
  uint32_t range_end = 0;

  // FETCH_POST only. The port stays 80 in the product; tests aim it at a
  // server on another port.
  std::wstring post_server;
  std::wstring post_path;
  std::string post_body;
  uint16_t post_port = 80;
};

}  // namespace net

#endif  // VYN_NET_FETCH_SPEC_H_
