#include "net/url_fetcher.h"

#include <wininet.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "base/log_assist.h"
#include "base/task.h"
#include "base/thread_registry.h"
#include "net/scoped_internet_handle.h"

// The fetcher's lines are debug-only and name this module, not the file.
#define FETCHER_LOG(...)                                                          \
  ::simlog::LogFormatted("net\\url_fetcher", __LINE__, ::simlog::LogAssist::DebugMode(), \
                         __VA_ARGS__)

namespace net {
namespace {

constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.0; Trident/4.0;)";
constexpr DWORD kTextChunk = 1024;
constexpr DWORD kFileChunk = 8192;
constexpr DWORD kResumeChunk = 16385;
constexpr uint32_t kFileProgressStep = 512001;
constexpr uint32_t kResumeProgressStep = 153601;
// WinINet's own time-outs, set on every session; the watchdog's deadlines
// are made of them.
constexpr DWORD kConnectTimeoutMs = 20000;
constexpr DWORD kReceiveTimeoutMs = 40000;
constexpr DWORD kSendTimeoutMs = 40000;
// How long the IO thread's end waits for a transfer whose session it closed.
constexpr DWORD kShutdownWaitMs = 2000;
// No reply the installer reads comes near this; a server that sends more is
// not the vendor API.
constexpr size_t kMaxTextReplyBytes = 1 << 20;
// The HTTP service ignores it, but InternetConnectW wants a password.
constexpr wchar_t kPostPassword[] = L"anonymous";

void SetTimeoutOption(HINTERNET handle, DWORD option, DWORD value) {
  if (!::InternetSetOptionW(handle, option, &value, sizeof(value)))
    FETCHER_LOG("***设定超时时间失败***");
}

ScopedInternetHandle OpenSession(bool with_timeouts) {
  ScopedInternetHandle internet(
      ::InternetOpenA(kUserAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (internet && with_timeouts) {
    SetTimeoutOption(internet.get(), INTERNET_OPTION_SEND_TIMEOUT, kSendTimeoutMs);
    SetTimeoutOption(internet.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, kReceiveTimeoutMs);
    SetTimeoutOption(internet.get(), INTERNET_OPTION_CONNECT_TIMEOUT, kConnectTimeoutMs);
    SetTimeoutOption(internet.get(), INTERNET_OPTION_CONNECT_RETRIES, 2);
  }
  return internet;
}

ScopedInternetHandle OpenUrl(HINTERNET internet, const std::string& url, const char* headers,
                             DWORD flags) {
  return ScopedInternetHandle(::InternetOpenUrlA(
      internet, url.c_str(), headers, headers ? static_cast<DWORD>(std::strlen(headers)) : 0,
      flags, 0));
}

// The status code as text, compared exactly ("200", "206").
bool StatusIs(HINTERNET request, const wchar_t* expected) {
  wchar_t status[128] = {};  // 256 bytes
  DWORD size = sizeof(status);
  if (!::HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE, status, &size, nullptr)) return false;
  return std::wcscmp(status, expected) == 0;
}

bool QueryContentLength(HINTERNET request, uint32_t* length) {
  DWORD value = 0;
  DWORD size = sizeof(value);
  if (!::HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &value,
                        &size, nullptr) ||
      value == 0xFFFFFFFFu)
    return false;
  *length = value;
  return true;
}

bool SeekTo(HANDLE file, uint32_t offset) {
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  return ::SetFilePointerEx(file, distance, nullptr, FILE_BEGIN) != FALSE;
}

bool WriteAll(HANDLE file, const char* data, DWORD size) {
  DWORD written = 0;
  return ::WriteFile(file, data, size, &written, nullptr) && written == size;
}

// The address without its query: enough to tell which request it was.
std::string WithoutQuery(const std::string& url) { return url.substr(0, url.find('?')); }

}  // namespace

void URLFetcher::URLFetcherDelegate::OnFetchProgress(URLFetcher*, float) {}

URLFetcher::URLFetcher(const FetchSpec& spec, URLFetcherDelegate* delegate)
    : file_path_(spec.file_path),
      url_(spec.url),
      delegate_(delegate),
      mode_(spec.mode),
      done_event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      range_start_(spec.range_start),
      range_end_(spec.range_end),
      post_server_(spec.post_server),
      post_path_(spec.post_path),
      post_body_(spec.post_body),
      post_port_(spec.post_port),
      first_answer_ms_(kConnectTimeoutMs + kReceiveTimeoutMs),
      next_chunk_ms_(kReceiveTimeoutMs) {
  context_.fetcher = this;
  if (base::MessageLoop* io = base::GetThreadLoop(base::THREAD_IO); io && io->pump())
    io_port_ = static_cast<HANDLE>(io->pump()->IoPort());
}

URLFetcher::~URLFetcher() { Cancel(); }

void URLFetcher::Start() {
  base::PostTaskToThread(base::THREAD_IO,
                         base::NewCountedTask(this, &URLFetcher::StartOnIOThread));
}

void URLFetcher::Cancel() {
  delegate_.store(nullptr);
  cancelled_.store(true);
}

bool URLFetcher::WaitForTransferEndForTesting(DWORD timeout_ms) const {
  return ::WaitForSingleObject(done_event_.get(), timeout_ms) == WAIT_OBJECT_0;
}

void URLFetcher::StartOnIOThread() {
  base::MessageLoop* loop = base::MessageLoop::Current();
  // The port of the loop we run on is the one that will deliver completion.
  if (loop->pump() && loop->pump()->IoPort()) io_port_ = static_cast<HANDLE>(loop->pump()->IoPort());
  if (transfer_running_.load()) {
    // The previous transfer was given up at its deadline and its thread is
    // still stuck in WinINet: it shares this fetcher's state, so no new one.
    success_ = false;
    base::PostTaskToThread(base::THREAD_UI,
                           base::NewCountedTask(this, &URLFetcher::ReportComplete));
    return;
  }
  AddRef();  // the transfer's
  AddRef();  // the completion's
  loop->AddDestructionObserver(this);
  ::ResetEvent(done_event_.get());
  completion_claimed_.store(false);
  transfer_running_.store(true);
  if (!::QueueUserWorkItem(&URLFetcher::TransferProc, this, WT_EXECUTEDEFAULT)) {
    transfer_running_.store(false);
    Release();
    loop->RemoveDestructionObserver(this);
    success_ = false;
    base::PostTaskToThread(base::THREAD_UI,
                           base::NewCountedTask(this, &URLFetcher::ReportComplete));
    Release();
  }
}

void URLFetcher::OnIoComplete(OVERLAPPED*, DWORD, DWORD) {
  if (base::MessageLoop* loop = base::MessageLoop::Current())
    loop->RemoveDestructionObserver(this);
  if (delegate_.load())
    base::PostTaskToThread(base::THREAD_UI,
                           base::NewCountedTask(this, &URLFetcher::ReportComplete));
  Release();  // the completion's
}

void URLFetcher::OnLoopDestroying() {
  // The packet of this transfer will never be taken from the port: end the
  // transfer and report from here instead. The process is ending, so the
  // wait is short whatever the network does; a transfer still stuck after
  // it holds its own reference and ends with the process.
  cancelled_.store(true);
  watchdog_.Abort();
  if (::WaitForSingleObject(done_event_.get(), kShutdownWaitMs) != WAIT_OBJECT_0)
    SIMLOG("a transfer did not end at shutdown, left behind: %s", WithoutQuery(url_).c_str());
  // A transfer that ends later reports to nobody.
  if (ClaimCompletion()) success_ = false;
  if (delegate_.load())
    base::PostTaskToThread(base::THREAD_UI,
                           base::NewCountedTask(this, &URLFetcher::ReportComplete));
  Release();  // the completion's
}

void URLFetcher::ReportComplete() {
  if (base::MessageLoop::Current() != base::GetThreadLoop(base::THREAD_UI))
    FETCHER_LOG("错误，FetchComplete 没在UI线程运行");
  if (URLFetcherDelegate* delegate = delegate_.load()) delegate->OnFetchComplete(this);
}

void URLFetcher::ReportProgress(float fraction) {
  last_progress_ = fraction;
  if (URLFetcherDelegate* delegate = delegate_.load()) delegate->OnFetchProgress(this, fraction);
}

void URLFetcher::PostProgress(float fraction) {
  base::PostTaskToThread(base::THREAD_UI,
                         base::NewCountedTask(this, &URLFetcher::ReportProgress, fraction));
}

DWORD WINAPI URLFetcher::TransferProc(void* param) {
  static_cast<URLFetcher*>(param)->RunTransfer();
  return 0;
}

HINTERNET URLFetcher::OpenWatchedSession(bool with_timeouts) {
  HINTERNET internet = OpenSession(with_timeouts).release();
  if (internet) watchdog_.Arm(internet, first_answer_ms_, &URLFetcher::OnDeadline, this);
  return internet;
}

void URLFetcher::OnDeadline(void* self) {
  // Pool (timer) thread. The session is closed; where that does not end the
  // blocked call, the request ends here all the same, failed, and the
  // transfer's thread is left to end whenever WinINet lets it.
  auto* fetcher = static_cast<URLFetcher*>(self);
  if (!fetcher->ClaimCompletion()) return;
  if (!fetcher->Cancelled())
    SIMLOG("no answer in time, transfer ended: %s", WithoutQuery(fetcher->url_).c_str());
  fetcher->success_ = false;
  fetcher->response_text_.clear();
  fetcher->PostCompletionPacket(0);
}

void URLFetcher::PostCompletionPacket(DWORD bytes) {
  // Bit 0 of the key tells the IO pump this is our own packet, not real I/O.
  auto key = reinterpret_cast<ULONG_PTR>(static_cast<base::MessagePumpForIO::IOHandler*>(this)) | 1;
  ::PostQueuedCompletionStatus(io_port_, bytes, key, &context_.overlapped);
}

void URLFetcher::RunTransfer() {
  bool ok = false;
  if (mode_ == FETCH_POST) {
    ok = FetchPost();
  } else if (HINTERNET internet = OpenWatchedSession(true)) {
    switch (mode_) {
      case FETCH_TEXT:
        ok = FetchText(internet);
        break;
      case FETCH_FILE:
        ok = FetchFile(internet);
        break;
      case FETCH_RESUME:
        ok = FetchResume(internet);
        break;
      case FETCH_PROBE:
        ok = static_cast<bool>(OpenUrl(internet, url_, nullptr, 0));
        break;
      case FETCH_RANGE_PROBE:
        ok = FetchRangeProbe(internet);
        break;
      default:
        break;
    }
  }
  // Child handles are closed by now; the session goes last. A transfer ended
  // at its deadline has been reported failed already.
  if (watchdog_.Disarm()) ok = false;
  if (ClaimCompletion()) {
    success_ = ok;
    if (mode_ == FETCH_TEXT) response_text_ = ok ? std::move(text_in_flight_) : std::string();
    PostCompletionPacket(mode_ == FETCH_TEXT ? static_cast<DWORD>(response_text_.size()) : 0);
  }
  text_in_flight_.clear();
  transfer_running_.store(false);
  ::SetEvent(done_event_.get());
  Release();  // the transfer's; may be the last reference
}

bool URLFetcher::FetchText(void* internet) {
  // A reused fetcher starts each text from scratch: the previous request's
  // body must not leak into this one's. The text is collected apart and
  // handed over only by the thread that reports the completion.
  response_text_.clear();
  text_in_flight_.clear();
  ScopedInternetHandle request = OpenUrl(internet, url_, nullptr, INTERNET_FLAG_RELOAD);
  if (!request || !StatusIs(request.get(), L"200")) return false;
  char buffer[kTextChunk + 1];
  while (!Cancelled()) {
    std::memset(buffer, 0, sizeof(buffer));
    DWORD read = 0;
    if (!::InternetReadFile(request.get(), buffer, kTextChunk, &read)) return false;
    if (read == 0) return true;
    if (text_in_flight_.size() + read > kMaxTextReplyBytes) {
      SIMLOG("reply larger than %u bytes, transfer ended: %s",
             static_cast<unsigned>(kMaxTextReplyBytes), WithoutQuery(url_).c_str());
      return false;
    }
    text_in_flight_.append(buffer, strnlen(buffer, read));
  }
  return false;
}

bool URLFetcher::FetchFile(void* internet) {
  ScopedInternetHandle request = OpenUrl(internet, url_, nullptr, 0);
  if (!request || !StatusIs(request.get(), L"200")) return false;
  uint32_t length = 0;
  if (!QueryContentLength(request.get(), &length)) {
    error_code_ = FETCH_ERROR_NO_LENGTH;
    return false;
  }
  util::ScopedFileHandle file(::CreateFileW(file_path_.c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  // Sized up front so that the download does not fragment the file.
  if (!SeekTo(file.get(), length) || !::SetEndOfFile(file.get())) {
    error_code_ = FETCH_ERROR_FILE_SIZE;
    return false;
  }
  if (!SeekTo(file.get(), 0)) return false;

  char buffer[kFileChunk];
  uint32_t received = 0;
  uint32_t since_report = 0;
  while (!Cancelled()) {
    DWORD read = 0;
    if (!::InternetReadFile(request.get(), buffer, kFileChunk, &read)) {
      FETCHER_LOG("单线程下载InternetReadFile 失败");
      return false;
    }
    if (read == 0) {
      // A body that ends early is a failed download, not a file with a
      // zero-filled tail reported as complete.
      if (received < length) {
        FETCHER_LOG("****数据没下载完，InternetReadFile却返回成功****");
        return false;
      }
      PostProgress(1.0f);
      return true;
    }
    GotBytes();
    if (!WriteAll(file.get(), buffer, read)) return false;
    bytes_done_ += read;
    received += read;
    since_report += read;
    if (chunk_observer_) chunk_observer_(this, bytes_done_);
    if (since_report >= kFileProgressStep) {
      since_report = 0;
      PostProgress(static_cast<float>(static_cast<double>(received) / length));
    }
  }
  return false;
}

bool URLFetcher::FetchResume(void* internet) {
  if (!ranges_allowed_) {
    error_code_ = FETCH_ERROR_NO_RANGES;
    return false;
  }
  bytes_done_ = range_start_;
  if (range_start_ >= range_end_) return true;

  char header[64];
  std::snprintf(header, sizeof(header), "Range:bytes=%u-\r\n", range_start_);
  ScopedInternetHandle request = OpenUrl(internet, url_, header, 0);
  if (!request) return false;
  if (!StatusIs(request.get(), L"206")) {
    error_code_ = FETCH_ERROR_NO_RANGES;
    ranges_allowed_ = false;
    return false;
  }
  uint32_t length = 0;
  if (!QueryContentLength(request.get(), &length)) {
    error_code_ = FETCH_ERROR_NO_LENGTH;
    return false;
  }
  util::ScopedFileHandle file(::CreateFileW(file_path_.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE,
                                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                            nullptr));
  if (!file) {
    error_code_ = FETCH_ERROR_FILE_OPEN;
    return false;
  }
  if (!SeekTo(file.get(), range_start_)) return false;

  char buffer[kResumeChunk];
  const uint32_t wanted = range_end_ - range_start_;
  const double progress_total = static_cast<double>(length) + range_start_;
  uint32_t received = 0;
  uint32_t since_report = 0;
  while (!Cancelled()) {
    DWORD ask = std::min<uint32_t>(range_end_ - bytes_done_, kResumeChunk);
    DWORD read = 0;
    if (!::InternetReadFile(request.get(), buffer, ask, &read)) {
      FETCHER_LOG("InternetReadFile失败, error_code=%u",
                  static_cast<unsigned>(::GetLastError()));
      return false;
    }
    if (read == 0) {
      FETCHER_LOG("****数据没下载完，InternetReadFile却返回成功****");
      return false;
    }
    GotBytes();
    // Whatever the server sends beyond the range end is not ours to write.
    bool reached_end = received + read >= wanted;
    if (reached_end) read = wanted - received;
    received += read;
    if (!WriteAll(file.get(), buffer, read)) return false;
    bytes_done_ += read;
    since_report += read;
    if (chunk_observer_) chunk_observer_(this, bytes_done_);
    if (since_report >= kResumeProgressStep) {
      since_report = 0;
      PostProgress(static_cast<float>((bytes_done_ - progress_base_) / progress_total));
    }
    if (reached_end) return true;
  }
  return false;
}

bool URLFetcher::FetchRangeProbe(void* internet) {
  if (!ranges_allowed_) {
    error_code_ = FETCH_ERROR_NO_RANGES;
    return false;
  }
  ScopedInternetHandle request = OpenUrl(internet, url_, "Range:bytes=0-\r\n", 0);
  if (!request || !StatusIs(request.get(), L"206")) return false;
  uint32_t length = 0;
  if (!QueryContentLength(request.get(), &length)) {
    error_code_ = FETCH_ERROR_NO_LENGTH;
    return false;
  }
  probed_length_ = length;
  return true;
}

bool URLFetcher::FetchPost() {
  // WinINet's time-outs are not set in this mode; the watchdog's are.
  HINTERNET internet = OpenWatchedSession(false);
  if (!internet) return false;
  ScopedInternetHandle connection(::InternetConnectW(internet, post_server_.c_str(),
                                                     post_port_, L"", kPostPassword,
                                                     INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return false;
  ScopedInternetHandle request(::HttpOpenRequestW(
      connection.get(), L"POST", post_path_.c_str(), L"HTTP/1.0", nullptr, nullptr,
      INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0));
  if (!request) return false;
  return ::HttpSendRequestA(request.get(), nullptr, 0, post_body_.data(),
                            static_cast<DWORD>(post_body_.size())) != FALSE;
}

}  // namespace net
