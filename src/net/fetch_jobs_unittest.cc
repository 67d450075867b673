// The transfer jobs over real fetchers against the stand-in.
#include "net/fetch_jobs.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/install_settings.h"
#include "net/api/api_common_params.h"
#include "net/api/api_settings.h"
#include "net/fetcher_test_fixture.h"
#include "net/upload_jobs.h"
#include "util/text_convert.h"

namespace net {
namespace {

// One owner for every job kind, as the installer window is.
class Owner : public FetchURLDelegate,
              public FetchFileDelegate,
              public BreakPointFetchDelegate,
              public TestBreakPointDelegate,
              public UpLoadStartByGetDelegate,
              public PostDataServerDelegate {
 public:
  // Completions bump calls and progress does not, so tests can wait on calls for completions
  // alone.
  void OnJobComplete(std::string text) override { texts.push_back(text); ++calls; }
  void OnJobComplete(bool success, const DownloadResult* result) override {
    file_success = success;
    file_error = result->error_code;
    ++calls;
  }
  void OnJobProgress(float fraction) override { progress.push_back(fraction); }
  void OnJobComplete(bool success, const ResumeResult* result, CBreakPointFetch* job) override {
    resume_success = success;
    resume = *result;
    resume_job = job;
    ++calls;
  }
  void OnJobComplete(bool success, const ProbeResult* result) override {
    probe_success = success;
    probe = *result;
    ++calls;
  }
  // UpLoadStartByGetDelegate and PostDataServerDelegate share the signature;
  // the two interfaces are told apart through the job wrappers below.
  void OnJobComplete(bool success) override {
    flags.push_back(success);
    ++calls;
  }

  int calls = 0;
  std::vector<std::string> texts;
  std::vector<float> progress;
  bool file_success = false;
  // Starts at -1 so an error code that was never written differs from a real 0.
  int32_t file_error = -1;
  bool resume_success = false;
  ResumeResult resume;
  CBreakPointFetch* resume_job = nullptr;
  bool probe_success = false;
  ProbeResult probe;
  std::vector<bool> flags;
};

class FetchJobsTest : public FetcherTest {};

TEST_F(FetchJobsTest, RestartDropsTheEarlierRequestsCompletion) {
  // Two distinct bodies show which request's completion reached the owner.
  ASSERT_TRUE(standin_.WriteServedFile("job_first.txt", "first"));
  ASSERT_TRUE(standin_.WriteServedFile("job_second.txt", "second"));
  Owner owner;
  CFetchUrl job(&owner, standin_.HttpUrl("/files/job_first.txt"));
  // The first restart starts a slowed request; the job's original fetcher is replaced before it is
  // ever started.
  job.RestartJob(standin_.HttpUrl("/files/job_first.txt", "slow=800"));
  // Holds an extra reference so the replaced fetcher outlives the next restart and can be
  // inspected.
  base::scoped_refptr<URLFetcher> earlier(job.fetcher());
  job.RestartJob(standin_.HttpUrl("/files/job_second.txt"));
  ASSERT_TRUE(RunUntil([&] { return owner.calls == 1; }));
  // Waiting for the earlier transfer to end, plus 300 ms of UI tasks, gives its completion time to
  // arrive if it were going to.
  ASSERT_TRUE(earlier->WaitForTransferEndForTesting(10000));
  RunFor(300);
  // The earlier fetcher keeps its own address, showing that the restart built a new fetcher
  // instead of retargeting this one.
  EXPECT_EQ(earlier->url(), standin_.HttpUrl("/files/job_first.txt", "slow=800"));
  ASSERT_EQ(owner.texts.size(), 1u);
  EXPECT_EQ(owner.texts[0], "second");
}

TEST_F(FetchJobsTest, TextJobDeliversEmptyTextOnFailureAndCanBeReused) {
  ASSERT_TRUE(standin_.WriteServedFile("job_text.txt", "payload"));
  Owner owner;
  // The missing file makes the first fetch fail, so the owner must see "".
  CFetchUrl job(&owner, standin_.HttpUrl("/files/job_missing.txt"));
  job.StartJob();
  ASSERT_TRUE(RunUntil([&] { return owner.calls == 1; }));
  // Runs only after the first completion, which is the order FetchAgain needs.
  job.FetchAgain(standin_.HttpUrl("/files/job_text.txt"));
  ASSERT_TRUE(RunUntil([&] { return owner.calls == 2; }));
  EXPECT_EQ(owner.texts, (std::vector<std::string>{"", "payload"}));
}

TEST_F(FetchJobsTest, EachJobHandsItsOwnerItsRecord) {
  const std::string content(400000, 'v');
  ASSERT_TRUE(standin_.WriteServedFile("job_file.bin", content));
  // The resume target already holds the full size in zeros, since FETCH_RESUME writes into an
  // existing file.
  ASSERT_TRUE(standin_.WriteServedFile("job_resume.out", std::string(content.size(), '\0')));
  Owner owner;

  // The no_length option serves the file without the length that FETCH_FILE needs to pre-size its
  // file, so the job fails with FETCH_ERROR_NO_LENGTH.
  CFetchFile file_job(&owner, standin_.HttpUrl("/files/job_file.bin", "no_length"),
                      standin_.ServedFilePath("job_file.out"));
  file_job.StartJob();
  ASSERT_TRUE(RunUntil([&] { return owner.calls == 1; }));
  EXPECT_FALSE(owner.file_success);
  EXPECT_EQ(owner.file_error, FETCH_ERROR_NO_LENGTH);

  CBreakPointFetch resume_job(&owner, standin_.HttpUrl("/files/job_file.bin"),
                              standin_.ServedFilePath("job_resume.out"), 10000, 400000);
  ChunkLog chunks;
  resume_job.fetcher()->SetChunkObserverForTesting(chunks.Observer());
  resume_job.StartJob();
  ASSERT_TRUE(RunUntil([&] { return owner.calls == 2; }));
  EXPECT_TRUE(owner.resume_success);
  // bytes_done reaches the range end of 400000, not the 390000 transferred, since it counts from
  // the range start.
  EXPECT_EQ(owner.resume.bytes_done, 400000u);
  EXPECT_EQ(owner.resume.range_end, 400000u);
  EXPECT_EQ(owner.resume.progress_base, 0u);
  EXPECT_EQ(owner.resume_job, &resume_job);
  // Every report the fetcher made reaches the owner, exactly as computed:
  // (bytes done - 0) / (390000 announced + 10000 start), one per 153601
  // bytes or more; the job keeps the last one.
  const std::vector<float> expected = ExpectedResumeProgress(chunks.Ends(), 10000, 390000);
  // Exactly two reports: 390000 transferred bytes cross 153601 twice (307202) but not three times
  // (460803).
  ASSERT_EQ(expected.size(), 2u);
  EXPECT_EQ(owner.progress, expected);
  EXPECT_EQ(resume_job.last_progress(), expected.back());

  CTestBreakPoint probe_job(&owner, standin_.HttpUrl("/files/job_file.bin"));
  probe_job.StartJob();
  ASSERT_TRUE(RunUntil([&] { return owner.calls == 3; }));
  EXPECT_TRUE(owner.probe_success);
  // The probe reports the whole resource length, 400000, not a range size.
  EXPECT_EQ(owner.probe.probed_length, 400000u);

  // A report goes out signed, as the installer sends it; its reply is never
  // read, so even a 500 is a success.
  const app::InstallSettings saved_settings = app::GetInstallSettings();
  const std::string saved_base = ApiBaseUrl();
  app::GetInstallSettings().api_access_token = "DE0000000000000000000000000000A1";
  app::GetInstallSettings().api_access_secret = "DE0000000000000000000000000000A3";
  app::GetInstallSettings().api_token_override.clear();
  app::GetInstallSettings().api_secret_override.clear();
  const std::string tag = standin::UniqueTag();
  // status=500 makes the reply fail, and the tag lets this request be found among those standin_
  // recorded.
  SetApiBaseUrl(standin_.HttpBase("status=500,tag=" + tag));
  CUpLoadStartByGet report_job(&owner, standin_.HttpUrl("/"), FETCH_PROBE);
  // The address is built and the request started while the test values are in place, so restoring
  // them at once does not change this request.
  report_job.RestartJob(ApiQueryAddress(kApiInstalledPath, "executeResult=0&failMsg="));
  SetApiBaseUrl(saved_base);
  app::GetInstallSettings() = saved_settings;
  ASSERT_TRUE(RunUntil([&] { return owner.calls == 4; }));
  std::vector<Json::Value> reports = standin_.Requests(tag);
  ASSERT_EQ(reports.size(), 1u);
  // Only the signature check matters; the 500 still counts as success because the reply is never
  // read.
  EXPECT_TRUE(reports[0]["sign_ok"].asBool()) << reports[0]["sign_error"].asString();

  std::string base = standin_.HttpBase();
  CUpLoadByPost post_job(&owner, standin_.HttpUrl("/"), FETCH_POST);
  post_job.RestartJob(FetchSpec::Post(L"127.0.0.1", L"/post", "x=1",
                                      static_cast<uint16_t>(std::stoi(base.substr(base.rfind(':') + 1)))));
  ASSERT_TRUE(RunUntil([&] { return owner.calls == 5; }));
  // One flag each from the report and the post, both successes.
  EXPECT_EQ(owner.flags, (std::vector<bool>{true, true}));
}

TEST_F(FetchJobsTest, JobWithoutOwnerCompletesSilently) {
  ASSERT_TRUE(standin_.WriteServedFile("job_silent.bin", std::string(600000, 's')));
  // A null owner, so every completion and progress task has to find nobody and return.
  CFetchFile job(nullptr, standin_.HttpUrl("/files/job_silent.bin"),
                 standin_.ServedFilePath("job_silent.out"));
  job.StartJob();
  ASSERT_TRUE(job.fetcher()->WaitForTransferEndForTesting(10000));
  RunFor(200);  // completion and progress tasks run and find nobody
  // The transfer itself still succeeds; only the reporting is skipped.
  EXPECT_TRUE(job.fetcher()->success());
}

TEST_F(FetchJobsTest, CancelAllThenDestroyWhileRunningReportsNothing) {
  ASSERT_TRUE(standin_.WriteServedFile("job_big.bin", std::string(3000000, 'b')));
  Owner owner;
  auto file_job = std::make_unique<CFetchFile>(
      &owner, standin_.HttpUrl("/files/job_big.bin", "rate=1000000"),
      standin_.ServedFilePath("job_big.out"));
  auto report_job = std::make_unique<CUpLoadStartByGet>(
      &owner, standin_.HttpUrl("/", "slow=3000"), FETCH_PROBE);  // still waiting at the cancel
  ChunkLog chunks;
  file_job->fetcher()->SetChunkObserverForTesting(chunks.Observer());
  file_job->StartJob();
  report_job->StartJob();
  // Waiting for a first progress report proves the download is underway before the cancel.
  ASSERT_TRUE(RunUntil([&] { return !owner.progress.empty(); }));
  // These references keep both fetchers alive after their jobs are destroyed, so their final state
  // can be checked.
  base::scoped_refptr<URLFetcher> file_fetcher(file_job->fetcher());
  base::scoped_refptr<URLFetcher> report_fetcher(report_job->fetcher());
  size_t progress_seen = owner.progress.size();
  CancelAllJobs({file_job.get(), report_job.get()});
  const size_t chunks_at_cancel = chunks.Count();
  // The jobs are destroyed while their fetchers may still run; cancelled fetchers must not call
  // back into the freed jobs.
  file_job.reset();
  report_job.reset();
  ASSERT_TRUE(file_fetcher->WaitForTransferEndForTesting(10000));
  ASSERT_TRUE(report_fetcher->WaitForTransferEndForTesting(10000));
  RunFor(300);
  EXPECT_EQ(owner.calls, 0);
  EXPECT_EQ(owner.progress.size(), progress_seen);
  // At most the chunk in flight at the cancel was still written.
  EXPECT_LE(chunks.Count(), chunks_at_cancel + 1);
  // bytes_done matches the last chunk written, so nothing was counted that never reached the file.
  EXPECT_EQ(file_fetcher->bytes_done(), chunks.Ends().back());
  EXPECT_LT(file_fetcher->bytes_done(), 3000000u);
}

}  // namespace
}  // namespace net
