// Transfers: params, api get|post|download (and fetch, over the URL fetcher).
#include <windows.h>

#include <string>

#include "app/build_settings.h"
#include "app/command_line.h"
#include "app/install_settings.h"
#include "net/api/api_common_params.h"
#include "net/api/api_settings.h"
#include "net/api/api_web_client.h"
#include "tools/vyntool/command.h"
#include "util/file_version.h"
#include "util/mac_address.h"
#include "util/text_convert.h"

namespace vyntool {
namespace {

// The settings the API parameters read, filled as VynPack's start-up fills
// them (build settings, an empty command line, MAC text, own file version).
void PrepareApiSettings() {
  app::InstallSettings& settings = app::GetInstallSettings();
  (void)app::ReadBuildSettings(settings);
  app::ParseCommandLine(settings, L"VynPack.exe");
  if (!settings.prompt_file.empty()) ::DeleteFileW(settings.prompt_file.c_str());
  settings.mac_address = util::GetMacAddressText();
  settings.installer_version = util::WideToAnsi(util::GetModuleVersionText(::GetModuleHandleW(nullptr)));
}

int RunParams(const Args& args) {
  if (!args.empty()) return Usage("params");
  PrepareApiSettings();
  PrintLine(net::MaskAccessToken(net::ApiCommonParams()));
  return 0;
}

// "--cafile=FILE" before the other arguments sets the CA bundle; a URL that
// starts with "/" is a path on the API host (query paths end in "?" and get
// the common parameters, the image list path gets them as its POST body).
int RunApi(const Args& raw_args) {
  Args args = raw_args;
  PrepareApiSettings();
  while (!args.empty() && args.front().rfind(L"--", 0) == 0) {
    const std::wstring& option = args.front();
    if (option.rfind(L"--cafile=", 0) == 0) {
      net::SetApiCaBundle(util::WideToUtf8(option.substr(9)));
    } else if (option.rfind(L"--base=", 0) == 0) {
      net::SetApiBaseUrl(util::WideToUtf8(option.substr(7)));
    } else {
      return Usage("api");
    }
    args.erase(args.begin());
  }
  if (args.size() < 2 || args.size() > 3) return Usage("api");
  const std::wstring& verb = args[0];
  std::string url = util::WideToUtf8(args[1]);
  std::string extra = args.size() == 3 ? util::WideToUtf8(args[2]) : std::string();
  bool on_api_host = !url.empty() && url[0] == '/';

  net::ApiWebClient client;
  if (verb == L"get") {
    if (on_api_host) url = net::ApiQueryAddress(url, extra);
    else if (args.size() == 3) return Usage("api");
    PrintLine("url=" + net::MaskAccessToken(url));
    std::string reply;
    int result = client.Get(url, reply);
    PrintLine("result=" + std::to_string(result));
    PrintLine(reply);
    return result == 0 ? 0 : 1;
  }
  if (verb == L"post") {
    std::string body = args.size() == 3 ? extra : net::ApiCommonParams();
    if (on_api_host) url = net::ApiBaseUrl() + url;
    PrintLine("url=" + net::MaskAccessToken(url));
    std::string reply;
    int result = client.Post(url, body, reply);
    PrintLine("result=" + std::to_string(result));
    PrintLine(reply);
    return result == 0 ? 0 : 1;
  }
  if (verb == L"download" && args.size() == 3) {
    if (on_api_host) url = net::ApiBaseUrl() + url;
    PrintLine("url=" + net::MaskAccessToken(url));
    bool ok = client.Download(url, util::WideToAnsi(args[2]));
    PrintLine(std::string("ok=") + (ok ? "1" : "0"));
    return ok ? 0 : 1;
  }
  return Usage("api");
}

VYNTOOL_COMMAND("params", "", RunParams);
VYNTOOL_COMMAND("api",
                "[--cafile=FILE] [--base=URL] get URL | post URL [BODY] | download URL FILE "
                "(URL \"/path\" = on the API host)",
                RunApi);

}  // namespace
}  // namespace vyntool
