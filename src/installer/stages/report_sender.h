// How the stages reach the vendor API: fire-and-forget reports over the two
// upload jobs (the report job for the start, success and checks-passed
// reports, the failure job for the failure reports), and the blocking GET of
// the configuration query and the conversion pixel.
//
// A report never blocks or fails a stage: Send returns at once, a report
// that cannot be sent is lost, and a new report on the same job replaces one
// still in flight.
#ifndef VYN_INSTALLER_STAGES_REPORT_SENDER_H_
#define VYN_INSTALLER_STAGES_REPORT_SENDER_H_

#include <memory>
#include <string>

namespace stages {

enum class ReportJob { kReport, kFailure };

class ReportSender {
 public:
  virtual ~ReportSender() = default;
  // Sends |url| (only opened, the reply is not read) on |job|. Any thread.
  virtual void Send(ReportJob job, const std::string& url) = 0;
  // GET |url| and append the body to |reply|; returns the libcurl code (0 ok).
  // Blocks for at most the client's time-outs. File thread.
  virtual int Get(const std::string& url, std::string* reply) = 0;
};

// The real sender: the jobs live on the UI thread (created on the first
// report) and are restarted there by posted tasks; their completions come
// back on the UI thread ("UpLoadStartByGet Successful" is logged in debug
// mode for the report job). Get runs net::ApiWebClient on the calling thread.
// Needs loops registered as THREAD_UI and THREAD_IO; without a UI loop a
// report is dropped.
class JobReportSender : public ReportSender {
 public:
  JobReportSender();
  ~JobReportSender() override;
  JobReportSender(const JobReportSender&) = delete;
  JobReportSender& operator=(const JobReportSender&) = delete;

  void Send(ReportJob job, const std::string& url) override;
  int Get(const std::string& url, std::string* reply) override;

  // UI thread: whether no report sent so far is still in flight (for tools and
  // tests that must let the last report arrive before they end).
  bool Idle() const;
  // UI thread: cancels both jobs; nothing is reported afterwards. Call before
  // the UI loop ends.
  void Shutdown();

 private:
  class Jobs;
  // The jobs, reached through a counted holder: a report posted from another
  // thread finds them (or, after Shutdown, finds none) when its task runs on
  // the UI thread, never a pointer read before they were freed. |jobs| is
  // touched on the UI thread only.
  struct Holder {
    std::unique_ptr<Jobs> jobs;
  };
  std::shared_ptr<Holder> holder_;
};

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_REPORT_SENDER_H_
