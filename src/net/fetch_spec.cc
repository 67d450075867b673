/*
 * The constructors fill the fields each mode reads and leave the rest at their defaults. Post is
 * the only path that sets the four post fields.
 */
#include "net/fetch_spec.h"

#include <utility>

namespace net {

FetchSpec::FetchSpec(std::string url) : url(std::move(url)), mode(FETCH_TEXT) {}

FetchSpec::FetchSpec(std::string url, std::wstring file_path)
    : url(std::move(url)), file_path(std::move(file_path)), mode(FETCH_FILE) {}

FetchSpec::FetchSpec(std::string url, std::wstring file_path, uint32_t start, uint32_t end)
    : url(std::move(url)),
      file_path(std::move(file_path)),
      mode(FETCH_RESUME),
      range_start(start),
      range_end(end) {}

// Range stays 0..0, so FETCH_RESUME built through here has no range.
FetchSpec::FetchSpec(std::string url, int32_t mode) : url(std::move(url)), mode(mode) {}

FetchSpec FetchSpec::Post(std::wstring server, std::wstring path, std::string body,
                          uint16_t port) {
  // The address stays empty; a post is aimed through server, path and port instead.
  FetchSpec spec(std::string(), FETCH_POST);
  spec.post_server = std::move(server);
  spec.post_path = std::move(path);
  spec.post_body = std::move(body);
  spec.post_port = port;
  return spec;
}

}  // namespace net
