#include "vynpack/download_mode.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <utility>

#include "app/app_config.h"
#include "app/build_settings.h"
#include "app/install_settings.h"
#include "base/at_exit.h"
#include "base/log_assist.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "base/thread.h"
#include "base/thread_registry.h"
#include "net/fetch_jobs.h"
#include "util/file_util.h"
#include "util/text_convert.h"

namespace vynpack {
namespace {

// The file's size, or -1 when it does not exist (or is a folder).
int64_t FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Logs to the installer's log (the download's own files) and, for whoever
// captured it, standard error.
void Note(const std::string& text) {
  SIMLOG("%s", text.c_str());
  std::fprintf(stderr, "%s\n", text.c_str());
}

// One download on the UI loop: the ranged job from the partial file's end;
// when the server refuses ranges, the whole file once more.
class Downloader : public net::BreakPointFetchDelegate, public net::FetchFileDelegate {
 public:
  Downloader(base::MessageLoop* ui_loop, const DownloadRequest& request)
      : ui_loop_(ui_loop), request_(request) {}

  int exit_code() const { return exit_code_; }

  // UI thread, inside the loop.
  void Start() {
    int64_t existing = FileSize(request_.path);
    if (existing > static_cast<int64_t>(request_.size)) {
      // Longer than the resource: not a prefix of it, so start over.
      Note("download file is longer than " + std::to_string(request_.size) +
           " bytes, starting over");
      if (!::DeleteFileW(request_.path.c_str())) return Finish(kDownloadFileError, "cannot delete the old file");
      existing = -1;
    }
    if (existing == static_cast<int64_t>(request_.size)) {
      return Finish(kDownloadOk, "download already complete: " + std::to_string(existing) + " bytes");
    }
    if (existing < 0) {
      HANDLE file = ::CreateFileW(request_.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file == INVALID_HANDLE_VALUE) return Finish(kDownloadFileError, "cannot create the download file");
      ::CloseHandle(file);
      existing = 0;
    }
    start_ = static_cast<uint32_t>(existing);
    SIMLOG("download start:%s from %u to %llu", request_.url.c_str(), start_,
           static_cast<unsigned long long>(request_.size));
    ranged_ = std::make_unique<net::CBreakPointFetch>(this, request_.url, request_.path, start_,
                                                      static_cast<uint32_t>(request_.size));
    ranged_->StartJob();
  }

  // The ranged job.
  void OnJobComplete(bool success, const net::ResumeResult* result, net::CBreakPointFetch*) override {
    if (success) return CheckResult();
    if (result->error_code == net::FETCH_ERROR_NO_RANGES) {
      // A server without ranges sends the whole body: the partial file is of
      // no use, and the plain download writes a new one.
      Note("server refuses ranges, downloading the whole file");
      whole_ = std::make_unique<net::CFetchFile>(static_cast<net::FetchFileDelegate*>(this),
                                                 request_.url, request_.path);
      whole_->StartJob();
      return;
    }
    Finish(kDownloadFailed, "download failed, error " + std::to_string(result->error_code) +
                                ", file now " + std::to_string(FileSize(request_.path)) + " of " +
                                std::to_string(request_.size) + " bytes (resumable)");
  }

  // The whole-file job.
  void OnJobComplete(bool success, const net::DownloadResult* result) override {
    if (success) return CheckResult();
    // The plain download sizes its file up front: what is there is no
    // prefix to resume from.
    ::DeleteFileW(request_.path.c_str());
    Finish(kDownloadFailed, "download failed, error " + std::to_string(result->error_code));
  }

  void OnJobProgress(float) override {}

  // Drops the jobs (cancelling their fetchers); before the IO thread stops.
  void Reset() {
    ranged_.reset();
    whole_.reset();
  }

 private:
  void CheckResult() {
    int64_t size = FileSize(request_.path);
    if (size != static_cast<int64_t>(request_.size)) {
      return Finish(kDownloadWrongSize, "download ended with " + std::to_string(size) +
                                            " bytes, expected " + std::to_string(request_.size));
    }
    Finish(kDownloadOk, "download complete: " + std::to_string(size) + " bytes");
  }

  void Finish(int code, const std::string& why) {
    exit_code_ = code;
    Note(why);
    ui_loop_->PostQuit();
  }

  base::MessageLoop* ui_loop_;
  DownloadRequest request_;
  uint32_t start_ = 0;
  int exit_code_ = kDownloadFailed;
  std::unique_ptr<net::CBreakPointFetch> ranged_;
  std::unique_ptr<net::CFetchFile> whole_;
};

std::wstring ParentFolder(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace

std::vector<std::wstring> ProcessArguments() {
  std::vector<std::wstring> args;
  int count = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!argv) return args;
  for (int i = 1; i < count; ++i) args.emplace_back(argv[i]);
  ::LocalFree(argv);
  return args;
}

int RunDownloadMode(const std::vector<std::wstring>& args) {
  base::AtExitRegistry at_exit;
  app::InstallSettings& settings = app::GetInstallSettings();
  (void)app::ReadBuildSettings(settings);

  base::MessageLoop ui_loop(base::LOOP_UI);
  ui_loop.SetThreadName("ui_thread");
  base::SetThreadLoop(base::THREAD_UI, &ui_loop);

  // Its own log files beside the installer's: the installer that started
  // this process is still writing its own.
  app::IAppConfig& profile = app::GetAppConfig();
  std::wstring log_folder = profile.InstallerLogFolder();
  (void)util::CreateDirectoryTree((log_folder + L"\\").c_str());
  simlog::LogAssist& log = simlog::LogAssist::GetInstance();
  log.SetPrefix(profile.InstallerLogName() + "Download");
  log.Init(simlog::LogAssist::kDefaultLevel, log_folder);

  int code = kDownloadOk;
  DownloadRequest request;
  std::string error;
  if (!ParseDownloadRequest(args, &request, &error)) {
    Note("download mode: bad arguments: " + error);
    code = kDownloadBadArguments;
  } else {
    std::wstring folder = ParentFolder(request.path);
    if (!folder.empty() && !util::IsExistingFolder(folder.c_str()) &&
        !util::CreateDirectoryTree(request.path.c_str())) {
      Note("download mode: cannot create the folder " + util::WideToUtf8(folder));
      code = kDownloadFileError;
    }
  }
  if (code != kDownloadOk) {
    ui_loop.PostQuit();
    ui_loop.Run();
    log.StopLogThread();
    return code;
  }

  base::Thread io_thread("io_thread");
  base::ThreadOptions options;
  options.message_loop_type = base::LOOP_IO;
  if (!io_thread.Start(options)) {
    Note("download mode: cannot start the IO thread");
    ui_loop.PostQuit();
    ui_loop.Run();
    log.StopLogThread();
    return kDownloadFailed;
  }
  base::SetThreadLoop(base::THREAD_IO, io_thread.message_loop());

  Downloader downloader(&ui_loop, request);
  ui_loop.PostTask(base::NewUnretainedTask(&downloader, &Downloader::Start));
  ui_loop.Run();
  downloader.Reset();
  io_thread.Stop();
  log.StopLogThread();
  return downloader.exit_code();
}

}  // namespace vynpack
