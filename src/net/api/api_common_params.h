// The query parameters every vendor API request carries, and the request
// addresses built from them.
//
// Ten pairs identify the installation, the machine and the moment; "sign="
// is a keyed MD5 over four of them and the access secret, which itself never
// leaves the machine. Values go in exactly as they are: nothing is
// percent-encoded (the server expects the raw text), neither here nor in the
// extra pairs callers append. (ApiWebClient encodes only the bytes libcurl
// refuses, such as a blank: url_escape.h.)
//
// Threading: everything here may be called on any thread once start-up has
// filled the install settings.
#ifndef VYN_NET_API_API_COMMON_PARAMS_H_
#define VYN_NET_API_API_COMMON_PARAMS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace net {

// Endpoint paths on the vendor API host. Query endpoints end in "?".
inline constexpr char kApiInitialPath[] = "/api/token/file/v1_0/infor?";
inline constexpr char kApiInstallStartPath[] = "/api/token/file/v1_0/full/installstart?";
inline constexpr char kApiInstalledPath[] = "/api/token/file/v1_0/full/installed?";
inline constexpr char kApiDiagnosePath[] = "/api/token/file/v1_0/full/diagnose?";
inline constexpr char kApiConfigPath[] = "/api/token/file/v1_0/config?";
inline constexpr char kApiOfferQueryPath[] = "/api/token/rise/install/query?";
inline constexpr char kApiAdShowedPath[] = "/api/token/file/v1_0/full/adshowed?";
inline constexpr char kApiAdAcceptPath[] = "/api/token/file/v1_0/full/adaccept?";
inline constexpr char kApiAdRejectPath[] = "/api/token/file/v1_0/full/adreject?";
// The image list takes the common parameters as its POST body instead.
inline constexpr char kApiImageListPath[] = "/api/token/simulator/v8_0/romsurl";

// Everything one parameter string is made of, already chosen and formatted.
struct ApiParamValues {
  std::string access_token;
  std::string access_secret;  // enters the signature only
  std::string mac_address;
  std::string platform;        // "Windows10", "unknown", ...
  int64_t timestamp = 0;       // seconds since 1970-01-01 00:00 UTC
  std::string language;        // "vyn_cn", 8-bit
  std::string player_version;  // may be empty
  std::string installer_version;
};

// "accessToken=T_accessSecret=S_macAddress=M_timestamp=N".
std::string ApiSigningText(const ApiParamValues& values);
// 32 lower-case hex digits: MD5 of the signing text cut to 259 characters.
std::string ApiSignature(const ApiParamValues& values);
// The ten pairs joined by "&", in their fixed order.
std::string BuildApiCommonParams(const ApiParamValues& values);

// The values in force now: credentials (build-settings overrides chosen at
// every call), the MAC text computed at start-up, the platform name, the
// language, the versions, and the clock.
ApiParamValues CurrentApiParamValues();
// BuildApiCommonParams(CurrentApiParamValues()): a fresh timestamp and
// signature on every call.
std::string ApiCommonParams();

// ApiBaseUrl() + |path| + ApiCommonParams(), then "&" + |extra| when |extra|
// is not empty.
std::string ApiQueryAddress(std::string_view path, std::string_view extra = {});
// ApiBaseUrl() + kApiImageListPath.
std::string ApiImageListAddress();

// |url| with the value of "accessToken=" left out, for log lines.
std::string MaskAccessToken(std::string_view url);

// Replaces the clock of CurrentApiParamValues while alive (tests only).
class ScopedApiClockForTesting {
 public:
  explicit ScopedApiClockForTesting(int64_t fixed_seconds);
  ~ScopedApiClockForTesting();
  ScopedApiClockForTesting(const ScopedApiClockForTesting&) = delete;
  ScopedApiClockForTesting& operator=(const ScopedApiClockForTesting&) = delete;
};

}  // namespace net

#endif  // VYN_NET_API_API_COMMON_PARAMS_H_
