/*
 * Finds an earlier installation from its recorded folder, points the session and the install
 * settings at it, and lists and resets the emulator instance folders inside it.
 * DetectPreviousInstallation has to run first, because it may replace settings.install_folder and
 * it fills state.installed_version, and ResetInstanceSettings reads both. An instance's folder
 * name decides which settings file in the user data folder belongs to it, and only those files are
 * rewritten.
 */
#include "installer/stages/previous_install.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdlib>
#include <regex>

#include "app/app_config.h"
#include "app/config_file.h"
#include "app/install_settings.h"
#include "installer/product_registration.h"
#include "installer/stage_log.h"
#include "installer/stages/deletion_guard.h"
#include "installer/stages/machine_checks.h"
#include "util/special_folder.h"
#include "util/text_convert.h"

namespace stages {
namespace {

bool IsFolder(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Puts a backslash before each ECMAScript metacharacter so the VM name prefix is matched
// literally; for example, a prefix "a.b" becomes "a\.b" and then no longer matches "axb".
std::wstring EscapeForRegex(const std::wstring& text) {
  std::wstring escaped;
  for (wchar_t c : text) {
    if (wcschr(L"\\^$.|?*+()[]{}", c)) escaped += L'\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

bool DetectPreviousInstallation(SessionState& state, StageServices& services) {
  app::InstallSettings& settings = *services.settings;
  std::wstring folder;
  if (!installer::ReadEarlierInstallFolder(settings, *services.profile, &folder)) {
    SetFailure(state, services, "64error", "", kNoError);
    return false;
  }
  // A recorded folder that is gone, or that is a file, counts as no earlier installation: the
  // stage still succeeds and leaves the state and the settings untouched.
  if (!folder.empty() && !IsFolder(folder)) folder.clear();
  if (folder.empty()) return true;

  state.previous_folder = folder;
  state.previous_installation = true;
  state.overlay = true;
  const std::wstring roaming_default =
      util::SpecialFolderPath(CSIDL_APPDATA, false) + L"\\" + settings.product_folder_word;
  // Replacing the install folder here makes later stages, including ResetInstanceSettings, work in
  // the earlier installation's folder.
  if (!SameFolder(folder, roaming_default)) settings.install_folder = folder;
  state.previous_data_usable = IsSameEdition(services, folder);
  // This is the only place the version is read, so installed_version stays empty when no earlier
  // folder was found.
  state.installed_version = installer::ReadInstalledVersion(settings, *services.profile);
  return true;
}

std::wstring InstanceSettingsFile(const std::wstring& name, StageServices& services) {
  const app::InstallSettings& settings = *services.settings;
  if (name == L"vyn" || name == settings.product_folder_word) {
    return settings.user_data_folder + L"\\conf.ini";
  }
  // The name must match in full: the prefix followed by one or more digits. With prefix P, "P2"
  // and "P15" match, but "P" and "P2x" do not.
  const std::wregex clone(L"^" + EscapeForRegex(services.profile->VmNamePrefix()) + L"\\d+$");
  if (std::regex_match(name, clone)) {
    return settings.user_data_folder + L"\\clone_" + name + L"_conf.ini";
  }
  return std::wstring();
}

std::wstring InstancesFolder(const std::wstring& install_folder, StageServices& services) {
  return install_folder + L"\\bin\\" + services.profile->VmStoreFolderName();
}

std::vector<InstanceFolder> ListInstances(const std::wstring& install_folder,
                                          StageServices& services) {
  std::vector<InstanceFolder> instances;
  const std::wstring folder = InstancesFolder(install_folder, services);
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
  // A missing instances folder gives an empty list, not an error.
  if (find == INVALID_HANDLE_VALUE) return instances;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (wcscmp(data.cFileName, L".") == 0 || wcscmp(data.cFileName, L"..") == 0) continue;
    InstanceFolder instance;
    instance.name = data.cFileName;
    instance.path = folder + L"\\" + instance.name;
    // A folder whose name matches neither pattern is still listed, with an empty settings file.
    instance.settings_file = InstanceSettingsFile(instance.name, services);
    instances.push_back(std::move(instance));
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return instances;
}

std::string InstanceGeneration(const InstanceFolder& instance, StageServices& services) {
  if (instance.settings_file.empty()) return std::string();
  return services.config_files->ReadString("setting", "system_type",
                                           instance.settings_file.c_str());
}

bool IsOldInstalledVersion(const std::wstring& installed_version) {
  std::wstring digits;
  for (wchar_t c : installed_version) {
    if (c != L'.') digits += c;
  }
  return std::wcstoll(digits.c_str(), nullptr, 10) <= 6500;
}

void ResetInstanceSettings(SessionState& state, StageServices& services) {
  app::CConfigFile& ini = *services.config_files;
  // Computed once, so the VM brand keys are dropped for every instance or for none.
  const bool old = IsOldInstalledVersion(state.installed_version);
  for (const InstanceFolder& instance : ListInstances(services.settings->install_folder, services)) {
    if (instance.settings_file.empty()) continue;
    // An instance whose settings file is not on disk is skipped, so nothing is written for it.
    if (::GetFileAttributesW(instance.settings_file.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    const wchar_t* file = instance.settings_file.c_str();
    ini.DeleteSection(L"custom", file);
    ini.DeleteSection(L"Location", file);
    ini.WriteString(L"setting", L"app_pass_list_timestamp", nullptr, file);
    ini.WriteString(L"setting", L"app_notice_list_timestamp", nullptr, file);
    ini.WriteString(L"setting", L"app_key_type_timestamp", nullptr, file);
    ini.WriteString(L"setting", L"loadingpage_show", L"true", file);
    // Set to an empty value instead of being dropped like the timestamps above.
    ini.WriteString(L"setting", L"loadingpage_pack_info", L"", file);
    if (old) {
      ini.WriteString(L"setting", L"vm_brand", nullptr, file);
      ini.WriteString(L"setting", L"vm_manufacturer", nullptr, file);
      ini.WriteString(L"setting", L"vm_model", nullptr, file);
    }
  }
}

}  // namespace stages
