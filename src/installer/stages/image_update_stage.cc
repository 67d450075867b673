#include "installer/stages/image_update_stage.h"

#include <windows.h>

#include <cctype>
#include <utility>
#include <vector>

#include "app/config_file.h"
#include "app/install_settings.h"
#include "base/log_text.h"
#include "installer/archive_tool.h"
#include "installer/companion_commands.h"
#include "installer/tool_runner.h"
#include "installer/stage_log.h"
#include "installer/stages/deletion_guard.h"
#include "installer/stages/image_migration.h"
#include "net/api/api_common_params.h"
#include "net/api/api_web_client.h"
#include "util/file_util.h"
#include "util/folder_walk.h"
#include "util/md5.h"
#include "util/process_util.h"
#include "util/protected_folder.h"
#include "util/scoped_handle.h"
#include "util/text_convert.h"

namespace stages {
namespace {

using simlog::FormatLogText;

constexpr int kImageExtractTimeoutMs = 30000;

std::string Utf8(const std::wstring& text) { return util::WideToUtf8(text); }

bool FileExists(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Size and lower-case hex MD5 of a file; false when it cannot be read.
bool HashFile(const std::wstring& path, int64_t* size, std::string* md5) {
  util::ScopedFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  util::Md5Digest digest;
  static char buffer[1 << 16];
  int64_t total = 0;
  for (;;) {
    DWORD read = 0;
    if (!::ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr)) return false;
    if (read == 0) break;
    digest.Update(buffer, read);
    total += read;
  }
  *size = total;
  *md5 = digest.HexDigest();
  return true;
}

bool SameHex(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The image folders are <install folder>\bin\data\base<v>[.new|.old]: the
// install folder, three levels up, is what they must stay inside (bin and
// bin\data may have been turned into links by a user).
void DeleteFolder(const std::wstring& folder) {
  if (FolderExists(folder))
    (void)DeleteFolderInside(folder, ParentFolder(ParentFolder(ParentFolder(folder))));
}

// Moves done so far, undone in reverse order when a later step fails.
class MoveJournal {
 public:
  explicit MoveJournal(const ImageApplySteps& steps) : steps_(steps) {}

  // Moves |from| to |to| when |from| exists (nothing to move otherwise).
  bool Move(const std::wstring& from, const std::wstring& to) {
    if (::GetFileAttributesW(from.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    if (!steps_.move(from, to)) return false;
    done_.push_back({from, to});
    return true;
  }

  // Puts everything back. A move back that fails is tried again: a scanner
  // or indexer holding a file for a moment must not leave the image only
  // under its ".old" name.
  bool RollBack() {
    bool all = true;
    for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
      bool back = false;
      for (int attempt = 0; attempt < kRollBackAttempts && !back; ++attempt) {
        if (attempt) ::Sleep(kRollBackPauseMs);
        back = steps_.move(it->second, it->first);
      }
      if (!back) {
        STAGE_LOG(kAlways, "update rom roll back failed:" + Utf8(it->second));
        all = false;
      }
    }
    done_.clear();
    return all;
  }

 private:
  static constexpr int kRollBackAttempts = 5;
  static constexpr DWORD kRollBackPauseMs = 200;
  const ImageApplySteps& steps_;
  std::vector<std::pair<std::wstring, std::wstring>> done_;
};

}  // namespace

bool FullImageVersion(const std::string& image_version, std::string* full_version) {
  if (image_version == "5") {
    *full_version = "5.1.1";
    return true;
  }
  if (image_version == "7") {
    *full_version = "7.1.2";
    return true;
  }
  return false;
}

bool IsImageVersionText(const std::string& text) {
  return !text.empty() && text.size() <= kMaxImageVersionDigits &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

std::wstring DiskArchivePath(const std::wstring& install_folder, const std::string& v) {
  return install_folder + L"\\bin\\base" + util::AnsiToWide(v) + L"-disk";
}

std::wstring ImageFolderPath(const std::wstring& install_folder, const std::string& v) {
  return install_folder + L"\\bin\\data\\base" + util::AnsiToWide(v);
}

std::wstring DownloadFilePath(const std::wstring& user_data_folder, const std::string& v) {
  return user_data_folder + L"\\rom_update\\base" + util::AnsiToWide(v) + L"-disk_temp";
}

std::wstring DownloadConfPath(const std::wstring& user_data_folder) {
  return user_data_folder + L"\\download_conf.ini";
}

void CheckImageUpdate(SessionState& state, StageServices& services) {
  const app::InstallSettings& settings = *services.settings;
  std::string full;
  if (!FullImageVersion(settings.image_version, &full)) {
    STAGE_LOG(kAlways, "get def android ver failed.");
    return;
  }
  STAGE_LOG(kAlways, "update android ver:" + full);
  if (!FileExists(DiskArchivePath(settings.install_folder, settings.image_version))) {
    STAGE_LOG(kAlways, "update rom is not exist");
    return;
  }
  std::string local_md5;
  std::wstring conf = DownloadConfPath(settings.user_data_folder);
  if (FileExists(conf)) {
    std::string key = "md5_" + settings.image_version;
    local_md5 = services.config_files->ReadString("setting", key.c_str(), conf.c_str());
  }
  ImageList list;
  QueryImageList(state, services, settings.image_version, local_md5, full, &list);
}

void QueryImageList(SessionState& state, StageServices& services, const std::string& image_version,
                    const std::string& local_md5, const std::string& full_version, ImageList* list) {
  net::ApiWebClient client;
  std::string reply;
  int result = client.Post(net::ApiImageListAddress(), net::ApiCommonParams(), reply);
  STAGE_LOG(kDebugOnly, FormatLogText("request rom info result:%d   response is:%s", result, reply.c_str()));
  if (result != 0) return;
  bool accepted = false;
  if (!ReadImageListReply(reply, list, &accepted)) {
    STAGE_LOG(kAlways, "request rom info failed.");
    return;
  }
  if (!accepted) return;
  auto found = list->find(full_version);
  if (!local_md5.empty() && found != list->end() && !found->second.md5.empty() &&
      local_md5 != found->second.md5) {
    DownloadImage(state, services, image_version, found->second);
    return;
  }
  STAGE_LOG(kAlways, "check md5 failed.");
}

void DownloadImage(SessionState& state, StageServices& services, const std::string& image_version,
                   const ImageEntry& entry) {
  const app::InstallSettings& settings = *services.settings;
  if (entry.url.empty() || entry.size <= 0) {
    STAGE_LOG(kAlways, "download android info is not exist.");
    return;
  }
  // The address is the server's text and goes on the command line of an
  // elevated program: one that could end its quoted value is refused.
  std::wstring url = util::Utf8ToWide(entry.url);
  if (!installer::IsAcceptableDownloadAddress(url)) {
    STAGE_LOG(kAlways, "download address refused:" + entry.url);
    return;
  }
  std::wstring file = DownloadFilePath(settings.user_data_folder, image_version);
  std::wstring command = installer::DownloaderCommand(
      installer::BinPath(settings.install_folder, L"VynPack.exe"), url,
      static_cast<uint64_t>(entry.size), file);
  STAGE_LOG(kDebugOnly, "request new rom info:" + Utf8(command));
  uint32_t exit_code = 1;
  if (!util::RunHiddenPolled(command, installer::kDownloadWaitMs, &exit_code,
                             installer::kDownloadMaxWaits, installer::kDownloadPauseMs)) {
    exit_code = 1;  // did not end in time (or did not start)
  }
  if (exit_code != 0) {
    STAGE_LOG(kAlways, FormatLogText("download android failed,exit code is:%d", static_cast<int>(exit_code)));
    return;
  }
  ApplyImage(state, services, file, image_version, entry);
}

ImageApplySteps RealImageApplySteps(StageServices& services) {
  ImageApplySteps steps;
  // The download lies in the user's folder: read through its checked
  // folder, never through a link planted there (an elevated read of another
  // file, whose size and digest would reach the log).
  steps.copy = [](const std::wstring& from, const std::wstring& to) {
    return util::CopyCheckedFile(from, to);
  };
  steps.move = [](const std::wstring& from, const std::wstring& to) {
    return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH) !=
           FALSE;
  };
  steps.extract = [](const std::wstring& tool, const std::wstring& archive,
                     const std::wstring& folder) {
    uint32_t exit_code = 0;
    return installer::ExtractArchiveCaptured(tool, archive, folder, kImageExtractTimeoutMs,
                                             &exit_code);
  };
  app::CConfigFile* config = services.config_files;
  steps.write_md5 = [config](const std::wstring& conf, const std::wstring& key,
                             const std::string& md5) {
    return config->WriteString(L"setting", key.c_str(), util::Utf8ToWide(md5).c_str(), conf.c_str());
  };
  return steps;
}

bool ApplyImage(SessionState& state, StageServices& services, const std::wstring& download_file,
                const std::string& image_version, const ImageEntry& entry) {
  return ApplyImage(state, services, download_file, image_version, entry,
                    RealImageApplySteps(services));
}

bool ApplyImage(SessionState& state, StageServices& services, const std::wstring& download_file,
                const std::string& image_version, const ImageEntry& entry,
                const ImageApplySteps& steps) {
  const app::InstallSettings& settings = *services.settings;
  const std::wstring archive = DiskArchivePath(settings.install_folder, image_version);
  const std::wstring folder = ImageFolderPath(settings.install_folder, image_version);
  const std::wstring new_folder = folder + L".new";
  const std::wstring old_folder = folder + L".old";
  const std::wstring old_archive = archive + L".old";
  const std::wstring conf = DownloadConfPath(settings.user_data_folder);
  bool applied = false;
  if (!FileExists(download_file)) {
    STAGE_LOG(kAlways, "new rom not exist!");
  } else {
    // The download folder is the user's: whatever is checked there could be
    // another file by the time it is used. The copy in the protected folder
    // is what is checked, unpacked and put in place.
    util::ProtectedFolder staging(steps.staging_parent, L"VynImage");
    const std::wstring staged = staging.path() + L"\\base" + util::AnsiToWide(image_version) + L"-disk";
    int64_t size = 0;
    std::string md5;
    if (!staging.ok() || !steps.copy(download_file, staged)) {
      STAGE_LOG(kAlways, "update rom copy failed!");
    } else if (!HashFile(staged, &size, &md5) || size != entry.size || !SameHex(md5, entry.md5)) {
      // The list came over a verified connection; a download that does not
      // match it is not the image it names.
      STAGE_LOG(kAlways, FormatLogText("new rom check failed: size %lld md5 %s, expected %lld %s",
                                       static_cast<long long>(size), md5.c_str(),
                                       static_cast<long long>(entry.size), entry.md5.c_str()));
    } else {
      // Leftovers of an earlier run that ended half-way (the process ended
      // between its moves): what was moved aside and not replaced comes
      // back, the rest goes.
      DeleteFolder(new_folder);
      if (!FolderExists(folder) && FolderExists(old_folder)) (void)steps.move(old_folder, folder);
      if (!FileExists(archive) && FileExists(old_archive)) (void)steps.move(old_archive, archive);
      DeleteFolder(old_folder);
      (void)DeleteFileInside(old_archive, settings.install_folder);
      std::wstring tool = installer::BinPath(settings.install_folder, L"7za.exe");
      if (!steps.extract(tool, staged, new_folder)) {
        STAGE_LOG(kAlways, "unzip rom failed.");
      } else {
        MoveJournal journal(steps);
        bool swapped = journal.Move(folder, old_folder) && journal.Move(new_folder, folder) &&
                       journal.Move(archive, old_archive) && journal.Move(staged, archive);
        bool recorded = swapped;
        if (swapped && FileExists(conf)) {
          std::wstring key = L"md5_" + util::AnsiToWide(image_version);
          recorded = steps.write_md5(conf, key, entry.md5);
          if (!recorded) STAGE_LOG(kAlways, "update rom md5 write failed!");
        }
        if (!swapped) STAGE_LOG(kAlways, "update rom swap failed!");
        if (swapped && recorded) {
          applied = true;
          DeleteFolder(old_folder);
          (void)DeleteFileInside(old_archive, settings.install_folder);
        } else {
          (void)journal.RollBack();
        }
      }
    }
    DeleteFolder(new_folder);
  }
  if (applied) RemoveObsoleteGeneration(state, services, image_version);
  std::wstring updates = settings.user_data_folder + L"\\rom_update";
  if (FolderExists(updates))
    (void)DeleteFolderGuarded(state, updates, settings.user_data_folder, DeleteMode::kContents);
  return applied;
}

void ReadInstalledImageVersion(SessionState&, StageServices& services) {
  app::InstallSettings& settings = *services.settings;
  if (!settings.image_version.empty()) return;
  std::wstring ini = settings.user_data_folder + L"\\rom_ver.ini";
  (void)DeleteFileInside(ini, settings.user_data_folder);
  std::wstring command = installer::RomVersionCommand(
      installer::BinPath(settings.install_folder, settings.player_executable));
  STAGE_LOG(kDebugOnly, "cmd:" + Utf8(command));
  uint32_t exit_code = 0;
  std::string out, errors;
  (void)util::RunHiddenCaptured(command, installer::kRomVersionTimeoutMs, &exit_code, &out, &errors);
  for (int i = 0; i < installer::kRomVersionFileWaits && !FileExists(ini); ++i)
    ::Sleep(installer::kRomVersionFileWaitMs);
  std::string version = services.config_files->ReadString("setting", "romVer", ini.c_str());
  // rom_ver.ini lies in the user's own folder, and the version goes into
  // folder names, a deletion and the console's command line: digits only.
  if (!IsImageVersionText(version)) {
    STAGE_LOG(kAlways, "rom version refused:" + version);
    version.clear();
  }
  settings.image_version = version;
}

}  // namespace stages
