// Transfers: params, api get|post|download, fetch (one URLFetcher request).
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>

#include "app/build_settings.h"
#include "app/command_line.h"
#include "app/install_settings.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "base/thread.h"
#include "base/thread_registry.h"
#include "base/time_ticks.h"
#include "net/api/api_common_params.h"
#include "net/api/api_settings.h"
#include "net/api/api_web_client.h"
#include "net/url_fetcher.h"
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
  // Deletes a prompt file if the parsed settings name one.
  if (!settings.prompt_file.empty()) ::DeleteFileW(settings.prompt_file.c_str());
  settings.mac_address = util::GetMacAddressText();
  settings.installer_version = util::WideToAnsi(util::GetModuleVersionText(::GetModuleHandleW(nullptr)));
}

int RunParams(const Args& args) {
  if (!args.empty()) return Usage("params");
  PrepareApiSettings();
  // The access token inside the parameters is masked before printing.
  PrintLine(net::MaskAccessToken(net::ApiCommonParams()));
  return 0;
}

// "--cafile=FILE" before the other arguments sets the CA bundle; a URL that
// starts with "/" is a path on the API host (query paths end in "?" and get
// the common parameters, the image list path gets them as its POST body).
int RunApi(const Args& raw_args) {
  // Copied because leading options are erased one by one from the front.
  Args args = raw_args;
  PrepareApiSettings();
  while (!args.empty() && args.front().rfind(L"--", 0) == 0) {
    const std::wstring& option = args.front();
    // 9 is the length of "--cafile=", so "--cafile=ca.pem" sets the bundle to "ca.pem". Likewise,
    // 7 is the length of "--base=".
    if (option.rfind(L"--cafile=", 0) == 0) {
      net::SetApiCaBundle(util::WideToUtf8(option.substr(9)));
    } else if (option.rfind(L"--base=", 0) == 0) {
      net::SetApiBaseUrl(util::WideToUtf8(option.substr(7)));
    } else {
      return Usage("api");
    }
    args.erase(args.begin());
  }
  // After the options, there must be a verb, a URL and at most one extra argument.
  if (args.size() < 2 || args.size() > 3) return Usage("api");
  const std::wstring& verb = args[0];
  std::string url = util::WideToUtf8(args[1]);
  std::string extra = args.size() == 3 ? util::WideToUtf8(args[2]) : std::string();
  bool on_api_host = !url.empty() && url[0] == '/';

  net::ApiWebClient client;
  if (verb == L"get") {
    // For API paths, the extra argument goes into the query address. For a full URL, an extra
    // argument is a usage error.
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
    // Without a body argument, the common parameters become the POST body.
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
    bool ok = client.Download(url, args[2]);
    PrintLine(std::string("ok=") + (ok ? "1" : "0"));
    return ok ? 0 : 1;
  }
  return Usage("api");
}

// Runs one request on real UI and IO threads and reports what the delegate
// saw. While it runs, a task re-posted on the UI loop every millisecond
// measures the longest gap between two tasks the UI thread processed.
class FetchRun : public net::URLFetcher::URLFetcherDelegate {
 public:
  explicit FetchRun(base::MessageLoop* ui_loop) : ui_loop_(ui_loop) {}

  // Quitting the UI loop ends Run in RunFetch. done_ also stops Tick from posting itself again.
  void OnFetchComplete(net::URLFetcher*) override {
    done_ = true;
    ui_loop_->PostQuit();
  }
  void OnFetchProgress(net::URLFetcher*, float) override { ++progress_reports_; }

  void Tick() {
    base::TimeTicks now = base::NowTicks();
    // last_tick_ at 0 means no tick yet, so the first call only records its time.
    if (last_tick_) longest_gap_ = std::max(longest_gap_, now - last_tick_);
    last_tick_ = now;
    if (!done_) ui_loop_->PostDelayedTask(base::NewUnretainedTask(this, &FetchRun::Tick), 1000);
  }

  bool done() const { return done_; }
  int progress_reports() const { return progress_reports_; }
  base::TimeDelta longest_gap() const { return longest_gap_; }

 private:
  base::MessageLoop* ui_loop_;
  bool done_ = false;
  int progress_reports_ = 0;
  base::TimeTicks last_tick_ = 0;
  base::TimeDelta longest_gap_ = 0;
};

bool ParseFetchMode(const std::wstring& text, int32_t* mode) {
  static const wchar_t* kNames[] = {L"text", L"file", L"resume", L"probe", L"rangeprobe", L"post"};
  // Accepts a mode's name or its index, so "probe" and "3" both give 3.
  for (int32_t i = 0; i < 6; ++i) {
    if (text == kNames[i] || text == std::to_wstring(i)) {
      *mode = i;
      return true;
    }
  }
  return false;
}

bool PostSpecFor(const std::string& url, const std::string& body, net::FetchSpec* spec) {
  std::wstring wide = util::Utf8ToWide(url);
  wchar_t host[256] = {};
  wchar_t path[2048] = {};
  URL_COMPONENTSW parts = {};
  parts.dwStructSize = sizeof(parts);
  parts.lpszHostName = host;
  parts.dwHostNameLength = 256;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = 2048;
  // Fails, and RunFetch prints usage, when the URL does not parse or its host or path does not fit
  // the buffers.
  if (!::InternetCrackUrlW(wide.c_str(), 0, 0, &parts)) return false;
  *spec = net::FetchSpec::Post(host, *path ? path : L"/", body, parts.nPort);
  return true;
}

int RunFetch(const Args& args) {
  int32_t mode = 0;
  if (args.size() < 2 || !ParseFetchMode(args[0], &mode)) return Usage("fetch");
  std::string url = util::WideToUtf8(args[1]);
  net::FetchSpec spec(url, mode);
  if (mode == net::FETCH_POST) {
    if (!PostSpecFor(url, args.size() > 2 ? util::WideToUtf8(args[2]) : std::string(), &spec))
      return Usage("fetch");
  } else if (args.size() >= 3) {
    spec.file_path = args[2];
    // Non-POST modes take URL, URL FILE, or URL FILE START END. Four arguments are a usage error.
    if (args.size() == 5) {
      spec.range_start = static_cast<uint32_t>(std::wcstoul(args[3].c_str(), nullptr, 10));
      spec.range_end = static_cast<uint32_t>(std::wcstoul(args[4].c_str(), nullptr, 10));
    } else if (args.size() != 3) {
      return Usage("fetch");
    }
  }

  base::MessageLoop ui_loop(base::LOOP_UI);
  base::SetThreadLoop(base::THREAD_UI, &ui_loop);
  base::Thread io_thread("io_thread");
  base::ThreadOptions options;
  options.message_loop_type = base::LOOP_IO;
  if (!io_thread.Start(options)) {
    PrintError("cannot start the IO thread");
    return 1;
  }
  // Both loops are registered before the fetcher starts, so it can find the UI and IO threads.
  base::SetThreadLoop(base::THREAD_IO, io_thread.message_loop());

  FetchRun run(&ui_loop);
  base::scoped_refptr<net::URLFetcher> fetcher(new net::URLFetcher(spec, &run));
  base::TimeTicks started = base::NowTicks();
  fetcher->Start();
  // The first Tick runs before the loop, so gap measuring starts as soon as the request does.
  run.Tick();
  ui_loop.Run();
  base::TimeDelta elapsed = base::NowTicks() - started;
  // The IO thread is stopped after the UI loop has returned and before the fetcher's results are
  // read.
  io_thread.Stop();

  char figures[256];
  std::snprintf(figures, sizeof(figures), "elapsed_ms=%.1f\nui_longest_gap_ms=%.1f",
                base::ToMillisecondsF(elapsed), base::ToMillisecondsF(run.longest_gap()));
  PrintLine(std::string("success=") + (fetcher->success() ? "1" : "0"));
  PrintLine("error_code=" + std::to_string(fetcher->error_code()));
  PrintLine("bytes_done=" + std::to_string(fetcher->bytes_done()));
  PrintLine("probed_length=" + std::to_string(fetcher->probed_length()));
  PrintLine("progress_reports=" + std::to_string(run.progress_reports()));
  PrintLine(figures);
  PrintLine("text=" + fetcher->response_text());
  // The exit code follows the fetcher's success, not the number of bytes received.
  return fetcher->success() ? 0 : 1;
}

VYNTOOL_COMMAND("params", "", RunParams);
VYNTOOL_COMMAND("fetch",
                "text|file|resume|probe|rangeprobe|post URL [FILE [START END] | BODY]",
                RunFetch);
VYNTOOL_COMMAND("api",
                "[--cafile=FILE] [--base=URL] get URL | post URL [BODY] | download URL FILE "
                "(URL \"/path\" = on the API host)",
                RunApi);

}  // namespace
}  // namespace vyntool
