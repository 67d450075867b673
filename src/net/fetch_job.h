// FetchJob: the common half of the transfer jobs (fetch_jobs.h,
// upload_jobs.h). A job is a long-lived object that adapts one URLFetcher at
// a time to a typed owner interface. It is the fetcher's delegate, holds a
// counted reference to its current fetcher, and sends a new request by
// replacing that fetcher (RestartJob).
//
// Threading: UI thread only (construction, restarts, cancellation, and all
// callbacks). A fetcher replaced by a restart may still be running; it was
// cancelled first, so it reports to nobody, and is freed when its own
// references go.
#ifndef VYN_NET_FETCH_JOB_H_
#define VYN_NET_FETCH_JOB_H_

#include <initializer_list>
#include <string>

#include "base/ref_counted.h"
#include "net/fetch_spec.h"
#include "net/url_fetcher.h"

namespace net {

class FetchJob : public URLFetcher::URLFetcherDelegate {
 public:
  ~FetchJob() override;  // cancels the current fetcher
  FetchJob(const FetchJob&) = delete;
  FetchJob& operator=(const FetchJob&) = delete;

  // Cancels the current fetcher, replaces it with a new one for |spec|
  // (reporting to this job) and starts it.
  void RestartJob(const FetchSpec& spec);
  // The same with the job's current request description and a new address.
  void RestartJob(const std::string& url);
  // Starts the current fetcher as it is (the job's first request).
  void StartJob();
  // Stops reporting the current request (see URLFetcher::Cancel).
  void CancelJob();

  URLFetcher* fetcher() const { return fetcher_.get(); }

 protected:
  // Creates the first fetcher for |spec|; it is not started.
  explicit FetchJob(const FetchSpec& spec);

 private:
  FetchSpec spec_;
  base::scoped_refptr<URLFetcher> fetcher_;
};

// Cancels every job's fetcher, in the order given (the owner's member order),
// e.g. when the user quits during a download.
void CancelAllJobs(std::initializer_list<FetchJob*> jobs);

}  // namespace net

#endif  // VYN_NET_FETCH_JOB_H_
