#include "installer/stages/payload_stage.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "app/app_config.h"
#include "app/install_settings.h"
#include "app/tool_files.h"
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
#include "util/protected_work_folder.h"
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

// What the built-in decoder reads: an archive file a caller named (vyntool,
// tests), or else the payload resource's bytes as the loader mapped them.
struct PayloadSource {
  std::wstring file;
  const void* data = nullptr;
  size_t size = 0;
};

PayloadSource ResourcePayload(HMODULE module) {
  PayloadSource source;
  DWORD size = 0;
  if (util::LockResourceBytes(module, L"APP", L"BIGVYNLITE", &source.data, &size)) source.size = size;
  return source;
}

// The file name part of |path| (|fallback| when there is none).
std::wstring FileNameOf(const std::wstring& path, const wchar_t* fallback) {
  const size_t slash = path.find_last_of(L'\\');
  if (slash == std::wstring::npos || slash + 1 >= path.size()) return fallback;
  return path.substr(slash + 1);
}

// The payload as a file for the carried tool, written now into the
// protected work folder (once: later calls get the same held file). Empty
// when it cannot be written.
std::wstring WritePayloadFile(SessionState& state, const std::wstring& name, const PayloadSource& source) {
  if (!source.data) return std::wstring();
  std::wstring path = state.protected_work->WriteNewFile(name, source.data, source.size);
  if (path.empty()) STAGE_LOG(kAlways, "write payload file failed!");
  return path;
}

// The payload of the installer's own executable, as a file for the tool's
// last try. The running installer's is its own mapped resource, never the
// file at its path: that can be renamed away and replaced while it runs.
// Another executable named by the hooks (vyntool, tests) is loaded as an
// image, which nobody can write while it is loaded.
std::wstring OwnPayloadFile(SessionState& state, const InstallHooks& hooks) {
  if (hooks.own_executable.empty()) {
    return WritePayloadFile(state, FileNameOf(state.payload_file, L"VynInsPack"),
                            ResourcePayload(::GetModuleHandleW(nullptr)));
  }
  ResourceModule own(hooks.own_executable);
  if (!own.get()) return std::wstring();
  return WritePayloadFile(state, L"VynInsPackOwn", ResourcePayload(own.get()));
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

ExtractionOutcome Extract(SessionState& state, StageServices& services,
                          const PayloadSource& source, const InstallHooks& hooks) {
  app::InstallSettings& settings = *services.settings;
  for (int polls = 0; !state.file_init_done; ++polls) {
    // PrepareFiles runs before on this same thread in the session; the
    // bound only keeps a broken order from waiting for ever.
    if (polls >= 200) break;
    ::Sleep(hooks.file_init_poll_ms);
  }
  const std::wstring& install = settings.install_folder;
  const bool from_file = !source.file.empty();
  const std::wstring shown = from_file ? source.file : state.payload_file;
  STAGE_LOG(kAlways, "Start Extract File");
  STAGE_LOG(kDebugOnly, FormatLogText("Extract file path:%s, install path%s", Utf8(shown).c_str(),
                                      Utf8(install).c_str()));
  if (!util::IsExistingFolder(install.c_str())) {
    STAGE_LOG(kDebugOnly, FormatLogText("Create release path：%s", Utf8(install).c_str()));
    (void)util::CreateDirectoryTree((install + L"\\").c_str());
    STAGE_LOG(kAlways, FormatLogText("%s is not exist and create it", Utf8(install).c_str()));
  }
  if (from_file ? !FileExists(source.file) : !source.data) {
    state.payload_file_present = false;
    STAGE_LOG(kAlways, FormatLogText("%s is not exist", Utf8(shown).c_str()));
  }

  STAGE_LOG(kAlways, "Un7z start");
  ExtractionOutcome outcome;
  int r = 0;
  // The payload resource is decoded where the loader mapped it: no file
  // stands between the installer's own bytes and the decoder.
  outcome.success = from_file ? util::Decode7zArchive(source.file, install, &r)
                              : util::Decode7zArchive(source.data, source.size, install, &r);
  outcome.builtin_result = r;
  if (!outcome.success) {
    STAGE_LOG(kAlways, FormatLogText("Un7z failed:%d, once again!", r));
    if (!WriteCarriedArchiveTool(state, settings, hooks)) STAGE_LOG(kAlways, "write 7za failed!");
    const std::wstring tool = settings.payload_tool_path;
    // The tool needs a file: the payload is written now, into the
    // protected work folder, and read by the tool from there.
    const std::wstring archive =
        from_file ? source.file
                  : WritePayloadFile(state, FileNameOf(state.payload_file, L"VynInsPack"), source);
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
      outcome.success = RunCarriedTool(tool, OwnPayloadFile(state, hooks), install, &retry_output);
    }
    if (!outcome.success) LogWhenDriveIsFull(install);
  }
  state.extraction_done = true;
  state.extraction_result = r;
  state.extraction_failed = !outcome.success;
  return outcome;
}

}  // namespace

void CleanWorkFiles(const std::shared_ptr<util::ProtectedWorkFolder>& protected_work,
                    const std::wstring& work_folder) {
  // The payload and game pack files and the carried tools live in the
  // protected folder and go with it.
  if (protected_work) protected_work->Release();
  // The user's work folder holds only what an earlier version wrote there;
  // it is made in the local application data folder, the folder it must
  // stay inside.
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

  // Nothing is written to the user's work folder any more: the payload is
  // decoded from the executable's own resource, and a file is made only
  // when the carried tool needs one, in the protected work folder.
  const std::wstring held = state.protected_work->Path();
  if (held.empty()) STAGE_LOG(kAlways, "protected work folder failed!");
  int64_t now = static_cast<int64_t>(std::time(nullptr));
  state.payload_file = held + L"\\VynInsPack" + std::to_wstring(now);
  const std::wstring game_pack_name = L"rcpack" + std::to_wstring(now + 1);
  state.game_pack_file = held + L"\\" + game_pack_name;
  state.payload_written = ResourcePayload(hooks.resource_module).data != nullptr;
  if (settings.game_pack) {
    // Read later by the zip reader as a file: written into the protected
    // folder, where nobody else can change it.
    const void* data = nullptr;
    DWORD size = 0;
    std::wstring written;
    if (util::LockResourceBytes(hooks.resource_module, L"APP", L"BIGVYNRCLITE", &data, &size))
      written = state.protected_work->WriteNewFile(game_pack_name, data, size);
    if (written.empty()) STAGE_LOG(kAlways, "write game pack failed!");
  }
  if (base::MessageLoop* loop = base::MessageLoop::Current()) {
    loop->PostCleanupTask(base::NewClosureTask(
        [held_folder = state.protected_work, work = state.work_folder] { CleanWorkFiles(held_folder, work); }));
  }
  state.file_init_done = true;
  STAGE_LOG(kAlways, "File Init end");
}

ExtractionOutcome ExtractPayload(SessionState& state, StageServices& services,
                                 const InstallHooks& hooks) {
  if (!hooks.payload_archive.empty()) {
    PayloadSource source;
    source.file = hooks.payload_archive;
    return Extract(state, services, source, hooks);
  }
  return Extract(state, services, ResourcePayload(hooks.resource_module), hooks);
}

bool WriteCarriedArchiveTool(SessionState& state, app::InstallSettings& settings,
                             const InstallHooks& hooks) {
  // Always this session's own copy: one that stood anywhere before (the
  // user data folder, the install folder) is never run.
  return app::WriteArchiveTool(*state.protected_work, settings, hooks.resource_module);
}

void DeleteGraphicsProbe(SessionState& state) {
  state.protected_work->DeleteHeldFile(L"CheckGLVersion.exe");
}

ExtractionOutcome ExtractArchiveAsPayload(SessionState& state, StageServices& services,
                                          const std::wstring& archive, const InstallHooks& hooks) {
  PayloadSource source;
  source.file = archive;
  return Extract(state, services, source, hooks);
}

void ExtractDiskImage(SessionState& state, StageServices& services, const InstallHooks& hooks) {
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
    // The carried tool from the protected work folder, not the payload's
    // bin\7za.exe: the install folder lets users modify it.
    if (!WriteCarriedArchiveTool(state, settings, hooks)) STAGE_LOG(kAlways, "write 7za failed!");
    if (!installer::ExtractArchiveCaptured(settings.payload_tool_path, archive, target)) {
      STAGE_LOG(kAlways, "unzip disk failed:" + Utf8(archive));
      state.disk_image_failed = true;
    }
  }
  STAGE_LOG(kAlways, "Un7z end");
}

}  // namespace stages
