// URLFetcher: one HTTP request over WinINet that never blocks the UI thread.
//
// Start (UI thread in practice) posts to the IO thread; the IO thread queues
// the blocking transfer on the system thread pool. The pool thread posts
// progress straight to the UI thread and, when done, a completion packet to
// the IO thread's completion port; the IO thread then posts the completion
// to the UI thread. So every delegate call happens on the UI thread, and all
// progress calls of a request come before its completion.
//
// Cancel clears the delegate and asks the transfer to stop at its next chunk
// boundary; after Cancel (on the UI thread) the delegate hears nothing more,
// and may be destroyed at once. The transfer still runs to that boundary,
// holding its own references.
//
// Every transfer has an end the fetcher keeps itself, whatever WinINet does
// with its own time-outs: 60 s (the 20 s connect and 40 s receive time-outs
// together) for a whole text, probe or POST request, so a server that
// answers one byte a second ends there, not after its body; file and resumed
// downloads get 60 s for the first answer, then 40 s for each next chunk. At
// the deadline the session handle is closed from another thread, which
// makes the blocking call fail (transfer_watchdog.h).
//
// If the IO loop is destroyed while a transfer runs (the process is ending),
// the IO thread cancels it, closes its session handle, waits at most 2 s for
// the pool thread to let go and reports the completion (failed) to the
// delegate, if any is still set. A transfer stuck beyond that keeps its own
// reference and ends with the process: shutdown never waits on the network.
//
// A text reply is kept in memory up to 1 MiB; a longer one ends the
// transfer as a failure with a log line.
//
// Result fields (success, response text, error code, counters) are written
// by the transfer and read by the delegate in OnFetchComplete. A fetcher may
// be started again after completion; counters and flags carry over (a server
// that refused ranges stays refused for this fetcher).
//
// Sizes and offsets are 32-bit: resources of 4 GiB or more are not supported.
#ifndef VYN_NET_URL_FETCHER_H_
#define VYN_NET_URL_FETCHER_H_

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "base/message_loop.h"
#include "base/message_pump_io.h"
#include "base/ref_counted.h"
#include "net/fetch_spec.h"
#include "net/transfer_watchdog.h"
#include "util/scoped_handle.h"

namespace net {

// Error codes a finished fetcher reports besides its success flag.
enum FetchError : int32_t {
  FETCH_ERROR_NONE = 0,           // also plain transfer failures
  FETCH_ERROR_FILE_SIZE = 1,      // the new file could not be extended to Content-Length
  FETCH_ERROR_FILE_OPEN = 2,      // the existing file could not be opened (resume)
  FETCH_ERROR_NO_RANGES = 3,      // the server answered a ranged request without "206"
  FETCH_ERROR_NO_LENGTH = 4,      // no usable Content-Length
};

class URLFetcher : public base::MessagePumpForIO::IOHandler,
                   public base::MessageLoop::DestructionObserver,
                   public base::RefCountedThreadSafe<URLFetcher> {
 public:
  class URLFetcherDelegate {
   public:
    // UI thread. The fetcher's results are final during the call.
    virtual void OnFetchComplete(URLFetcher* fetcher) = 0;
    // UI thread. |fraction| of the transfer done (0..1).
    virtual void OnFetchProgress(URLFetcher* fetcher, float fraction);
    virtual ~URLFetcherDelegate() = default;
  };

  // Any thread; the delegate is not owned. Hold the fetcher in a
  // scoped_refptr.
  URLFetcher(const FetchSpec& spec, URLFetcherDelegate* delegate);
  URLFetcher(const URLFetcher&) = delete;
  URLFetcher& operator=(const URLFetcher&) = delete;

  // Any thread: queues the request on the IO thread. Start a fetcher again
  // only after its completion.
  void Start();
  // See above. Call on the UI thread for the "nothing more" guarantee.
  void Cancel();

  // Replaces the address for the next Start (UI thread, while idle).
  void set_url(const std::string& url) { url_ = url; }

  // Results; read them on the UI thread in or after OnFetchComplete.
  bool success() const { return success_; }
  const std::string& response_text() const { return response_text_; }
  int32_t error_code() const { return error_code_; }
  uint32_t bytes_done() const { return bytes_done_; }
  uint32_t range_start() const { return range_start_; }
  uint32_t range_end() const { return range_end_; }
  uint32_t probed_length() const { return probed_length_; }
  uint32_t progress_base() const { return progress_base_; }
  float last_progress() const { return last_progress_; }
  int32_t mode() const { return mode_; }
  const std::string& url() const { return url_; }
  const std::wstring& file_path() const { return file_path_; }

  // Waits up to |timeout_ms| for the current transfer's pool thread to be
  // done with the fetcher (tests: a cancelled request's end is otherwise
  // invisible).
  bool WaitForTransferEndForTesting(DWORD timeout_ms) const;

  // Called on the pool thread after each chunk of a file or resumed
  // download is written, with the bytes done so far, before the chunk's
  // progress report (tests: the exact chunk boundaries, and a cancel at an
  // exact chunk). Set it before Start.
  // Shorter deadlines (first answer, each next chunk) for the tests of a
  // server that never answers. Set them before Start.
  void SetDeadlinesForTesting(DWORD first_answer_ms, DWORD next_chunk_ms) {
    first_answer_ms_ = first_answer_ms;
    next_chunk_ms_ = next_chunk_ms;
  }

  using ChunkObserver = std::function<void(URLFetcher* fetcher, uint32_t bytes_done)>;
  void SetChunkObserverForTesting(ChunkObserver observer) { chunk_observer_ = std::move(observer); }

 private:
  friend class base::RefCountedThreadSafe<URLFetcher>;
  ~URLFetcher() override;

  // The OVERLAPPED of our completion packet, followed by its owner.
  struct CompletionContext {
    OVERLAPPED overlapped;
    URLFetcher* fetcher;
  };

  // IO thread.
  void StartOnIOThread();
  void OnIoComplete(OVERLAPPED* context, DWORD bytes_transferred, DWORD error) override;
  void OnLoopDestroying() override;
  // UI thread.
  void ReportComplete();
  void ReportProgress(float fraction);

  // Pool thread.
  static DWORD WINAPI TransferProc(void* param);
  void RunTransfer();
  bool FetchText(void* internet);
  bool FetchFile(void* internet);
  bool FetchResume(void* internet);
  bool FetchRangeProbe(void* internet);
  bool FetchPost();
  void PostProgress(float fraction);
  // Pool thread: opens the session and hands it to the watchdog.
  HINTERNET OpenWatchedSession(bool with_timeouts);
  void GotBytes() { watchdog_.Extend(next_chunk_ms_); }
  static void OnDeadline(void* self);
  // The transfer or its deadline, whichever comes first, reports the run.
  bool ClaimCompletion() { return !completion_claimed_.exchange(true); }
  void PostCompletionPacket(DWORD bytes);
  bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

  std::wstring file_path_;
  std::string response_text_;
  std::string url_;
  HANDLE io_port_ = nullptr;  // the IO pump's, not owned
  CompletionContext context_{};
  std::atomic<URLFetcherDelegate*> delegate_;
  bool success_ = false;
  int32_t mode_;
  std::atomic<bool> cancelled_{false};
  util::ScopedHandle done_event_;
  float last_progress_ = 0.0f;
  bool ranges_allowed_ = true;
  int32_t error_code_ = FETCH_ERROR_NONE;
  uint32_t range_start_;
  uint32_t range_end_;
  uint32_t bytes_done_ = 0;
  uint32_t probed_length_ = 0;
  uint32_t progress_base_ = 0;

  std::wstring post_server_;
  std::wstring post_path_;
  std::string post_body_;
  uint16_t post_port_;

  TransferWatchdog watchdog_;
  std::atomic<bool> completion_claimed_{false};
  std::atomic<bool> transfer_running_{false};
  std::string text_in_flight_;  // pool thread
  DWORD first_answer_ms_;
  DWORD next_chunk_ms_;

  ChunkObserver chunk_observer_;
};

}  // namespace net

#endif  // VYN_NET_URL_FETCHER_H_
