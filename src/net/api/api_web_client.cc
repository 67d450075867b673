#include "net/api/api_web_client.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>

#include "base/log_assist.h"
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

using Clock = std::chrono::steady_clock;

// What one request may take, kept by the client itself: libcurl's
// CURLOPT_TIMEOUT is checked only where libcurl gets control back, and a
// server that accepts and then stalls must not hold the file thread longer
// than the time-out whatever happens below libcurl.
struct TransferLimits {
  Clock::time_point deadline;
  bool deadline_passed = false;
  std::string* reply = nullptr;  // text requests
  size_t reply_base = 0;         // what |reply| held before the request
  bool reply_too_big = false;
};

// The body of a reply the installer keeps in memory never comes near this.
constexpr size_t kMaxReplyBytes = 1 << 20;
constexpr long kTextTimeoutSeconds = 3;
constexpr long kDownloadTimeoutSeconds = 10;

size_t AppendToString(char* data, size_t size, size_t count, void* target) {
  auto* limits = static_cast<TransferLimits*>(target);
  if (!limits || !limits->reply || !data) return 0;
  const size_t bytes = size * count;
  if (limits->reply->size() - limits->reply_base + bytes > kMaxReplyBytes) {
    limits->reply_too_big = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  limits->reply->append(data, bytes);
  return bytes;
}

int CheckDeadline(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* limits = static_cast<TransferLimits*>(target);
  if (Clock::now() < limits->deadline) return 0;
  limits->deadline_passed = true;
  return 1;  // abort
}

void SetDeadline(CURL* curl, TransferLimits* limits, long seconds) {
  limits->deadline = Clock::now() + std::chrono::seconds(seconds);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CheckDeadline);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, limits);
}

// The address without its query: which request it was, without the
// parameters.
std::string WithoutQuery(const std::string& url) { return url.substr(0, url.find('?')); }

// Our own deadline reads as libcurl's time-out to the callers, who log the
// code.
// Download logs nothing (its failures go to stderr), hence |log|.
CURLcode Finish(CURLcode result, const TransferLimits& limits, const std::string& url, bool log) {
  if (limits.reply_too_big) {
    SIMLOG("reply larger than %u bytes, transfer ended: %s", static_cast<unsigned>(kMaxReplyBytes),
           WithoutQuery(url).c_str());
    return result;
  }
  if (result == CURLE_ABORTED_BY_CALLBACK && limits.deadline_passed) {
    if (log) SIMLOG("no answer in time, transfer ended: %s", WithoutQuery(url).c_str());
    return CURLE_OPERATION_TIMEDOUT;
  }
  return result;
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
  TransferLimits limits;
  limits.reply = &reply;
  limits.reply_base = reply.size();
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &AppendToString);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &limits);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kTextTimeoutSeconds);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, kTextTimeoutSeconds);
  SetDeadline(h, &limits, kTextTimeoutSeconds);
  SetTlsOptions(h);
  return Finish(curl_easy_perform(h), limits, url, true);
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

bool ApiWebClient::Download(const std::string& url, const std::wstring& file) {
  ScopedEasyHandle curl = NewEasyHandle();
  if (!curl) return false;
  ::DeleteFileW(file.c_str());
  util::ScopedFileHandle handle(::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE,
                                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                              nullptr));
  if (!handle.is_valid()) return false;

  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &ApiWebClient::WriteToFile);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
  const std::string address = EscapeBytesCurlRefuses(url);
  curl_easy_setopt(h, CURLOPT_URL, address.c_str());
  curl_easy_setopt(h, CURLOPT_TIMEOUT, kDownloadTimeoutSeconds);
  TransferLimits limits;
  SetDeadline(h, &limits, kDownloadTimeoutSeconds);
  SetTlsOptions(h);
  file_ = handle.get();
  writing_ = true;
  CURLcode result = Finish(curl_easy_perform(h), limits, url, false);
  if (result != CURLE_OK) std::fprintf(stderr, "%s\n", curl_easy_strerror(result));
  writing_ = false;
  file_ = INVALID_HANDLE_VALUE;
  return result == CURLE_OK;
}

}  // namespace net
