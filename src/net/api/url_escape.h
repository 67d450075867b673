// The one escaping the API client applies to an address before libcurl sees
// it. Request values go in as they are (the server expects the raw text), but
// libcurl refuses a URL holding a blank, a control character or DEL in any
// part ("URL using bad/illegal format") before anything is sent, so a pixel
// tag or a language with a blank would make the request fail. Exactly those
// bytes become %XX ("a b" -> "a%20b"); everything else, "%", "&", "=" and
// bytes above 0x7F included, stays as it is. The signature covers only the
// credentials, the MAC text and the timestamp, which never hold such bytes.
//
// Pure; any thread.
#ifndef VYN_NET_API_URL_ESCAPE_H_
#define VYN_NET_API_URL_ESCAPE_H_

#include <string>
#include <string_view>

namespace net {

[[nodiscard]] std::string EscapeBytesCurlRefuses(std::string_view url);

}  // namespace net

#endif  // VYN_NET_API_URL_ESCAPE_H_
