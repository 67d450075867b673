#include "vynpack/download_mode.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <utility>
#include <vector>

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
#include "util/folder_walk.h"
#include "util/scoped_handle.h"
#include "util/text_convert.h"

namespace vynpack {
namespace {

// The download file and its folder, held. The downloader runs elevated and
// the file lies in the user's own folder, where a link planted on the way
// (a junction in place of the folder, a link in place of the file) would
// make a delete or a write land on any file. So the folder is opened as
// itself, with no link anywhere on its path, and held without delete
// sharing (it cannot be renamed or swapped while the download runs); the
// file is opened and created only through it, never followed, never with
// a second name, and held likewise while the transfer writes it by its
// final path, which therefore names exactly this file.
class DownloadTarget {
 public:
  static constexpr int64_t kMissing = -1;
  static constexpr int64_t kRefused = -2;

  // Opens the folder of |path|, making missing folders one by one.
  bool Open(const std::wstring& path) {
    std::vector<wchar_t> full(MAX_PATH * 2);
    DWORD n = ::GetFullPathNameW(path.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (n == 0 || n >= full.size()) return false;
    const std::wstring text(full.data(), n);
    const size_t slash = text.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash + 1 == text.size()) return false;
    name_ = text.substr(slash + 1);
    return util::OpenCheckedFolder(text.substr(0, slash), true, &folder_);
  }

  // Where the transfer writes: the file's final path.
  std::wstring path() const {
    const std::wstring& folder = folder_.final_path;
    return folder.back() == L'\\' ? folder + name_ : folder + L"\\" + name_;
  }

  // The file's size; kMissing when nothing is there, kRefused when what is
  // there is no plain file of its own (a link, a folder, a hard link).
  int64_t Size() {
    if (!file_) {
      if (::GetFileAttributesW(path().c_str()) == INVALID_FILE_ATTRIBUTES) return kMissing;
      file_ = util::OpenCheckedChildFile(folder_, name_, 0, kShare, OPEN_EXISTING);
      if (!file_) return kRefused;
    }
    FILE_STANDARD_INFO info = {};
    if (!::GetFileInformationByHandleEx(file_.get(), FileStandardInfo, &info, sizeof(info)))
      return kRefused;
    return info.EndOfFile.QuadPart;
  }

  bool Create() {
    file_ = util::OpenCheckedChildFile(folder_, name_, 0, kShare, CREATE_NEW);
    return file_.is_valid();
  }

  bool Delete() {
    file_.reset();
    return util::DeleteCheckedChild(folder_, name_);
  }

  void Release() {
    file_.reset();
    folder_ = util::HeldFolder();
  }

 private:
  // Read and write sharing for the transfer's own handle; the held handle
  // itself reads only attributes, so it never stands in the transfer's way.
  static constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
  util::HeldFolder folder_;
  std::wstring name_;
  util::ScopedFileHandle file_;
};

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
  Downloader(base::MessageLoop* ui_loop, const DownloadRequest& request, DownloadTarget* target)
      : ui_loop_(ui_loop), request_(request), target_(target) {}

  int exit_code() const { return exit_code_; }

  // UI thread, inside the loop.
  void Start() {
    int64_t existing = target_->Size();
    if (existing == DownloadTarget::kRefused)
      return Finish(kDownloadFileError, "the download file is a link or no plain file, left alone");
    if (existing > static_cast<int64_t>(request_.size)) {
      // Longer than the resource: not a prefix of it, so start over.
      Note("download file is longer than " + std::to_string(request_.size) +
           " bytes, starting over");
      if (!target_->Delete()) return Finish(kDownloadFileError, "cannot delete the old file");
      existing = DownloadTarget::kMissing;
    }
    if (existing == static_cast<int64_t>(request_.size)) {
      return Finish(kDownloadOk, "download already complete: " + std::to_string(existing) + " bytes");
    }
    if (existing < 0) {
      if (!target_->Create()) return Finish(kDownloadFileError, "cannot create the download file");
      existing = 0;
    }
    start_ = static_cast<uint32_t>(existing);
    SIMLOG("download start:%s from %u to %llu", request_.url.c_str(), start_,
           static_cast<unsigned long long>(request_.size));
    ranged_ = std::make_unique<net::CBreakPointFetch>(this, request_.url, target_->path(), start_,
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
                                                 request_.url, target_->path());
      whole_->StartJob();
      return;
    }
    Finish(kDownloadFailed, "download failed, error " + std::to_string(result->error_code) +
                                ", file now " + std::to_string(target_->Size()) + " of " +
                                std::to_string(request_.size) + " bytes (resumable)");
  }

  // The whole-file job.
  void OnJobComplete(bool success, const net::DownloadResult* result) override {
    if (success) return CheckResult();
    // The plain download sizes its file up front: what is there is no
    // prefix to resume from.
    (void)target_->Delete();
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
    int64_t size = target_->Size();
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
  DownloadTarget* target_;
  uint32_t start_ = 0;
  int exit_code_ = kDownloadFailed;
  std::unique_ptr<net::CBreakPointFetch> ranged_;
  std::unique_ptr<net::CFetchFile> whole_;
};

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
  DownloadTarget target;
  if (!ParseDownloadRequest(args, &request, &error)) {
    Note("download mode: bad arguments: " + error);
    code = kDownloadBadArguments;
  } else if (!target.Open(request.path)) {
    Note("download mode: the folder of " + util::WideToUtf8(request.path) +
         " cannot be made, or a link is on its way");
    code = kDownloadFileError;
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

  Downloader downloader(&ui_loop, request, &target);
  ui_loop.PostTask(base::NewUnretainedTask(&downloader, &Downloader::Start));
  ui_loop.Run();
  downloader.Reset();
  io_thread.Stop();
  target.Release();
  log.StopLogThread();
  return downloader.exit_code();
}

}  // namespace vynpack
