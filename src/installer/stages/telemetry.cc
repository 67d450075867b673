/*
 * Builds the query addresses of the install reports, the configuration query and the conversion
 * pixel, and sends them through services.reports, which each sending operation checks for null
 * first. The report operations hand an address to Send as a kReport or kFailure job and return at
 * once, while QueryApiConfig and SendConversionPixel call Get and wait for the reply. The failure
 * reports prefix state.failure_message with "failMsg=" before building their address, so the
 * address functions that read it expect the prefix already in place. ExtractionCodeText and
 * ExtractionPromptKey turn a payload extraction result into the code text sent as a failure and
 * the key of its prompt.
 */
#include "installer/stages/telemetry.h"

#include "app/config_file.h"
#include "app/install_settings.h"
#include "installer/stage_log.h"
#include "net/api/api_common_params.h"
#include "net/api/api_reply.h"
#include "net/api/api_settings.h"
#include "util/text_convert.h"

namespace stages {

// state.overlay picks "overlay"; every other session reports "normal".
std::string InstallType(const SessionState& state) { return state.overlay ? "overlay" : "normal"; }

std::string ExtractionCodeText(int r, bool payload_written, bool payload_file_present) {
  switch (r) {
    case 11: return "1601";
    case 1: return "1602";
    case 2: return "1603";
    case 21: return "1604";
    // The tests run from both flags false downwards, so each of the four flag pairs gets its own
    // code; e.g. written=true, present=false passes the first two tests and returns "16052".
    case 22:
      if (!payload_written && !payload_file_present) return "16053";
      if (!payload_written) return "16051";
      if (!payload_file_present) return "16052";
      return "1605";
    default: return std::to_string(r);
  }
}

// Results 11 and 2 share the "Occupy" key; every other result, listed above or not, gets
// "Filedamage".
std::string ExtractionPromptKey(int r) { return r == 11 || r == 2 ? "Occupy" : "Filedamage"; }

std::string ChecksPassedAddress(const SessionState& state) {
  // The failure message is empty here, which leaves an empty pair ("&&")
  // before "result=0": the server expects exactly this shape.
  return net::ApiQueryAddress(net::kApiDiagnosePath, state.failure_message + "&result=0" +
                                                         "&installType=" + InstallType(state));
}

// Same shape as the passing address but with result=1; failure_message already holds
// "failMsg=<text>", so the text CPU in an overlay session gives
// failMsg=CPU&result=1&installType=overlay.
std::string CheckFailureAddress(const SessionState& state) {
  return net::ApiQueryAddress(net::kApiDiagnosePath, state.failure_message + "&result=1" +
                                                         "&installType=" + InstallType(state));
}

std::string InstallStartAddress(const SessionState& state) {
  return net::ApiQueryAddress(net::kApiInstallStartPath, "installType=" + InstallType(state));
}

std::string InstallSuccessAddress() {
  return net::ApiQueryAddress(net::kApiInstalledPath, "executeResult=0");
}

std::string InstallFailureAddress(const SessionState& state) {
  // Only the installed path and executeResult=1 follow the prefixed message; no install type is
  // sent here.
  return net::ApiQueryAddress(net::kApiInstalledPath, state.failure_message + "&executeResult=1");
}

std::string ConfigAddress() { return net::ApiQueryAddress(net::kApiConfigPath, "type=1"); }

// Built on the pixel base URL rather than through ApiQueryAddress, so it carries just psh and
// conv_type; the wide tag is narrowed with WideToAnsi.
std::string PixelAddress(const std::wstring& pixel_tag) {
  return net::PixelBaseUrl() + "/?psh=" + util::WideToAnsi(pixel_tag) + "&conv_type=install";
}

void ReportCheckFailure(SessionState& state, StageServices& services) {
  // The prefix is written into the session state itself, which is why CheckFailureAddress, reading
  // failure_message, is called after this line.
  state.failure_message = "failMsg=" + state.failure_message;
  if (services.reports) services.reports->Send(ReportJob::kFailure, CheckFailureAddress(state));
}

void ReportChecksPassed(SessionState& state, StageServices& services) {
  std::string url = ChecksPassedAddress(state);
  // Only the address with its access token masked goes to the log.
  STAGE_LOG(kDebugOnly, "UpLoadStart :Url" + net::MaskAccessToken(url));
  if (services.reports) services.reports->Send(ReportJob::kReport, url);
}

void ReportInstallStart(SessionState& state, StageServices& services) {
  std::string url = InstallStartAddress(state);
  STAGE_LOG(kDebugOnly, "UpLoadInstallStart :Url" + net::MaskAccessToken(url));
  if (services.reports) services.reports->Send(ReportJob::kReport, url);
}

void ReportInstallSuccess(SessionState&, StageServices& services) {
  if (services.reports) services.reports->Send(ReportJob::kReport, InstallSuccessAddress());
}

void ReportInstallFailure(SessionState& state, StageServices& services, const std::string& text) {
  // Unlike ReportCheckFailure, the earlier failure_message is replaced by |text| rather than
  // prefixed.
  state.failure_message = "failMsg=" + text;
  if (services.reports) services.reports->Send(ReportJob::kFailure, InstallFailureAddress(state));
}

bool QueryApiConfig(SessionState& state, StageServices& services) {
  if (!services.reports) return false;
  std::string reply;
  // Get blocks for the reply; any nonzero result ends the query after logging, before parsing.
  int result = services.reports->Get(ConfigAddress(), &reply);
  STAGE_LOG(kDebugOnly, "get config info:" + reply);
  if (result != 0) return false;
  net::ApiReply parsed;
  if (!parsed.Parse(reply)) {
    STAGE_LOG(kAlways, "request config info failed.");
    return false;
  }
  // errNo has to be a JSON string: a numeric 0 fails here although its value would match.
  if (!parsed.err_no_is_string()) {
    STAGE_LOG(kDebugOnly, "get config info failed");
    return false;
  }
  if (parsed.err_no() != "0") return false;
  const Json::Value& data = parsed.ret_data();
  if (!data.isObject()) return false;
  const Json::Value& info = data["configInfo"];
  // configured_language is written only when every check passes, so any failed query leaves it as
  // it was.
  if (!info.isObject() || !info["lan"].isString()) return false;
  state.configured_language = util::Utf8ToWide(info["lan"].asString());
  return true;
}

bool SendConversionPixel(SessionState&, StageServices& services) {
  const app::InstallSettings& settings = *services.settings;
  // Nothing is written or requested unless both hold; the tag goes into util_conf.ini before the
  // request, so it stays stored whatever the pixel replies.
  if (!settings.silent || settings.pixel_tag.empty()) return false;
  const std::wstring util_conf = settings.user_data_folder + L"\\util_conf.ini";
  services.config_files->WriteString(L"Pixel", L"psh", settings.pixel_tag.c_str(),
                                     util_conf.c_str());
  std::string reply;
  // The Get result is ignored, so true says only that both conditions held and the tag was stored.
  if (services.reports) (void)services.reports->Get(PixelAddress(settings.pixel_tag), &reply);
  STAGE_LOG(kAlways, "pixel response is:" + reply);
  return true;
}

}  // namespace stages
