/*
 * Moves Android disk images from an earlier install into bin\data\base4 or base5, then deletes the
 * old system image and the instances of that generation. It also cleans the user data folder's
 * instance previews, skins and download leftovers. Extraction and renaming run the payload tool
 * through services.tools. Deletions go through the guarded helpers, each bounded by the install or
 * user data folder. Each migration stops early, with a log line, when its source is missing or its
 * target files are already complete. Failures are logged only; the migration and clean-up
 * functions return nothing to act on.
 */
#include "installer/stages/image_migration.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <json/json.h>

#include "app/install_settings.h"
#include "installer/archive_tool.h"
#include "installer/stage_log.h"
#include "installer/stages/deletion_guard.h"
#include "installer/stages/previous_install.h"
#include "util/file_util.h"
#include "util/folder_walk.h"
#include "util/text_convert.h"

namespace stages {
namespace {

// True for files and folders alike, unlike IsFolder below.
bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string U8(const std::wstring& text) { return util::WideToUtf8(text); }

// The archive tool's extraction of |archive| into |folder|: true when it
// ended with exit code 0.
bool Extract(StageServices& services, const std::wstring& archive, const std::wstring& folder) {
  // Starts at 1 so that a run which never sets the code is not taken as success.
  uint32_t exit_code = 1;
  bool ran = services.tools->RunCaptured(
      installer::ExtractCommandLine(services.settings->payload_tool_path, archive, folder),
      installer::kExtractTimeoutMs, &exit_code, nullptr);
  return ran && exit_code == 0;
}

bool Rename(const std::wstring& from, const std::wstring& to) {
  return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool Copy(const std::wstring& from, const std::wstring& to) {
  return ::CopyFileW(from.c_str(), to.c_str(), FALSE) != 0;
}

// Keeps empty parts: "6..0" splits into "6", "", "0", and an empty text gives a single empty part.
std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  while (true) {
    size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return parts;
}

// Entries of |folder| ("." and ".." skipped): name and whether it is a folder.
std::vector<std::pair<std::wstring, bool>> ListFolder(const std::wstring& folder) {
  std::vector<std::pair<std::wstring, bool>> entries;
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    if (wcscmp(data.cFileName, L".") == 0 || wcscmp(data.cFileName, L"..") == 0) continue;
    entries.push_back({data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return entries;
}

}  // namespace

bool IsBeforeVersion6(const std::wstring& installed_version) {
  std::vector<std::wstring> parts = Split(installed_version, L'.');
  return parts.size() == 4 && std::wcstol(parts[0].c_str(), nullptr, 10) < 6;
}

void MigrateImages(SessionState& state, StageServices& services, const std::string& image_version) {
  STAGE_LOG(kAlways, "last installer version is： " + U8(state.installed_version));
  // Version "7" runs generation 4 before generation 5; any other value, including an empty one,
  // migrates nothing.
  if (image_version == "4") {
    MigrateGeneration5(state, services);
  } else if (image_version == "5") {
    MigrateGeneration4(state, services);
  } else if (image_version == "7") {
    MigrateGeneration4(state, services);
    MigrateGeneration5(state, services);
  }
}

void MigrateGeneration4(SessionState& state, StageServices& services) {
  const std::wstring bin = services.settings->install_folder + L"\\bin";
  // Without the old system folder, there is no generation-4 install to migrate.
  if (!IsFolder(bin + L"\\data\\system")) {
    STAGE_LOG(kAlways, "system path not exist!");
    return;
  }
  const std::wstring base4 = bin + L"\\data\\base4";
  // All three target files present means an earlier run finished; a partial set is migrated again.
  if (Exists(base4 + L"\\base4.vbox") && Exists(base4 + L"\\base4-disk1.vmdk") &&
      Exists(base4 + L"\\base4-disk2.vmdk")) {
    STAGE_LOG(kAlways, "base4 exist!");
    return;
  }
  const std::wstring base_disk = bin + L"\\base-disk";
  if (!Exists(base_disk)) {
    STAGE_LOG(kAlways, U8(base_disk) + " not exist!");
    return;
  }
  (void)util::CreateDirectoryTree((base4 + L"\\").c_str());
  const std::wstring copy = bin + L"\\base-disk.7z";
  const std::wstring base4_disk = bin + L"\\base4-disk";
  // With a copy, the disks are renamed inside the copy, which then becomes base4-disk and is
  // extracted. If copying fails, the original archive is extracted directly and the extracted
  // disks are renamed afterwards.
  if (Copy(base_disk, copy)) {
    const std::wstring command = installer::RenameCommandLine(
        services.settings->payload_tool_path, copy,
        {{L"base-disk1.vmdk", L"base4-disk1.vmdk"},
         {L"base-disk2.vmdk", L"base4-disk2.vmdk"},
         {L"base-disk1.vdi", L"base4-disk1.vdi"},
         {L"base-disk2.vdi", L"base4-disk2.vdi"}});
    STAGE_LOG(kDebugOnly, "cmd： " + U8(command));
    // The outcome is logged by the runner; the migration goes on either way.
    (void)services.tools->RunDirect(command, installer::kDirectRenameSteps,
                                    installer::kDirectRunStepMs, nullptr);
    (void)Rename(copy, base4_disk);
    if (!Extract(services, base4_disk, base4)) {
      STAGE_LOG(kAlways, U8(base4_disk) + " unzip failed!");
      return;
    }
    (void)DeleteFileInside(base_disk, services.settings->install_folder);
    (void)DeleteFileInside(copy, services.settings->install_folder);
  } else {
    STAGE_LOG(kAlways, "change zip name failed!");
    if (!Extract(services, base_disk, base4)) {
      STAGE_LOG(kAlways, U8(base_disk) + " unzip failed!");
      return;
    }
    (void)Rename(base4 + L"\\base-disk1.vmdk", base4 + L"\\base4-disk1.vmdk");
    (void)Rename(base4 + L"\\base-disk2.vmdk", base4 + L"\\base4-disk2.vmdk");
    // In this branch the original archive itself becomes base4-disk, since no copy exists.
    if (!Rename(base_disk, base4_disk)) STAGE_LOG(kAlways, "change to base4 failed!");
  }
  // Installs before version 6 keep base4.vbox in bin\pipe; it is copied both into base4 and into
  // bin.
  if (IsBeforeVersion6(state.installed_version)) {
    if (!Copy(bin + L"\\pipe\\base4.vbox", base4 + L"\\base4.vbox")) {
      STAGE_LOG(kAlways, "change data base.vbox path failed!");
    }
    if (!Copy(bin + L"\\pipe\\base4.vbox", bin + L"\\base4.vbox")) {
      STAGE_LOG(kAlways, "change base.vbox path failed!");
    }
  }
  // Reached even when the .vbox copies failed, so the old system folder goes once the disks have
  // been extracted.
  RemoveObsoleteGeneration(state, services, "4");
}

void MigrateGeneration5(SessionState& state, StageServices& services) {
  const std::wstring bin = services.settings->install_folder + L"\\bin";
  if (!IsFolder(bin + L"\\data\\system5")) {
    STAGE_LOG(kAlways, "system5 not exist!");
    return;
  }
  const std::wstring base5 = bin + L"\\data\\base5";
  if (Exists(base5 + L"\\base5.vbox") && Exists(base5 + L"\\base5-disk1.vmdk") &&
      Exists(base5 + L"\\base5-disk2.vmdk")) {
    STAGE_LOG(kAlways, "base5 exist!");
    return;
  }
  const std::wstring base5_disk = bin + L"\\base5-disk";
  if (!Exists(base5_disk)) {
    STAGE_LOG(kAlways, U8(base5_disk) + " not exist!");
    return;
  }
  (void)util::CreateDirectoryTree((base5 + L"\\").c_str());
  // Unlike generation 4, nothing is renamed: base5-disk is extracted as it is and the archive is
  // kept.
  if (!Extract(services, base5_disk, base5)) {
    STAGE_LOG(kAlways, U8(base5_disk) + " unzip failed!");
    return;
  }
  if (IsBeforeVersion6(state.installed_version) &&
      !Copy(bin + L"\\base5.vbox", base5 + L"\\base5.vbox")) {
    STAGE_LOG(kAlways, "change base5.vbox path failed!");
  }
  RemoveObsoleteGeneration(state, services, "5");
}

void RemoveObsoleteGeneration(SessionState& state, StageServices& services,
                              const std::string& generation) {
  if (generation.empty()) return;
  const std::wstring& install_folder = services.settings->install_folder;
  // Any generation other than "4" or "5" deletes no system folder but still removes the instances
  // reported with that generation.
  if (generation == "4") {
    (void)DeleteFolderGuarded(state, install_folder + L"\\bin\\data\\system", install_folder);
  } else if (generation == "5") {
    (void)DeleteFolderGuarded(state, install_folder + L"\\bin\\data\\system5", install_folder);
  }
  // Instances are matched by comparing the text InstanceGeneration returns with |generation|.
  for (const InstanceFolder& instance : ListInstances(install_folder, services)) {
    if (InstanceGeneration(instance, services) != generation) continue;
    STAGE_LOG(kAlways, "delete path:" + U8(instance.path));
    // The instance's second disk holds the user's Android data: it stays.
    // A link in the instance's place is removed as the link.
    (void)DeleteFolderGuarded(state, instance.path, install_folder, DeleteMode::kKeepingDataDisks);
  }
}

// Walks each subfolder of preview_root. Plain files, and subfolders without a preview file, are
// skipped. A read, parse or open failure moves on to the next folder without counting it.
int ResetPreviewFiles(SessionState&, StageServices& services) {
  const std::wstring preview_root = services.settings->user_data_folder + L"\\preview";
  int rewritten = 0;
  for (const auto& [name, is_folder] : ListFolder(preview_root)) {
    if (!is_folder) continue;
    const std::wstring file = preview_root + L"\\" + name + L"\\preview";
    if (!Exists(file)) continue;
    std::string text;
    {
      // Read in binary inside a scope, so the input is closed before the same file is truncated
      // for writing.
      std::ifstream in(std::filesystem::path(file), std::ios::binary);
      if (!in) {
        STAGE_LOG(kAlways, "resetPreviewFile open failed!");
        continue;
      }
      std::ostringstream buffer;
      buffer << in.rdbuf();
      text = buffer.str();
    }
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::istringstream stream(text);
    // No error text: jsoncpp 1.9.5 reads past the end of the input while
    // formatting it for some texts (a comment ending in "\r").
    if (!Json::parseFromStream(builder, stream, &root, nullptr) || !root.isObject()) {
      STAGE_LOG(kAlways, "resetPreviewFile parse failed!");
      continue;
    }
    // Only members that are objects lose "best"; a top-level member that is not an object, even
    // one named "best", stays as it is.
    for (const std::string& member : root.getMemberNames()) {
      if (root[member].isObject()) root[member].removeMember("best");
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::StyledWriter writer;
    const std::string styled = writer.write(root);
#pragma GCC diagnostic pop
    // trunc replaces the whole file. A file that parsed but cannot be opened for writing is left
    // as it was and not counted.
    std::ofstream out(std::filesystem::path(file), std::ios::binary | std::ios::trunc);
    if (!out) {
      STAGE_LOG(kAlways, "resetPreviewFile write open failed!");
      continue;
    }
    out << styled;
    std::cout << styled;
    ++rewritten;
  }
  return rewritten;
}

void CleanDownloadLeftovers(SessionState& state, StageServices& services) {
  const app::InstallSettings& settings = *services.settings;
  const std::wstring skin = settings.user_data_folder + L"\\skin";
  if (IsFolder(skin)) {
    std::wstring version;
    // The installer version with its dots removed names the skin subfolders to keep; for example,
    // "6.1.2" gives "612". Each char is widened as an unsigned byte.
    for (char c : settings.installer_version) {
      if (c != '.') version += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    // Every plain file goes, and every subfolder without the version.
    (void)DeleteFolderGuarded(state, skin, settings.user_data_folder, DeleteMode::kContentsExcept,
                              version);
  }
  (void)DeleteFolderGuarded(state, settings.user_data_folder + L"\\vyntemp",
                            settings.user_data_folder);
  (void)util::DeleteEntryItself(settings.user_data_folder + L"\\download_conf.ini");
}

}  // namespace stages
