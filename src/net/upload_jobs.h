// The upload-side jobs: requests whose answer is only "it went" (reports sent
// as a GET that just opens the address, and a POST). The mode is given at
// construction (the installer uses FETCH_PROBE for the GETs and FETCH_POST
// for the POST). Three GET jobs with the same behaviour exist so that the
// owner can tell their completions apart by interface.
#ifndef VYN_NET_UPLOAD_JOBS_H_
#define VYN_NET_UPLOAD_JOBS_H_

#include <cstdint>
#include <string>

#include "net/fetch_job.h"

namespace net {

class UpLoadByGetDelegate {
 public:
  virtual void OnJobComplete(bool success) = 0;
  virtual ~UpLoadByGetDelegate() = default;
};
class UpLoadErrorByGetDelegate {
 public:
  virtual void OnJobComplete(bool success) = 0;
  virtual ~UpLoadErrorByGetDelegate() = default;
};
class UpLoadStartByGetDelegate {
 public:
  virtual void OnJobComplete(bool success) = 0;
  virtual ~UpLoadStartByGetDelegate() = default;
};
class PostDataServerDelegate {
 public:
  virtual void OnJobComplete(bool success) = 0;
  virtual ~PostDataServerDelegate() = default;
};

// A job that hands its owner only the success flag.
template <class Owner>
class SuccessOnlyJob : public FetchJob {
 public:
  SuccessOnlyJob(Owner* owner, const FetchSpec& spec) : FetchJob(spec), owner_(owner) {}
  void OnFetchComplete(URLFetcher* fetcher) override {
    if (owner_) owner_->OnJobComplete(fetcher->success());
  }

 private:
  Owner* owner_;
};

class CUpLoadByGet : public SuccessOnlyJob<UpLoadByGetDelegate> {
 public:
  CUpLoadByGet(UpLoadByGetDelegate* owner, const std::string& url, int32_t mode)
      : SuccessOnlyJob(owner, FetchSpec(url, mode)) {}
};

class CUpLoadErrorByGet : public SuccessOnlyJob<UpLoadErrorByGetDelegate> {
 public:
  CUpLoadErrorByGet(UpLoadErrorByGetDelegate* owner, const std::string& url, int32_t mode)
      : SuccessOnlyJob(owner, FetchSpec(url, mode)) {}
};

class CUpLoadStartByGet : public SuccessOnlyJob<UpLoadStartByGetDelegate> {
 public:
  CUpLoadStartByGet(UpLoadStartByGetDelegate* owner, const std::string& url, int32_t mode)
      : SuccessOnlyJob(owner, FetchSpec(url, mode)) {}
};

// Built like the others (the address is unused by FETCH_POST); RestartJob
// with a FetchSpec::Post names the server, path and body to post.
class CUpLoadByPost : public SuccessOnlyJob<PostDataServerDelegate> {
 public:
  CUpLoadByPost(PostDataServerDelegate* owner, const std::string& url, int32_t mode)
      : SuccessOnlyJob(owner, FetchSpec(url, mode)) {}
  CUpLoadByPost(PostDataServerDelegate* owner, const FetchSpec& spec)
      : SuccessOnlyJob(owner, spec) {}
};

}  // namespace net

#endif  // VYN_NET_UPLOAD_JOBS_H_
