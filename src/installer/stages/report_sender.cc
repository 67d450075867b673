#include "installer/stages/report_sender.h"

#include <memory>

#include "base/task.h"
#include "base/thread_registry.h"
#include "installer/stage_log.h"
#include "net/api/api_web_client.h"
#include "net/fetch_spec.h"
#include "net/upload_jobs.h"

namespace stages {

// The two jobs and their delegates. Created, used and destroyed on the UI
// thread only (FetchJob's rule). Both delegate interfaces declare the same
// OnJobComplete(bool), so each job reports to a small object of its own.
class JobReportSender::Jobs {
 public:
  void Send(ReportJob job, const std::string& url) {
    if (job == ReportJob::kReport) {
      report_done_.pending = true;
      if (!report_) {
        report_ = std::make_unique<net::CUpLoadStartByGet>(&report_done_, url, net::FETCH_PROBE);
        report_->StartJob();
      } else {
        report_->RestartJob(url);
      }
    } else {
      failure_done_.pending = true;
      if (!failure_) {
        failure_ = std::make_unique<net::CUpLoadErrorByGet>(&failure_done_, url, net::FETCH_PROBE);
        failure_->StartJob();
      } else {
        failure_->RestartJob(url);
      }
    }
  }

  bool Idle() const { return !report_done_.pending && !failure_done_.pending; }

  void Cancel() {
    if (report_) report_->CancelJob();
    if (failure_) failure_->CancelJob();
    report_done_.pending = failure_done_.pending = false;
  }

 private:
  struct ReportDone : net::UpLoadStartByGetDelegate {
    void OnJobComplete(bool success) override {
      pending = false;
      if (success) STAGE_LOG(kDebugOnly, "UpLoadStartByGet Successful");
    }
    bool pending = false;
  };
  struct FailureDone : net::UpLoadErrorByGetDelegate {
    void OnJobComplete(bool) override { pending = false; }
    bool pending = false;
  };

  ReportDone report_done_;
  FailureDone failure_done_;
  std::unique_ptr<net::CUpLoadStartByGet> report_;
  std::unique_ptr<net::CUpLoadErrorByGet> failure_;
};

JobReportSender::JobReportSender() : holder_(std::make_shared<Holder>()) {
  holder_->jobs = std::make_unique<Jobs>();
}

// Shutdown frees the jobs on the UI thread; a sender never shut down leaves
// them to the last task that holds the holder.
JobReportSender::~JobReportSender() = default;

void JobReportSender::Send(ReportJob job, const std::string& url) {
  std::shared_ptr<Holder> holder = holder_;
  base::PostTaskToThread(base::THREAD_UI, base::NewClosureTask([holder, job, url]() {
                           if (holder->jobs) holder->jobs->Send(job, url);
                         }));
}

int JobReportSender::Get(const std::string& url, std::string* reply) {
  net::ApiWebClient client;
  return client.Get(url, *reply);
}

bool JobReportSender::Idle() const { return !holder_->jobs || holder_->jobs->Idle(); }

void JobReportSender::Shutdown() {
  if (!holder_->jobs) return;
  holder_->jobs->Cancel();
  holder_->jobs.reset();
}

}  // namespace stages
