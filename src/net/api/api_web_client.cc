#include "net/api/api_web_client.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "net/api/api_settings.h"
#include "net/api/url_escape.h"
#include "util/scoped_handle.h"

namespace net {
namespace {

// curl_global_init is not thread-safe; the first easy handle would call it
// implicitly on whatever thread gets there first.
void EnsureCurlInitialised() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyHandleDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using ScopedEasyHandle = std::unique_ptr<CURL, EasyHandleDeleter>;

ScopedEasyHandle NewEasyHandle() {
  EnsureCurlInitialised();
  return ScopedEasyHandle(curl_easy_init());
}

size_t AppendToString(char* data, size_t size, size_t count, void* target) {
  auto* reply = static_cast<std::string*>(target);
  if (!reply || !data) return 0;
  reply->append(data, size * count);
  return size * count;
}

void SetTlsOptions(CURL* curl) {
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  const std::string& ca_bundle = ApiCaBundle();
  if (!ca_bundle.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca_bundle.c_str());
}

int PerformTextRequest(const std::string& url, const std::string* post_body,
                       std::string& reply) {
  ScopedEasyHandle curl = NewEasyHandle();
  if (!curl) return CURLE_FAILED_INIT;
  CURL* h = curl.get();
  const std::string address = EscapeBytesCurlRefuses(url);  // copied by libcurl
  curl_easy_setopt(h, CURLOPT_URL, address.c_str());
  if (post_body) {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, post_body->c_str());
  }
  curl_easy_setopt(h, CURLOPT_READFUNCTION, nullptr);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &AppendToString);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 3L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, 3L);
  SetTlsOptions(h);
  return curl_easy_perform(h);
}

}  // namespace

int ApiWebClient::Get(const std::string& url, std::string& reply) {
  return PerformTextRequest(url, nullptr, reply);
}

int ApiWebClient::Post(const std::string& url, const std::string& body, std::string& reply) {
  return PerformTextRequest(url, &body, reply);
}

size_t ApiWebClient::WriteToFile(char* data, size_t size, size_t count, void* client) {
  auto* self = static_cast<ApiWebClient*>(client);
  if (!self || !self->writing_ || self->file_ == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  if (!::WriteFile(self->file_, data, static_cast<DWORD>(size * count), &written, nullptr))
    return 0;
  return written;
}

bool ApiWebClient::Download(const std::string& url, const std::string& file) {
  ScopedEasyHandle curl = NewEasyHandle();
  if (!curl) return false;
  ::DeleteFileA(file.c_str());
  util::ScopedFileHandle handle(::CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE,
                                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                              nullptr));
  if (!handle.is_valid()) return false;

  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &ApiWebClient::WriteToFile);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
  const std::string address = EscapeBytesCurlRefuses(url);
  curl_easy_setopt(h, CURLOPT_URL, address.c_str());
  curl_easy_setopt(h, CURLOPT_TIMEOUT, 10L);
  SetTlsOptions(h);
  file_ = handle.get();
  writing_ = true;
  CURLcode result = curl_easy_perform(h);
  if (result != CURLE_OK) std::fprintf(stderr, "%s\n", curl_easy_strerror(result));
  writing_ = false;
  file_ = INVALID_HANDLE_VALUE;
  return result == CURLE_OK;
}

}  // namespace net
