#include "installer/stages/payload_stage.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "app/app_config.h"
#include "app/install_settings.h"
#include "base/log_text.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "installer/archive_tool.h"
#include "installer/stage_log.h"
#include "installer/stages/extraction_result.h"
#include "installer/stages/image_update_stage.h"
#include "installer/tool_runner.h"
#include "util/archive/seven_zip_extract.h"
#include "util/file_util.h"
#include "installer/stages/deletion_guard.h"
#include "util/folder_walk.h"
#include "util/process_util.h"
#include "util/resource_file.h"
#include "util/special_folder.h"
#include "util/text_convert.h"

namespace stages {
namespace {

using simlog::FormatLogText;

std::string Utf8(const std::wstring& text) { return util::WideToUtf8(text); }

bool FileExists(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring LocalAppData(const app::InstallSettings& settings) {
  if (!settings.local_app_data_folder.empty()) return settings.local_app_data_folder;
  return util::SpecialFolderPath(CSIDL_LOCAL_APPDATA, false);
}

// A drive with less room than this after a failed extraction is full: the
// write that failed needed more (the built-in decoder writes pieces of up to
// 1 MB, 7-Zip's buffers are of that order).
constexpr uint64_t kFullDriveBytes = 16ull << 20;

// The result codes only say "output error"; a support engineer reading the
// log should see the cause in words when it is a full drive.
void LogWhenDriveIsFull(const std::wstring& install) {
  ULARGE_INTEGER free_bytes = {};
  if (!::GetDiskFreeSpaceExW((install + L"\\").c_str(), &free_bytes, nullptr, nullptr)) return;
  if (free_bytes.QuadPart >= kFullDriveBytes) return;
  STAGE_LOG(kAlways, FormatLogText("extraction failed: disk full, %llu bytes free on the drive of %s",
                                   static_cast<unsigned long long>(free_bytes.QuadPart),
                                   Utf8(install).c_str()));
}

void CleanWorkFilesTask(std::wstring payload_file, std::wstring work_folder) {
  CleanWorkFiles(payload_file, work_folder);
}

// The carried tool's run: everything it printed, both streams, because
// 7-Zip writes its errors to standard error.
bool RunCarriedTool(const std::wstring& tool, const std::wstring& archive,
                    const std::wstring& target, std::string* output) {
  uint32_t code = 0;
  std::string out, errors;
  bool ended = util::RunHiddenCaptured(installer::ExtractCommandLine(tool, archive, target),
                                       installer::kExtractTimeoutMs, &code, &out, &errors);
  *output = out + errors;
  STAGE_LOG(kDebugOnly, FormatLogText("7za exit code:%u ended:%d", code, ended ? 1 : 0));
  return ended && code == 0;
}

ExtractionOutcome Extract(SessionState& state, StageServices& services, const std::wstring& archive,
                          const InstallHooks& hooks) {
  app::InstallSettings& settings = *services.settings;
  for (int polls = 0; !state.file_init_done; ++polls) {
    // PrepareFiles runs before on this same thread in the session; the
    // bound only keeps a broken order from waiting for ever.
    if (polls >= 200) break;
    ::Sleep(hooks.file_init_poll_ms);
  }
  const std::wstring& install = settings.install_folder;
  STAGE_LOG(kAlways, "Start Extract File");
  STAGE_LOG(kDebugOnly, FormatLogText("Extract file path:%s, install path%s", Utf8(archive).c_str(),
                                      Utf8(install).c_str()));
  if (!util::IsExistingFolder(install.c_str())) {
    STAGE_LOG(kDebugOnly, FormatLogText("Create release path：%s", Utf8(install).c_str()));
    (void)util::CreateDirectoryTree((install + L"\\").c_str());
    STAGE_LOG(kAlways, FormatLogText("%s is not exist and create it", Utf8(install).c_str()));
  }
  if (!FileExists(archive)) {
    state.payload_file_present = false;
    STAGE_LOG(kAlways, FormatLogText("%s is not exist", Utf8(archive).c_str()));
  }

  STAGE_LOG(kAlways, "Un7z start");
  ExtractionOutcome outcome;
  int r = 0;
  outcome.success = util::Decode7zArchive(archive, install, &r);
  outcome.builtin_result = r;
  if (!outcome.success) {
    STAGE_LOG(kAlways, FormatLogText("Un7z failed:%d, once again!", r));
    if (!WriteCarriedArchiveTool(settings, hooks)) STAGE_LOG(kAlways, "write 7za failed!");
    const std::wstring tool = settings.payload_tool_path;
    std::string output;
    outcome.success = RunCarriedTool(tool, archive, install, &output);
    if (!outcome.success) {
      STAGE_LOG(kDebugOnly, "7za output:" + output);
      LockedFiles locked = ReadLockedFiles(output, settings.own_process_names);
      switch (locked.verdict) {
        case LockedFilesVerdict::kNoOutput:
          STAGE_LOG(kAlways, "There is no output!");
          break;
        case LockedFilesVerdict::kNoLockedFiles:
          STAGE_LOG(kAlways, "err file is null!");
          break;
        case LockedFilesVerdict::kOwnFileLocked:
          STAGE_LOG(kAlways, "err output:" + output);
          break;
        case LockedFilesVerdict::kOnlyAdbTools:
          STAGE_LOG(kAlways, "Can not delete:" + JoinNames(locked.names));
          outcome.success = true;
          break;
        case LockedFilesVerdict::kOtherFiles:
          // The old copy of a held-open file would stay in the new
          // installation: named in the log, and the extraction fails.
          STAGE_LOG(kAlways, "Can not delete:" + JoinNames(locked.names));
          break;
      }
    }
    if (!outcome.success) {
      std::string retry_output;
      outcome.success = RunCarriedTool(tool, OwnExecutable(hooks), install, &retry_output);
    }
    if (!outcome.success) LogWhenDriveIsFull(install);
  }
  state.extraction_done = true;
  state.extraction_result = r;
  state.extraction_failed = !outcome.success;
  return outcome;
}

}  // namespace

void CleanWorkFiles(const std::wstring& payload_file, const std::wstring& work_folder) {
  if (!payload_file.empty()) ::DeleteFileW(payload_file.c_str());
  // The work folder is made in the local application data folder, the
  // folder it must stay inside.
  if (!work_folder.empty()) (void)DeleteFolderInside(work_folder, ParentFolder(work_folder));
}

void PrepareFiles(SessionState& state, StageServices& services, const InstallHooks& hooks) {
  app::InstallSettings& settings = *services.settings;
  const app::IAppConfig& profile = *services.profile;
  std::wstring local = LocalAppData(settings);
  state.multi_instance_data_folder = local + L"\\" + profile.MultiDeckDataFolderName();
  state.work_folder = local + L"\\" + profile.WorkFolderName() + L"\\";
  state.engine_runtime_folder =
      util::SpecialFolderPath(CSIDL_PROGRAM_FILES, false) + profile.VmRuntimeSubfolder();

  (void)util::CreateDirectoryTree(state.work_folder.c_str());
  int64_t now = static_cast<int64_t>(std::time(nullptr));
  state.payload_file = state.work_folder + L"VynInsPack" + std::to_wstring(now);
  state.game_pack_file = state.work_folder + L"rcpack" + std::to_wstring(now + 1);
  state.payload_written = util::WriteResourceToFile(state.payload_file.c_str(), L"APP", L"BIGVYNLITE",
                                                    hooks.resource_module);
  if (settings.game_pack && !util::WriteResourceToFile(state.game_pack_file.c_str(), L"APP",
                                                       L"BIGVYNRCLITE", hooks.resource_module)) {
    STAGE_LOG(kAlways, "write game pack failed!");
  }
  if (base::MessageLoop* loop = base::MessageLoop::Current()) {
    loop->PostCleanupTask(base::NewClosureTask(
        [payload = state.payload_file, work = state.work_folder] { CleanWorkFilesTask(payload, work); }));
  }
  state.file_init_done = true;
  STAGE_LOG(kAlways, "File Init end");
}

ExtractionOutcome ExtractPayload(SessionState& state, StageServices& services,
                                 const InstallHooks& hooks) {
  return Extract(state, services, state.payload_file, hooks);
}

bool WriteCarriedArchiveTool(app::InstallSettings& settings, const InstallHooks& hooks) {
  if (settings.payload_tool_path.empty())
    settings.payload_tool_path = settings.user_data_folder + L"\\7za.exe";
  const std::wstring& tool = settings.payload_tool_path;
  std::wstring tool_folder = tool.substr(0, tool.find_last_of(L'\\'));
  if (!util::IsExistingFolder(tool_folder.c_str())) (void)util::CreateDirectoryTree(tool.c_str());
  return util::WritePackedResourceToFile(tool.c_str(), L"APP", L"UN7ZA", hooks.resource_module);
}

ExtractionOutcome ExtractArchiveAsPayload(SessionState& state, StageServices& services,
                                          const std::wstring& archive, const InstallHooks& hooks) {
  return Extract(state, services, archive, hooks);
}

void ExtractDiskImage(SessionState& state, StageServices& services) {
  app::InstallSettings& settings = *services.settings;
  ReadInstalledImageVersion(state, services);
  STAGE_LOG(kAlways, "defaule system type:" + settings.image_version);
  std::wstring version = util::AnsiToWide(settings.image_version);
  std::wstring archive = settings.install_folder + L"\\bin\\base" + version + L"-disk";
  std::wstring target = settings.install_folder + L"\\bin\\data\\base" + version;
  STAGE_LOG(kDebugOnly, FormatLogText("Start Extract file path:%s, install path%s",
                                      Utf8(archive).c_str(), Utf8(target).c_str()));
  if (!util::IsExistingFolder(target.c_str())) {
    (void)util::CreateDirectoryTree((target + L"\\").c_str());
    STAGE_LOG(kDebugOnly, FormatLogText("%s is not exist", Utf8(target).c_str()));
  }
  if (!FileExists(archive)) STAGE_LOG(kAlways, FormatLogText("%s is not exist", Utf8(archive).c_str()));
  if (state.keep_data) {
    STAGE_LOG(kAlways, "User click  save old data");
    (void)DeleteFolderGuarded(state, target, settings.install_folder);
  }
  if (!settings.image_version.empty()) {
    std::wstring tool = settings.install_folder + L"\\bin\\7za.exe";
    if (!installer::ExtractArchiveCaptured(tool, archive, target)) {
      STAGE_LOG(kAlways, "unzip disk failed:" + Utf8(archive));
      state.disk_image_failed = true;
    }
  }
  STAGE_LOG(kAlways, "Un7z end");
}

}  // namespace stages
