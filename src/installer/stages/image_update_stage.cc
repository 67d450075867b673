#include "installer/stages/image_update_stage.h"

#include <windows.h>

#include <cctype>
#include <json/value.h>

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
#include "net/api/api_reply.h"
#include "net/api/api_web_client.h"
#include "util/file_util.h"
#include "util/folder_walk.h"
#include "util/md5.h"
#include "util/process_util.h"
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

// Puts |fresh| in the place of |folder|: the old one moves aside, the new
// one takes its name, the old one goes. When the second move fails the old
// one comes back.
bool SwapFolder(const std::wstring& fresh, const std::wstring& folder) {
  std::wstring aside = folder + L".old";
  DeleteFolder(aside);
  bool had_old = FolderExists(folder);
  if (had_old && !::MoveFileExW(folder.c_str(), aside.c_str(), 0)) return false;
  if (!::MoveFileExW(fresh.c_str(), folder.c_str(), 0)) {
    if (had_old) ::MoveFileExW(aside.c_str(), folder.c_str(), 0);
    return false;
  }
  DeleteFolder(aside);
  return true;
}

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

bool ReadImageListReply(const std::string& reply, ImageList* list, bool* accepted) {
  *accepted = false;
  net::ApiReply parsed;
  if (!parsed.Parse(reply)) return false;
  if (!parsed.succeeded()) return true;
  *accepted = true;
  const Json::Value& data = parsed.ret_data();
  if (!data.isArray() && !data.isNull()) return true;
  list->clear();
  for (const Json::Value& item : data) {
    if (!item.isObject()) continue;
    ImageEntry entry;
    entry.version = item["version"].isString() ? item["version"].asString() : std::string();
    entry.size = item["size"].isIntegral() ? item["size"].asInt64() : 0;
    entry.md5 = item["md5"].isString() ? item["md5"].asString() : std::string();
    entry.url = item["url"].isString() ? item["url"].asString() : std::string();
    (*list)[entry.version] = entry;
  }
  return true;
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
  std::wstring file = DownloadFilePath(settings.user_data_folder, image_version);
  std::wstring command = installer::DownloaderCommand(
      installer::BinPath(settings.install_folder, L"VynPack.exe"), util::Utf8ToWide(entry.url),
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

bool ApplyImage(SessionState& state, StageServices& services, const std::wstring& download_file,
                const std::string& image_version, const ImageEntry& entry) {
  const app::InstallSettings& settings = *services.settings;
  std::wstring archive = DiskArchivePath(settings.install_folder, image_version);
  std::wstring folder = ImageFolderPath(settings.install_folder, image_version);
  std::wstring new_archive = archive + L".new";
  std::wstring new_folder = folder + L".new";
  bool applied = false;
  int64_t size = 0;
  std::string md5;
  if (!FileExists(download_file)) {
    STAGE_LOG(kAlways, "new rom not exist!");
  } else if (!HashFile(download_file, &size, &md5) || size != entry.size || !SameHex(md5, entry.md5)) {
    // The list came over a verified connection; a download that does not
    // match it is not the image it names.
    STAGE_LOG(kAlways, FormatLogText("new rom check failed: size %lld md5 %s, expected %lld %s",
                                     static_cast<long long>(size), md5.c_str(),
                                     static_cast<long long>(entry.size), entry.md5.c_str()));
  } else if (!::CopyFileW(download_file.c_str(), new_archive.c_str(), FALSE)) {
    STAGE_LOG(kAlways, "update rom copy failed!");
  } else {
    DeleteFolder(new_folder);
    uint32_t exit_code = 0;
    std::wstring tool = installer::BinPath(settings.install_folder, L"7za.exe");
    bool unpacked = installer::ExtractArchiveCaptured(tool, new_archive, new_folder,
                                                      kImageExtractTimeoutMs, &exit_code);
    if (!unpacked) {
      STAGE_LOG(kAlways, "unzip rom failed.");
    } else if (!SwapFolder(new_folder, folder)) {
      STAGE_LOG(kAlways, "update rom folder swap failed!");
    } else if (!::MoveFileExW(new_archive.c_str(), archive.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      STAGE_LOG(kAlways, "update rom copy failed!");
    } else {
      applied = true;
    }
  }
  ::DeleteFileW(new_archive.c_str());
  DeleteFolder(new_folder);
  if (applied) {
    std::wstring conf = DownloadConfPath(settings.user_data_folder);
    if (FileExists(conf)) {
      std::wstring key = L"md5_" + util::AnsiToWide(image_version);
      services.config_files->WriteString(L"setting", key.c_str(), util::Utf8ToWide(entry.md5).c_str(),
                                         conf.c_str());
    }
    RemoveObsoleteGeneration(state, services, image_version);
  }
  std::wstring updates = settings.user_data_folder + L"\\rom_update";
  if (FolderExists(updates))
    (void)DeleteFolderGuarded(state, updates, settings.user_data_folder, DeleteMode::kContents);
  return applied;
}

void ReadInstalledImageVersion(SessionState&, StageServices& services) {
  app::InstallSettings& settings = *services.settings;
  if (!settings.image_version.empty()) return;
  std::wstring ini = settings.user_data_folder + L"\\rom_ver.ini";
  ::DeleteFileW(ini.c_str());
  std::wstring command = installer::RomVersionCommand(
      installer::BinPath(settings.install_folder, settings.player_executable));
  STAGE_LOG(kDebugOnly, "cmd:" + Utf8(command));
  uint32_t exit_code = 0;
  std::string out, errors;
  (void)util::RunHiddenCaptured(command, installer::kRomVersionTimeoutMs, &exit_code, &out, &errors);
  for (int i = 0; i < installer::kRomVersionFileWaits && !FileExists(ini); ++i)
    ::Sleep(installer::kRomVersionFileWaitMs);
  settings.image_version =
      services.config_files->ReadString("setting", "romVer", ini.c_str());
}

}  // namespace stages
