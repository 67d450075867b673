// The download-side jobs and their owner interfaces: a text GET, a file
// download, a resumed (ranged) download and a range probe. See fetch_job.h
// for how jobs work; every owner call happens on the UI thread, and a job
// whose owner is null completes silently.
#ifndef VYN_NET_FETCH_JOBS_H_
#define VYN_NET_FETCH_JOBS_H_

#include <cstdint>
#include <string>

#include "net/fetch_job.h"

namespace net {

// Result records, copied from the finished fetcher and valid for the call.
struct DownloadResult {
  int32_t error_code = 0;
};
struct ResumeResult {
  int32_t error_code = 0;
  uint32_t bytes_done = 0;
  uint32_t range_end = 0;
  uint32_t progress_base = 0;
};
struct ProbeResult {
  int32_t error_code = 0;
  uint32_t probed_length = 0;
};

class CBreakPointFetch;

class FetchURLDelegate {
 public:
  // The response text, or the empty text when the fetch failed.
  virtual void OnJobComplete(std::string text) = 0;
  virtual ~FetchURLDelegate() = default;
};

class FetchFileDelegate {
 public:
  virtual void OnJobComplete(bool success, const DownloadResult* result) = 0;
  virtual void OnJobProgress(float fraction) = 0;
  virtual ~FetchFileDelegate() = default;
};

class BreakPointFetchDelegate {
 public:
  virtual void OnJobComplete(bool success, const ResumeResult* result, CBreakPointFetch* job) = 0;
  virtual void OnJobProgress(float fraction) = 0;
  virtual ~BreakPointFetchDelegate() = default;
};

class TestBreakPointDelegate {
 public:
  virtual void OnJobComplete(bool success, const ProbeResult* result) = 0;
  virtual ~TestBreakPointDelegate() = default;
};

// FETCH_TEXT.
class CFetchUrl : public FetchJob {
 public:
  CFetchUrl(FetchURLDelegate* owner, const std::string& url);
  // Reuses the current fetcher for |url| (after its previous completion).
  void FetchAgain(const std::string& url);
  void OnFetchComplete(URLFetcher* fetcher) override;

 private:
  FetchURLDelegate* owner_;
};

// FETCH_FILE.
class CFetchFile : public FetchJob {
 public:
  CFetchFile(FetchFileDelegate* owner, const std::string& url, const std::wstring& file);
  void OnFetchComplete(URLFetcher* fetcher) override;
  void OnFetchProgress(URLFetcher* fetcher, float fraction) override;

 private:
  FetchFileDelegate* owner_;
};

// FETCH_RESUME of [start, end) into an existing file.
class CBreakPointFetch : public FetchJob {
 public:
  CBreakPointFetch(BreakPointFetchDelegate* owner, const std::string& url,
                   const std::wstring& file, uint32_t start, uint32_t end);
  void OnFetchComplete(URLFetcher* fetcher) override;
  void OnFetchProgress(URLFetcher* fetcher, float fraction) override;
  float last_progress() const { return last_progress_; }

 private:
  BreakPointFetchDelegate* owner_;
  float last_progress_ = 0.0f;
};

// FETCH_RANGE_PROBE.
class CTestBreakPoint : public FetchJob {
 public:
  CTestBreakPoint(TestBreakPointDelegate* owner, const std::string& url);
  void OnFetchComplete(URLFetcher* fetcher) override;

 private:
  TestBreakPointDelegate* owner_;
};

}  // namespace net

#endif  // VYN_NET_FETCH_JOBS_H_
