// ApiWebClient against the real stand-in on loopback (ctest fixture
// "api_standin"): what goes over the wire, how replies and failures come
// back, and TLS verification with the stand-in's test CA.
#include "net/api/api_web_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/install_settings.h"
#include "net/api/api_common_params.h"
#include "net/api/api_reply.h"
#include "net/api/api_settings.h"
#include "net/stall_server.h"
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
constexpr int kCurlWriteError = 23;

class ApiWebClientTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(standin_.ok());
    saved_settings_ = app::GetInstallSettings();
    saved_base_ = ApiBaseUrl();
    saved_ca_ = ApiCaBundle();
    // Credentials the stand-in knows (the demo standard set).
    app::InstallSettings& s = app::GetInstallSettings();
    standin::UseDemoCredentials(s);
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

// libcurl refuses a URL with a blank before sending anything; the client
// sends the blank as %20 and nothing else changes, the signature included.
TEST_F(ApiWebClientTest, ValuesWithBlanksReachTheServerEncoded) {
  std::string tag = UniqueTag();
  SetApiBaseUrl(standin_.HttpsBase("tag=" + tag));
  app::GetInstallSettings().language_code_wide = L"vyn cn";
  std::string reply;
  ApiWebClient client;
  ASSERT_EQ(client.Get(ApiQueryAddress(kApiConfigPath, "type=1&note=two words"), reply), kCurlOk);
  ApiReply parsed;
  EXPECT_TRUE(CheckApiReply(reply, &parsed)) << reply;
  // The conversion pixel: another host in the product, no common parameters.
  std::string pixel_reply;
  ASSERT_EQ(client.Get(standin_.HttpsUrl("/?psh=partner tag 7", "tag=" + tag), pixel_reply),
            kCurlOk);
  EXPECT_EQ(pixel_reply, "ok");

  std::vector<Json::Value> seen = standin_.Requests(tag);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0]["sign_ok"].asBool()) << seen[0]["sign_error"].asString();
  auto pairs = standin::LoggedPairs(seen[0]["params"]);
  ASSERT_EQ(pairs.size(), 12u);
  EXPECT_EQ(pairs[7], std::make_pair(std::string("lan"), std::string("vyn%20cn")));
  EXPECT_EQ(pairs[11], std::make_pair(std::string("note"), std::string("two%20words")));
  EXPECT_EQ(seen[1]["query"].asString(), "psh=partner%20tag%207");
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

// A client that forgot to sign gets the error reply a real signed API gives,
// on every "/api/" endpoint; the conversion pixel is not signed.
TEST_F(ApiWebClientTest, UnsignedRequestIsRefused) {
  std::string tag = UniqueTag();
  for (const char* path : {"/api/token/file/v1_0/config?type=1", "/api/token/file/v1_0/infor?",
                           "/api/token/rise/install/query?"}) {
    std::string reply;
    ApiWebClient client;
    ASSERT_EQ(client.Get(standin_.HttpsUrl(path, "tag=" + tag), reply), kCurlOk) << path;
    ApiReply parsed;
    EXPECT_FALSE(CheckApiReply(reply, &parsed)) << path << ": " << reply;
    EXPECT_NE(reply.find("\"errNo\": \"10001\""), std::string::npos) << reply;
  }
  std::string body_reply;
  ApiWebClient client;
  ASSERT_EQ(client.Post(standin_.HttpsUrl(kApiImageListPath, "tag=" + tag), "", body_reply),
            kCurlOk);
  ApiReply parsed;
  EXPECT_FALSE(CheckApiReply(body_reply, &parsed)) << body_reply;

  std::vector<Json::Value> seen = standin_.Requests(tag);
  ASSERT_EQ(seen.size(), 4u);
  for (const Json::Value& request : seen) {
    EXPECT_FALSE(request["sign_ok"].asBool()) << request["path"].asString();
    EXPECT_EQ(request["sign_error"].asString(), "unsigned request");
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
    SetApiBaseUrl(standin_.HttpBase(c.switches));
    std::string reply;
    ApiWebClient client;
    EXPECT_EQ(client.Get(ApiQueryAddress(kApiInitialPath), reply), c.code) << c.switches;
    EXPECT_EQ(reply, "");
  }
}

// A server that accepts and never answers, and one that answers one byte a
// second: every operation ends at its own time-out (3 s for Get and Post,
// 10 s for Download), not when the server lets go. The margin is generous:
// what it catches is a call that waits for the server.
TEST_F(ApiWebClientTest, AStallingServerEndsTheRequestAtItsTimeout) {
  using Clock = std::chrono::steady_clock;
  for (StallServer::Mode mode : {StallServer::Mode::kSilent, StallServer::Mode::kDrip}) {
    StallServer server(mode);
    ASSERT_TRUE(server.ok());
    const char* name = mode == StallServer::Mode::kSilent ? "silent" : "drip";
    ApiWebClient client;
    for (bool post : {false, true}) {
      std::string reply;
      const Clock::time_point start = Clock::now();
      const int code = post ? client.Post(server.Url("/p"), "a=1", reply)
                            : client.Get(server.Url("/g"), reply);
      const auto seconds = std::chrono::duration<double>(Clock::now() - start).count();
      EXPECT_EQ(code, kCurlTimedOut) << name << (post ? " post" : " get");
      EXPECT_LT(seconds, 3 + 4) << name << (post ? " post" : " get");
    }
    const std::wstring target = standin_.ServedFilePath("api_stall.out");
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(client.Download(server.Url("/d"), target)) << name;
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 10 + 4) << name;
    EXPECT_GE(server.accepted(), 3) << name;
  }
}

// A reply body kept in memory stops at 1 MiB: one byte more ends the
// transfer with a write error, keeping what arrived before the cap.
TEST_F(ApiWebClientTest, ReplyBodiesAreCappedAtOneMebibyte) {
  constexpr size_t kCap = 1 << 20;
  const std::string content(kCap + 1, 'r');
  ASSERT_TRUE(standin_.WriteServedFile("api_big_reply.bin", content));
  ASSERT_TRUE(standin_.WriteServedFile("api_cap_reply.bin", content.substr(0, kCap)));
  ApiWebClient client;
  std::string at_cap = "kept:";
  EXPECT_EQ(client.Get(standin_.HttpUrl("/files/api_cap_reply.bin"), at_cap), kCurlOk);
  EXPECT_EQ(at_cap.size(), 5 + kCap);
  std::string over = "kept:";
  EXPECT_EQ(client.Get(standin_.HttpUrl("/files/api_big_reply.bin"), over), kCurlWriteError);
  EXPECT_EQ(over.rfind("kept:", 0), 0u);
  EXPECT_LE(over.size(), 5 + kCap);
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
  // A name outside the code page (the offer tool's zip lies in the user's
  // profile): the file is made under exactly that name.
  std::wstring target = standin_.ServedFilePath("api_download_\xc5\x81\xc3\xb3d\xc5\xba_\xd0\x9f\xd1\x80.out");
  {
    std::ofstream stale(std::filesystem::path(target), std::ios::binary);
    stale << std::string(500000, 'x');  // longer than the download: must not survive
  }
  ApiWebClient client;
  ASSERT_TRUE(client.Download(standin_.HttpsUrl("/files/api_download.bin"), target));
  {
    std::ifstream in(std::filesystem::path(target), std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_TRUE(got.str() == content) << "size " << got.str().size();
  }

  EXPECT_FALSE(client.Download(standin_.HttpUrl("/files/api_download.bin", "close"), target));
  ::DeleteFileW(target.c_str());
}

TEST_F(ApiWebClientTest, DownloadIntoALockedFileFailsWithoutARequest) {
  std::string tag = UniqueTag();
  std::wstring target = standin_.ServedFilePath("api_locked.out");
  util::ScopedFileHandle lock(::CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(lock.is_valid());
  ApiWebClient client;
  EXPECT_FALSE(client.Download(standin_.HttpUrl("/files/api_download.bin", "tag=" + tag), target));
  EXPECT_TRUE(standin_.Requests(tag).empty());
}

}  // namespace
}  // namespace net
