/*
 * Each job kind builds its FetchSpec mode in the constructor, then turns the finished fetcher into
 * its owner's callback. On completion it copies the fetcher's figures into a result record on the
 * stack and passes a pointer to it, so the record lives only for that call. Progress is forwarded
 * as the fetcher reports it. Each handler returns early when the owner is null, so an ownerless
 * job runs to the end without reporting anything.
 */
#include "net/fetch_jobs.h"

namespace net {

CFetchUrl::CFetchUrl(FetchURLDelegate* owner, const std::string& url)
    : FetchJob(FetchSpec(url)), owner_(owner) {}

void CFetchUrl::FetchAgain(const std::string& url) {
  // Uses the same fetcher rather than RestartJob, so it gives no cancellation of a request still
  // running.
  fetcher()->set_url(url);
  fetcher()->Start();
}

void CFetchUrl::OnFetchComplete(URLFetcher* fetcher) {
  if (!owner_) return;
  // A failure gives the owner "" rather than any partial text, so an empty body and a failure look
  // the same.
  owner_->OnJobComplete(fetcher->success() ? fetcher->response_text() : std::string());
}

CFetchFile::CFetchFile(FetchFileDelegate* owner, const std::string& url, const std::wstring& file)
    : FetchJob(FetchSpec(url, file)), owner_(owner) {}

void CFetchFile::OnFetchComplete(URLFetcher* fetcher) {
  if (!owner_) return;
  DownloadResult result;
  result.error_code = fetcher->error_code();
  owner_->OnJobComplete(fetcher->success(), &result);
}

void CFetchFile::OnFetchProgress(URLFetcher*, float fraction) {
  if (owner_) owner_->OnJobProgress(fraction);
}

CBreakPointFetch::CBreakPointFetch(BreakPointFetchDelegate* owner, const std::string& url,
                                   const std::wstring& file, uint32_t start, uint32_t end)
    : FetchJob(FetchSpec(url, file, start, end)), owner_(owner) {}

void CBreakPointFetch::OnFetchComplete(URLFetcher* fetcher) {
  if (!owner_) return;
  ResumeResult result;
  result.error_code = fetcher->error_code();
  result.bytes_done = fetcher->bytes_done();
  result.range_end = fetcher->range_end();
  result.progress_base = fetcher->progress_base();
  // Passes this job too, so an owner running several resumes can tell which one finished.
  owner_->OnJobComplete(fetcher->success(), &result, this);
}

void CBreakPointFetch::OnFetchProgress(URLFetcher*, float fraction) {
  // Stored before the owner check, so last_progress is kept even when nobody is told.
  last_progress_ = fraction;
  if (owner_) owner_->OnJobProgress(fraction);
}

CTestBreakPoint::CTestBreakPoint(TestBreakPointDelegate* owner, const std::string& url)
    : FetchJob(FetchSpec(url, FETCH_RANGE_PROBE)), owner_(owner) {}

void CTestBreakPoint::OnFetchComplete(URLFetcher* fetcher) {
  if (!owner_) return;
  ProbeResult result;
  result.error_code = fetcher->error_code();
  result.probed_length = fetcher->probed_length();
  owner_->OnJobComplete(fetcher->success(), &result);
}

}  // namespace net
