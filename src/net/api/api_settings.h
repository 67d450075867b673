// Where the API client sends its requests and what it trusts: the vendor API
// host, the conversion pixel's host and the optional CA bundle file. Their
// defaults are build-time settings (the credentials file); tools and tests
// point them elsewhere at start.
//
// Threading: the setters belong to start-up (or a test's set-up), before any
// thread sends a request; the getters are then read from any thread.
#ifndef VYN_NET_API_API_SETTINGS_H_
#define VYN_NET_API_API_SETTINGS_H_

#include <string>

namespace net {

// "https://host[:port]" without a trailing slash.
const std::string& ApiBaseUrl();
void SetApiBaseUrl(std::string base_url);

// "http://host[:port]" of the advertising partner's conversion pixel.
const std::string& PixelBaseUrl();
void SetPixelBaseUrl(std::string base_url);

// The CA bundle file passed to libcurl as CURLOPT_CAINFO (UTF-8 path); empty
// means libcurl's default trust store (the system store with Schannel).
const std::string& ApiCaBundle();
void SetApiCaBundle(std::string path);

}  // namespace net

#endif  // VYN_NET_API_API_SETTINGS_H_
