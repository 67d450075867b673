#include "installer/stages/telemetry.h"

#include <gtest/gtest.h>

#include "app/app_config.h"
#include "app/config_file.h"
#include "app/install_settings.h"
#include "base/task.h"
#include "base/thread_registry.h"
#include "installer/stage_log.h"
#include "installer/stages/report_sender.h"
#include "installer/stages/testdata/fake_machine.h"
#include "net/api/api_settings.h"
#include "net/fetcher_test_fixture.h"
#include "standins/api_server/api_standin_client.h"
#include "util/testdata/test_support.h"
#include "util/text_convert.h"

namespace stages {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The pairs after the ten common parameters.
Pairs ReportPairs(const Json::Value& request) {
  Pairs pairs = standin::LoggedPairs(request["params"]);
  return pairs.size() > 10 ? Pairs(pairs.begin() + 10, pairs.end()) : Pairs();
}

std::string Path(const Json::Value& request) { return request["path"].asString(); }

TEST(ExtractionCodeTextTest, CodeTable) {
  struct Case {
    int r;
    bool written;
    bool present;
    const char* text;
    const char* key;
  } cases[] = {
      {11, true, true, "1601", "Occupy"},     {1, true, true, "1602", "Filedamage"},
      {2, true, true, "1603", "Occupy"},      {21, true, true, "1604", "Filedamage"},
      {22, false, false, "16053", "Filedamage"}, {22, false, true, "16051", "Filedamage"},
      {22, true, false, "16052", "Filedamage"},  {22, true, true, "1605", "Filedamage"},
      {23, true, true, "23", "Filedamage"},   {-7, true, true, "-7", "Filedamage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    EXPECT_EQ(ExtractionCodeText(c.r, c.written, c.present), c.text);
    EXPECT_EQ(ExtractionPromptKey(c.r), c.key);
  }
}

// Reports through the real upload jobs to the API stand-in, on real UI and
// IO threads.
class TelemetryTest : public net::FetcherTest {
 protected:
  void SetUp() override {
    net::FetcherTest::SetUp();
    // Credentials the stand-in knows (the demo standard set), so signed
    // requests are answered.
    saved_settings_ = app::GetInstallSettings();
    app::InstallSettings& s = app::GetInstallSettings();
    standin::UseDemoCredentials(s);
    s.mac_address = "00:1A:2B:3C:4D:5E";
    s.installer_version = "7.0.6.2000";
    tag_ = standin::UniqueTag();
    net::SetApiBaseUrl(standin_.HttpBase("tag=" + tag_));
    net::SetPixelBaseUrl(standin_.HttpBase("tag=" + tag_));
    settings_.user_data_folder = temp_.path();
    services_.settings = &settings_;
    services_.profile = profile_.get();
    services_.config_files = &config_;
    services_.machine = &machine_;
    services_.reports = &sender_;
  }
  void TearDown() override {
    sender_.Shutdown();
    app::GetInstallSettings() = saved_settings_;
    net::FetcherTest::TearDown();
  }
  // Sends like the session: each report has arrived before the next one.
  void Settle() { ASSERT_TRUE(RunUntil([this] { return sender_.Idle(); })); }
  // Runs the UI loop until every task queued on it before now has run.
  void RunQueued() {
    auto ran = std::make_shared<bool>(false);
    ASSERT_TRUE(base::PostTaskToThread(base::THREAD_UI, base::NewClosureTask([ran] { *ran = true; })));
    ASSERT_TRUE(RunUntil([ran] { return *ran; }));
  }
  // The requests once |count| have come and nothing more can: every report
  // task queued has run and no report is in flight.
  std::vector<Json::Value> Arrived(size_t count) {
    EXPECT_TRUE(RunUntil([&] { return standin_.Requests(tag_).size() >= count; }));
    RunQueued();
    EXPECT_TRUE(RunUntil([this] { return sender_.Idle(); }));
    return standin_.Requests(tag_);
  }

  app::InstallSettings saved_settings_;
  std::string tag_;
  util::testing::ScopedTempDir temp_;
  app::InstallSettings settings_;
  std::unique_ptr<app::IAppConfig> profile_ = app::CreateAppConfigByName("Normal");
  app::CConfigFile config_;
  testing::FakeMachine machine_;
  JobReportSender sender_;
  StageServices services_;
  SessionState state_;
};

TEST_F(TelemetryTest, PassingSessionReportsInOrder) {
  ReportChecksPassed(state_, services_);
  Settle();
  ReportInstallStart(state_, services_);
  Settle();
  ReportInstallSuccess(state_, services_);
  Settle();
  std::vector<Json::Value> requests = Arrived(3);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(Path(requests[0]), "/api/token/file/v1_0/full/diagnose");
  EXPECT_EQ(ReportPairs(requests[0]),
            (Pairs{{"", ""}, {"result", "0"}, {"installType", "normal"}}));
  EXPECT_EQ(Path(requests[1]), "/api/token/file/v1_0/full/installstart");
  EXPECT_EQ(ReportPairs(requests[1]), (Pairs{{"installType", "normal"}}));
  EXPECT_EQ(Path(requests[2]), "/api/token/file/v1_0/full/installed");
  EXPECT_EQ(ReportPairs(requests[2]), (Pairs{{"executeResult", "0"}}));
  // Every report carries the signed common parameters first.
  EXPECT_EQ(standin::LoggedPairs(requests[0]["params"])[0].first, "accessToken");
}

// A report posted to the UI thread just before the jobs are shut down (the
// window closing) finds no jobs when its task runs: nothing is sent, and no
// freed job is touched. Once its task has run, a report sent through other
// jobs arrives alone: one sent by the dropped task would have left first.
TEST_F(TelemetryTest, ReportPostedBeforeShutdownIsDropped) {
  ReportInstallStart(state_, services_);  // queued for the UI loop, not yet run
  sender_.Shutdown();
  RunQueued();
  EXPECT_TRUE(sender_.Idle());
  JobReportSender other;
  services_.reports = &other;
  ReportInstallSuccess(state_, services_);
  EXPECT_TRUE(RunUntil([&] { return !standin_.Requests(tag_).empty(); }));
  RunQueued();
  EXPECT_TRUE(RunUntil([&] { return other.Idle(); }));
  other.Shutdown();
  services_.reports = &sender_;
  const std::vector<Json::Value> requests = standin_.Requests(tag_);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(Path(requests[0]), "/api/token/file/v1_0/full/installed");
}

TEST_F(TelemetryTest, OverlayAndFailureReports) {
  state_.overlay = true;
  state_.failure_message = "CPU";
  ReportCheckFailure(state_, services_);
  Settle();
  ReportInstallStart(state_, services_);
  Settle();
  ReportInstallFailure(state_, services_, ExtractionCodeText(22, true, false));
  Settle();
  std::vector<Json::Value> requests = Arrived(3);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(Path(requests[0]), "/api/token/file/v1_0/full/diagnose");
  EXPECT_EQ(ReportPairs(requests[0]),
            (Pairs{{"failMsg", "CPU"}, {"result", "1"}, {"installType", "overlay"}}));
  EXPECT_EQ(ReportPairs(requests[1]), (Pairs{{"installType", "overlay"}}));
  EXPECT_EQ(Path(requests[2]), "/api/token/file/v1_0/full/installed");
  EXPECT_EQ(ReportPairs(requests[2]), (Pairs{{"failMsg", "16052"}, {"executeResult", "1"}}));
}

TEST_F(TelemetryTest, ConfigurationLanguageAndItsNumericErrNo) {
  net::SetApiBaseUrl(standin_.HttpBase("tag=" + tag_ + ",lan=vyn_en"));
  EXPECT_TRUE(QueryApiConfig(state_, services_));
  EXPECT_EQ(state_.configured_language, L"vyn_en");
  std::vector<Json::Value> requests = standin_.Requests(tag_);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(Path(requests[0]), "/api/token/file/v1_0/config");
  EXPECT_EQ(ReportPairs(requests[0]), (Pairs{{"type", "1"}}));

  // "errNo" as the number 0 is not accepted.
  state_.configured_language.clear();
  net::SetApiBaseUrl(standin_.HttpBase("tag=" + tag_ + ",lan=vyn_tw,errno_number"));
  EXPECT_FALSE(QueryApiConfig(state_, services_));
  EXPECT_EQ(state_.configured_language, L"");
}

TEST_F(TelemetryTest, PixelOnlyWhenSilentAndTagged) {
  settings_.pixel_tag = L"abc123";
  settings_.silent = false;
  EXPECT_FALSE(SendConversionPixel(state_, services_));
  settings_.silent = true;
  settings_.pixel_tag.clear();
  EXPECT_FALSE(SendConversionPixel(state_, services_));
  EXPECT_TRUE(standin_.Requests(tag_).empty());
  EXPECT_FALSE(util::testing::Exists(temp_.Join(L"util_conf.ini")));

  settings_.pixel_tag = L"abc123";
  EXPECT_TRUE(SendConversionPixel(state_, services_));
  // The tag is stored before the pixel is called.
  EXPECT_EQ(config_.ReadString("Pixel", "psh", util::WideToAnsi(temp_.Join(L"util_conf.ini")).c_str()),
            "abc123");
  std::vector<Json::Value> requests = standin_.Requests(tag_);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(Path(requests[0]), "/");
  EXPECT_EQ(standin::LoggedPairs(requests[0]["params"]),
            (Pairs{{"psh", "abc123"}, {"conv_type", "install"}}));
}

}  // namespace
}  // namespace stages
