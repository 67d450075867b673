/*
 * Tests fix the vendor API's common query: ten pairs in a fixed order, a signature over an
 * underscore-joined text of four values and its length cap, values taken from the install settings
 * and their overrides, addresses built on the base URL, and access tokens masked in logged
 * addresses.
 */
#include "net/api/api_common_params.h"

#include <gtest/gtest.h>

#include "app/install_settings.h"
#include "net/api/api_settings.h"
#include "util/windows_version.h"

namespace net {
namespace {

ApiParamValues DemoValues() {
  ApiParamValues v;
  v.access_token = "DE0000000000000000000000000000A1";
  v.access_secret = "DE0000000000000000000000000000A3";
  v.mac_address = "00:1A:2B:3C:4D:5E";
  v.platform = "Windows10";
  v.timestamp = 1700000000;
  v.language = "vyn_cn";
  v.player_version = "7.0.6.2000";
  v.installer_version = "7.0.6.2000";
  return v;
}

// The signing text carries the secret but only four fields, joined by underscores; the query
// leaves the secret out, sends playerVersion as a fixed 0.2, and puts player_version in
// innerVersion and installer_version in version.
TEST(ApiCommonParamsTest, TenPairsInOrderSignedOverFourUnderscoreJoinedPairs) {
  ApiParamValues v = DemoValues();
  EXPECT_EQ(ApiSigningText(v),
            "accessToken=DE0000000000000000000000000000A1_accessSecret="
            "DE0000000000000000000000000000A3_macAddress=00:1A:2B:3C:4D:5E_timestamp=1700000000");
  // MD5 of the signing text above, computed independently.
  EXPECT_EQ(BuildApiCommonParams(v),
            "accessToken=DE0000000000000000000000000000A1&macAddress=00:1A:2B:3C:4D:5E"
            "&playerVersion=0.2&platform=Windows10&timestamp=1700000000&reservedField=[]"
            "&sign=a057a0bdc2bf31617f2d8448cea56095&lan=vyn_cn&innerVersion=7.0.6.2000"
            "&version=7.0.6.2000");
}

// Worked length: accessToken= plus 200 gives 212, _accessSecret=SECRET 232, _macAddress= plus 17
// gives 261, _timestamp= plus ten digits 282; hashing stops at 259, inside the MAC address, so its
// last two characters and the timestamp are left out.
TEST(ApiCommonParamsTest, LongSigningTextIsHashedOverItsFirst259Characters) {
  ApiParamValues v = DemoValues();
  v.access_token = std::string(200, 'T');
  v.access_secret = "SECRET";
  ASSERT_EQ(ApiSigningText(v).size(), 282u);
  EXPECT_EQ(ApiSignature(v), "69a74e8ae8b4ca07e31f466c672bf5b3");  // MD5 of the first 259
}

// A blank, '&' and '=' in a value go out unescaped, and an empty value still yields its key with
// nothing after the '='.
TEST(ApiCommonParamsTest, ValuesGoOutUnescapedAndTheSecretNever) {
  ApiParamValues v = DemoValues();
  v.language = "a b&c=d";
  v.player_version = "";
  std::string query = BuildApiCommonParams(v);
  EXPECT_NE(query.find("&lan=a b&c=d&innerVersion=&version="), std::string::npos) << query;
  EXPECT_EQ(query.find(v.access_secret), std::string::npos);
}

// The install settings are process-wide; restore what a test changes.
class CurrentValuesTest : public testing::Test {
 protected:
  void SetUp() override { saved_ = app::GetInstallSettings(); }
  void TearDown() override { app::GetInstallSettings() = saved_; }
  app::InstallSettings saved_;
};

// Each override replaces its own profile credential when it is not empty; the fixed clock gives
// CurrentApiParamValues and ApiCommonParams the same timestamp, so the query can be checked
// against ApiSignature(v).
TEST_F(CurrentValuesTest, OverridesReplaceTheProfileCredentialsOnlyWhenNotEmpty) {
  struct Case {
    const char* token_override;
    const char* secret_override;
    const char* token;
    const char* secret;
  } cases[] = {
      {"", "", "PROFILETOKEN", "PROFILESECRET"},
      {"OVERTOKEN", "", "OVERTOKEN", "PROFILESECRET"},
      {"", "OVERSECRET", "PROFILETOKEN", "OVERSECRET"},
      {"OVERTOKEN", "OVERSECRET", "OVERTOKEN", "OVERSECRET"},
  };
  app::InstallSettings& s = app::GetInstallSettings();
  s.api_access_token = "PROFILETOKEN";
  s.api_access_secret = "PROFILESECRET";
  s.mac_address = "11:22:33:44:55:66";
  s.language_code_wide = L"vyn_en";
  s.player_version = "7.1.0.1";
  s.installer_version = "7.0.6.2000";
  ScopedApiClockForTesting clock(1234567890);
  for (const Case& c : cases) {
    s.api_token_override = c.token_override;
    s.api_secret_override = c.secret_override;
    ApiParamValues v = CurrentApiParamValues();
    EXPECT_EQ(v.access_token, c.token);
    EXPECT_EQ(v.access_secret, c.secret);
    EXPECT_EQ(v.timestamp, 1234567890);
    std::string query = ApiCommonParams();
    // rfind at position 0 can match only at the start, so this checks that the query begins with
    // the whole expected text.
    EXPECT_EQ(query.rfind(std::string("accessToken=") + c.token + "&macAddress=11:22:33:44:55:66"
                          "&playerVersion=0.2&platform=" + util::GetPlatformName() +
                          "&timestamp=1234567890&reservedField=[]&sign=" + ApiSignature(v) +
                          "&lan=vyn_en&innerVersion=7.1.0.1&version=7.0.6.2000", 0),
              0u)
        << query;
  }
}

// An address is the base URL, the path, '?' and the ten pairs; an extra pair follows after '&',
// and the image list address carries no query.
TEST(ApiAddressTest, QueryAndImageListAddresses) {
  std::string saved = ApiBaseUrl();
  SetApiBaseUrl("https://api.example.test:8443");
  std::string plain = ApiQueryAddress(kApiOfferQueryPath);
  EXPECT_EQ(plain.rfind("https://api.example.test:8443/api/token/rise/install/query?accessToken=", 0),
            0u);
  EXPECT_EQ(plain.find("&version="), plain.rfind('&'));  // nothing follows the ten pairs
  std::string extra = ApiQueryAddress(kApiConfigPath, "type=1");
  EXPECT_EQ(extra.substr(extra.size() - 7), "&type=1");
  EXPECT_EQ(ApiImageListAddress(), "https://api.example.test:8443/api/token/simulator/v8_0/romsurl");
  SetApiBaseUrl(saved);
}

// Every accessToken value is emptied up to the next '&' or the end, repeats included; other pairs
// and an empty address stay as they are.
TEST(MaskAccessTokenTest, LeavesOutTheTokenValueOnly) {
  struct Case {
    const char* url;
    const char* masked;
  } cases[] = {
      {"https://h/p?accessToken=SECRET1&macAddress=M", "https://h/p?accessToken=&macAddress=M"},
      {"https://h/p?accessToken=SECRET1", "https://h/p?accessToken="},
      {"https://h/p?a=1&accessToken=X&b=2&accessToken=Y", "https://h/p?a=1&accessToken=&b=2&accessToken="},
      {"https://h/p?macAddress=M", "https://h/p?macAddress=M"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskAccessToken(c.url), c.masked) << c.url;
}

}  // namespace
}  // namespace net
