/*
 * Each job owns one counted URLFetcher and reports to it as delegate. Restarting cancels the
 * current fetcher and swaps in a fresh one, so only the newest request reaches the job.
 */
#include "net/fetch_job.h"

namespace net {

FetchJob::FetchJob(const FetchSpec& spec) : spec_(spec), fetcher_(new URLFetcher(spec, this)) {}

FetchJob::~FetchJob() { CancelJob(); }

void FetchJob::RestartJob(const FetchSpec& spec) {
  // Cancelling first is what keeps a replaced fetcher that is still running silent.
  CancelJob();
  spec_ = spec;
  fetcher_ = new URLFetcher(spec_, this);  // takes the new reference, then drops the old
  fetcher_->Start();
}

void FetchJob::RestartJob(const std::string& url) {
  // Copies the whole current description, mode and range included, so only the address changes.
  FetchSpec spec = spec_;
  spec.url = url;
  RestartJob(spec);
}

void FetchJob::StartJob() { fetcher_->Start(); }

void FetchJob::CancelJob() {
  if (fetcher_) fetcher_->Cancel();
}

void CancelAllJobs(std::initializer_list<FetchJob*> jobs) {
  // Null entries are skipped, so an owner can pass jobs it never created.
  for (FetchJob* job : jobs)
    if (job) job->CancelJob();
}

}  // namespace net
