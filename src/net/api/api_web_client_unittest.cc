// ApiWebClient against the real stand-in on loopback (ctest fixture
// "api_standin"): what goes over the wire, how replies and failures come
// back, and TLS verification with the stand-in's test CA.
#include "net/api/api_web_client.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/install_settings.h"
#include "net/api/api_common_params.h"
#include "net/api/api_reply.h"
#include "net/api/api_settings.h"
#include "standins/api_server/api_standin_client.h"
#include "util/scoped_handle.h"
#include "util/text_convert.h"

namespace net {
namespace {

using standin::ApiStandin;
using standin::UniqueTag;

constexpr int kCurlOk = 0;
constexpr int kCurlGotNothing = 52;
constexpr int kCurlTimedOut = 28;
constexpr int kCurlPeerFailedVerification = 60;

class ApiWebClientTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(standin_.ok());
    saved_settings_ = app::GetInstallSettings();
    saved_base_ = ApiBaseUrl();
    saved_ca_ = ApiCaBundle();
    // Credentials the stand-in knows (the demo standard set).
    app::InstallSettings& s = app::GetInstallSettings();
    s.api_access_token = "DE0000000000000000000000000000A1";
    s.api_access_secret = "DE0000000000000000000000000000A3";
    s.api_token_override.clear();
    s.api_secret_override.clear();
    s.mac_address = "00:1A:2B:3C:4D:5E";
    s.installer_version = "7.0.6.2000";
    SetApiCaBundle(standin_.ca_file());
  }
  void TearDown() override {
    app::GetInstallSettings() = saved_settings_;
    SetApiBaseUrl(saved_base_);
    SetApiCaBundle(saved_ca_);
  }

  const ApiStandin& standin_ = ApiStandin::Get();
  app::InstallSettings saved_settings_;
  std::string saved_base_;
  std::string saved_ca_;
};

TEST_F(ApiWebClientTest, SignedGetReachesTheServerAsBuilt) {
  std::string tag = UniqueTag();
  SetApiBaseUrl(standin_.HttpsBase("tag=" + tag));
  ScopedApiClockForTesting clock(1800000000);
  std::string url = ApiQueryAddress(kApiConfigPath, "type=1");
  std::string reply = "kept:";
  ApiWebClient client;
  ASSERT_EQ(client.Get(url, reply), kCurlOk);

  ASSERT_EQ(reply.rfind("kept:", 0), 0u);  // appended, not replaced
  ApiReply parsed;
  ASSERT_TRUE(CheckApiReply(reply.substr(5), &parsed)) << reply;
  EXPECT_EQ(parsed.ret_data()["configInfo"]["lan"].asString(), "vyn_cn");

  std::vector<Json::Value> seen = standin_.Requests(tag);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]["method"].asString(), "GET");
  EXPECT_EQ(seen[0]["path"].asString(), "/api/token/file/v1_0/config");
  EXPECT_TRUE(seen[0]["sign_ok"].asBool()) << seen[0]["sign_error"].asString();
  auto pairs = standin::LoggedPairs(seen[0]["params"]);
  const char* keys[] = {"accessToken", "macAddress", "playerVersion", "platform", "timestamp",
                        "reservedField", "sign", "lan", "innerVersion", "version", "type"};
  ASSERT_EQ(pairs.size(), std::size(keys));
  for (size_t i = 0; i < pairs.size(); ++i) EXPECT_EQ(pairs[i].first, keys[i]);
  EXPECT_EQ(pairs[4].second, "1800000000");
  EXPECT_EQ(pairs[10].second, "1");
  EXPECT_EQ(seen[0]["query"].asString().find("DE0000000000000000000000000000A3"),
            std::string::npos);
}

TEST_F(ApiWebClientTest, PostSendsTheCommonParametersAsAFormBody) {
  std::string tag = UniqueTag();
  SetApiBaseUrl(standin_.HttpsBase("tag=" + tag));
  std::string body = ApiCommonParams();
  std::string reply;
  ApiWebClient client;
  ASSERT_EQ(client.Post(ApiImageListAddress(), body, reply), kCurlOk);
  ApiReply parsed;
  ASSERT_TRUE(CheckApiReply(reply, &parsed)) << reply;
  EXPECT_TRUE(parsed.ret_data().isArray());

  std::vector<Json::Value> seen = standin_.Requests(tag);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]["method"].asString(), "POST");
  EXPECT_EQ(seen[0]["query"].asString(), "");
  EXPECT_EQ(seen[0]["body"].asString(), body);
  EXPECT_EQ(seen[0]["headers"]["content-type"].asString(), "application/x-www-form-urlencoded");
  EXPECT_TRUE(seen[0]["sign_ok"].asBool()) << seen[0]["sign_error"].asString();
}

TEST_F(ApiWebClientTest, StatusIsNotExaminedOnlyTheBody) {
  struct Case {
    const char* switches;
    bool reply_ok;
  } cases[] = {
      {"status=500", true},  // an error status with a good body passes
      {"errno=1", false},
      {"empty", false},
      {"garbage", false},
      {"status=404,errno=1", false},
  };
  for (const Case& c : cases) {
    SetApiBaseUrl(standin_.HttpsBase(c.switches));
    std::string reply;
    ApiWebClient client;
    EXPECT_EQ(client.Get(ApiQueryAddress(kApiConfigPath, "type=1"), reply), kCurlOk) << c.switches;
    ApiReply parsed;
    EXPECT_EQ(CheckApiReply(reply, &parsed), c.reply_ok) << c.switches << ": " << reply;
  }
}

TEST_F(ApiWebClientTest, TransportFailuresComeBackAsCurlCodes) {
  struct Case {
    const char* switches;
    int code;
  } cases[] = {
      {"close", kCurlGotNothing},
      {"slow=5000", kCurlTimedOut},  // the 3-second limit for the whole request
  };
  for (const Case& c : cases) {
    std::string reply;
    ApiWebClient client;
    EXPECT_EQ(client.Get(standin_.HttpUrl("/api/token/file/v1_0/infor?", c.switches), reply),
              c.code)
        << c.switches;
    EXPECT_EQ(reply, "");
  }
}

TEST_F(ApiWebClientTest, TlsVerifiesChainAndHostName) {
  std::string reply;
  ApiWebClient client;
  EXPECT_EQ(client.Get(standin_.HttpsUrl("/"), reply), kCurlOk);
  EXPECT_EQ(reply, "ok");
  // Same CA, certificate for another name.
  EXPECT_EQ(client.Get(standin_.WrongNameUrl("/"), reply), kCurlPeerFailedVerification);
  // A CA that did not sign the server's certificate.
  SetApiCaBundle(standin_.other_ca_file());
  EXPECT_EQ(client.Get(standin_.HttpsUrl("/"), reply), kCurlPeerFailedVerification);
}

TEST_F(ApiWebClientTest, DownloadWritesTheBodyToAFreshFile) {
  std::string content(300000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 251);
  ASSERT_TRUE(standin_.WriteServedFile("api_download.bin", content));
  std::wstring target = standin_.ServedFilePath("api_download.out");
  std::string target_a = util::WideToAnsi(target);
  {
    std::ofstream stale(target_a, std::ios::binary);
    stale << std::string(500000, 'x');  // longer than the download: must not survive
  }
  ApiWebClient client;
  ASSERT_TRUE(client.Download(standin_.HttpsUrl("/files/api_download.bin"), target_a));
  std::ifstream in(target_a, std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_TRUE(got.str() == content) << "size " << got.str().size();

  EXPECT_FALSE(client.Download(standin_.HttpUrl("/files/api_download.bin", "close"), target_a));
}

TEST_F(ApiWebClientTest, DownloadIntoALockedFileFailsWithoutARequest) {
  std::string tag = UniqueTag();
  std::wstring target = standin_.ServedFilePath("api_locked.out");
  util::ScopedFileHandle lock(::CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(lock.is_valid());
  ApiWebClient client;
  EXPECT_FALSE(client.Download(standin_.HttpUrl("/files/api_download.bin", "tag=" + tag),
                               util::WideToAnsi(target)));
  EXPECT_TRUE(standin_.Requests(tag).empty());
}

}  // namespace
}  // namespace net
