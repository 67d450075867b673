// A small synchronous HTTP(S) client over libcurl, for the few places where
// the installer reads the vendor API's reply in line (configuration query,
// image list), the conversion pixel and the offer tool download.
//
// Every operation makes its own easy handle and cleans it up before it
// returns: no connection, cookie or state survives between calls, and calls
// on different threads share nothing. Each call blocks its thread for at most
// its time-outs (3 s to connect and 3 s in all for Get/Post, 10 s in all for
// Download); the installer calls them on the file thread only. The client
// keeps these ends itself (a deadline checked by libcurl's progress
// callback, which libcurl calls at least once a second while it waits), and
// a deadline it had to enforce comes back as CURLE_OPERATION_TIMEDOUT.
//
// A reply body kept in memory (Get, Post) is capped at 1 MiB: a larger one
// ends the transfer with CURLE_WRITE_ERROR and a log line; |reply| keeps
// what arrived before the cap.
//
// TLS always verifies the peer and the host name. When ApiCaBundle() names a
// file it is the only trust anchor; otherwise libcurl's default store is used.
//
// The HTTP status is not examined: an error page is a body like any other and
// the caller's reply check rejects it.
//
// Addresses are sent as given except for the bytes libcurl would refuse (the
// blank, control characters), which are percent-encoded (url_escape.h).
#ifndef VYN_NET_API_API_WEB_CLIENT_H_
#define VYN_NET_API_API_WEB_CLIENT_H_

#include <windows.h>

#include <cstddef>
#include <string>

namespace net {

class ApiWebClient {
 public:
  ApiWebClient() = default;
  ApiWebClient(const ApiWebClient&) = delete;
  ApiWebClient& operator=(const ApiWebClient&) = delete;

  // GET |url|; the body is appended to |reply|. Returns the libcurl code
  // (0 = CURLE_OK; 2 = CURLE_FAILED_INIT with |reply| untouched).
  [[nodiscard]] int Get(const std::string& url, std::string& reply);

  // POST |body| (form content type) to |url|; otherwise as Get. |body| is
  // sent as it is, up to its first zero byte.
  [[nodiscard]] int Post(const std::string& url, const std::string& body, std::string& reply);

  // GET |url| into |file|, which is deleted and created anew
  // first. Returns true exactly when the transfer completed; on a transfer
  // failure libcurl's error text goes to stderr and the partial file stays.
  // When |file| cannot be created (for example another process holds it
  // open) nothing is requested.
  [[nodiscard]] bool Download(const std::string& url, const std::wstring& file);

 private:
  static size_t WriteToFile(char* data, size_t size, size_t count, void* client);

  HANDLE file_ = INVALID_HANDLE_VALUE;  // owned by Download while it runs
  bool writing_ = false;
};

}  // namespace net

#endif  // VYN_NET_API_API_WEB_CLIENT_H_
