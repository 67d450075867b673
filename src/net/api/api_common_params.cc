/*
 * Builds the common query string of the vendor API from a snapshot of the install settings and the
 * clock, signs it with MD5 over the signing text, and joins it to the base address for request
 * URLs. CurrentApiParamValues gathers the values, BuildApiCommonParams orders and signs them, and
 * ApiQueryAddress appends them to a path. The only shared state is the clock override, an atomic
 * set and cleared by ScopedApiClockForTesting.
 */
#include "net/api/api_common_params.h"

#include <atomic>
#include <ctime>

#include "app/install_settings.h"
#include "net/api/api_settings.h"
#include "util/md5.h"
#include "util/text_convert.h"
#include "util/windows_version.h"

namespace net {
namespace {

// A negative value means "use the real clock".
std::atomic<int64_t> g_fixed_clock{-1};

int64_t Now() {
  int64_t fixed = g_fixed_clock.load();
  return fixed >= 0 ? fixed : static_cast<int64_t>(std::time(nullptr));
}

}  // namespace

std::string ApiSigningText(const ApiParamValues& v) {
  return "accessToken=" + v.access_token + "_accessSecret=" + v.access_secret +
         "_macAddress=" + v.mac_address + "_timestamp=" + std::to_string(v.timestamp);
}

std::string ApiSignature(const ApiParamValues& values) {
  // Md5HexString hashes at most the first 259 characters, the size of the
  // signing buffer the server side agreed on.
  return util::Md5HexString(ApiSigningText(values));
}

std::string BuildApiCommonParams(const ApiParamValues& v) {
  std::string query;
  query.reserve(400);
  query += "accessToken=" + v.access_token;
  query += "&macAddress=" + v.mac_address;
  // A fixed text; the player version from the settings goes out as innerVersion.
  query += "&playerVersion=0.2";
  query += "&platform=" + v.platform;
  query += "&timestamp=" + std::to_string(v.timestamp);
  query += "&reservedField=[]";
  // The signature is computed from the same values, so its timestamp matches the one sent above.
  query += "&sign=" + ApiSignature(v);
  query += "&lan=" + v.language;
  query += "&innerVersion=" + v.player_version;
  query += "&version=" + v.installer_version;
  return query;
}

ApiParamValues CurrentApiParamValues() {
  const app::InstallSettings& settings = app::GetInstallSettings();
  ApiParamValues v;
  v.access_token = app::EffectiveApiToken(settings);
  v.access_secret = app::EffectiveApiSecret(settings);
  v.mac_address = settings.mac_address;
  v.platform = util::GetPlatformName();
  v.timestamp = Now();
  v.language = util::WideToAnsi(settings.language_code_wide);
  v.player_version = settings.player_version;
  v.installer_version = settings.installer_version;
  return v;
}

std::string ApiCommonParams() { return BuildApiCommonParams(CurrentApiParamValues()); }

std::string ApiQueryAddress(std::string_view path, std::string_view extra) {
  std::string url = ApiBaseUrl();
  url += path;
  url += ApiCommonParams();
  if (!extra.empty()) {
    url += '&';
    url += extra;
  }
  return url;
}

std::string ApiImageListAddress() { return ApiBaseUrl() + kApiImageListPath; }

// Keeps each "accessToken=" key and skips its value up to the next "&" or the end;
// "p?accessToken=XY&b=1" becomes "p?accessToken=&b=1".
std::string MaskAccessToken(std::string_view url) {
  static constexpr std::string_view kKey = "accessToken=";
  std::string masked;
  size_t from = 0;
  for (;;) {
    size_t key = url.find(kKey, from);
    if (key == std::string_view::npos) break;
    size_t value = key + kKey.size();
    masked.append(url.substr(from, value - from));
    size_t end = url.find('&', value);
    from = end == std::string_view::npos ? url.size() : end;
  }
  masked.append(url.substr(from));
  return masked;
}

ScopedApiClockForTesting::ScopedApiClockForTesting(int64_t fixed_seconds) {
  g_fixed_clock.store(fixed_seconds);
}

// Goes back to the real clock rather than to any value an outer scope had set.
ScopedApiClockForTesting::~ScopedApiClockForTesting() { g_fixed_clock.store(-1); }

}  // namespace net
