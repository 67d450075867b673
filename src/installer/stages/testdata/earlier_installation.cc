#include "installer/stages/testdata/earlier_installation.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>

#include "app/app_config.h"
#include "installer/registration_names.h"
#include "installer/registry_view.h"
#include "installer/testdata/installer_test_support.h"
#include "util/process_util.h"
#include "util/testdata/test_support.h"
#include "util/text_convert.h"

namespace stages::testing {
namespace {

using util::testing::SiblingPath;
using util::testing::WriteTextFile;

// SHCreateDirectoryExW makes every missing parent too, and an existing folder counts as success,
// so the builder can run over a tree already there.
bool MakeFolder(const std::wstring& path) {
  int rc = ::SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
  return rc == ERROR_SUCCESS || rc == ERROR_ALREADY_EXISTS;
}

// WritePrivateProfileStringW creates the file and section when needed; true when the write
// succeeded.
bool Ini(const std::wstring& file, const wchar_t* section, const wchar_t* key, const std::wstring& value) {
  return ::WritePrivateProfileStringW(section, key, value.c_str(), file.c_str()) != 0;
}

// A real 7z archive at |archive| (no extension) holding |files| (name, text).
std::string Make7z(const std::wstring& archive,
                   const std::vector<std::pair<std::wstring, std::string>>& files) {
  // Files are gathered in a sibling staging folder so the archive holds just them, at its root.
  const std::wstring staging = archive + L".staging";
  if (!MakeFolder(staging)) return "cannot create staging folder";
  for (const auto& [name, text] : files) {
    if (!WriteTextFile(staging + L"\\" + name, text)) return "cannot write staging file";
  }
  const std::wstring with_extension = archive + L".7z";
  // 7za adds staging\* into archive.7z; -bd turns off its progress indicator.
  const std::wstring command = L"\"" + SiblingPath(L"7za.exe") + L"\" a -t7z -bd \"" +
                               with_extension + L"\" \"" + staging + L"\\*\"";
  // Starts nonzero so no code reads as success unless the run sets it.
  uint32_t exit_code = 1;
  std::string out, err;
  // The failed run's standard output and error are kept in the message.
  if (!util::RunHiddenCaptured(command, 60000, &exit_code, &out, &err) || exit_code != 0) {
    return "7za failed: " + out + err;
  }
  // The archive is renamed to the extensionless path the caller asked for, replacing any file
  // there.
  if (!::MoveFileExW(with_extension.c_str(), archive.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return "cannot rename the archive";
  }
  // Staging files are deleted one by one so RemoveDirectoryW finds the folder empty; neither
  // result is checked.
  for (const auto& [name, text] : files) ::DeleteFileW((staging + L"\\" + name).c_str());
  ::RemoveDirectoryW(staging.c_str());
  return std::string();
}

// Appends "D path" for each folder and "F path" for each file below base, relative to base,
// recursing into a folder right after its own line; e.g. a base holding a\b.txt gives "D a" then
// "F a\b.txt".
void ListInto(const std::wstring& base, const std::wstring& relative,
              std::vector<std::wstring>* lines) {
  WIN32_FIND_DATAW data;
  const std::wstring folder = relative.empty() ? base : base + L"\\" + relative;
  HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
  // A folder that cannot be opened adds nothing.
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    // "." and ".." are skipped so the recursion does not revisit the folder or its parent.
    if (wcscmp(data.cFileName, L".") == 0 || wcscmp(data.cFileName, L"..") == 0) continue;
    const std::wstring path = relative.empty() ? data.cFileName : relative + L"\\" + data.cFileName;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      lines->push_back(L"D " + path);
      ListInto(base, path, lines);
    } else {
      lines->push_back(L"F " + path);
    }
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
}

}  // namespace

// Starts from the shipped settings for the install folder, then points the data folders and
// payload tool at the fixture; the console name matches the program copied into bin.
app::InstallSettings FixtureSettings(const EarlierInstallation& where) {
  app::InstallSettings settings = installer::testing::ShippedSettings(where.install_folder);
  settings.user_data_folder = where.user_data_folder;
  settings.local_app_data_folder = where.local_app_data;
  settings.payload_tool_path = SiblingPath(L"7za.exe");
  settings.installer_version = "7.0.6.2";
  settings.console_executable = L"VynConsole.exe";
  return settings;
}

std::string BuildEarlierInstallation(const std::wstring& root, const EarlierInstallationSpec& spec,
                                     const app::IAppConfig& profile, EarlierInstallation* out) {
  // where is filled locally and copied to |out| only at the end, so a failed build leaves |out|
  // untouched.
  EarlierInstallation where;
  where.root = root;
  where.install_folder = root + L"\\Program Files\\Vyn";
  where.user_data_folder = root + L"\\UserData";
  where.local_app_data = root + L"\\Local";
  const app::InstallSettings settings = FixtureSettings(where);
  const std::wstring bin = where.install_folder + L"\\bin";
  // Creating bin also creates the install folder above it.
  for (const std::wstring& folder : {bin, where.user_data_folder, where.local_app_data}) {
    if (!MakeFolder(folder)) return "cannot create " + util::WideToUtf8(folder);
  }

  // The product's programs: the stand-ins under the product's names.
  const std::pair<const wchar_t*, std::wstring> programs[] = {
      {L"Vyn.exe", settings.player_executable},
      {L"VynConsole.exe", settings.console_executable},
      {L"vtquit64.exe", L"vtquit64.exe"},
      {L"vtquit32.exe", L"vtquit32.exe"},
      {L"MultiDeckManager.exe", settings.multi_instance_manager_executable}};
  for (const auto& [standin, name] : programs) {
    if (!::CopyFileW(SiblingPath(standin).c_str(), (bin + L"\\" + name).c_str(), FALSE)) {
      return "cannot copy " + util::WideToUtf8(standin);
    }
  }
  // Unlike the folder creation and copies above, text file writes here and below are not checked.
  WriteTextFile(bin + L"\\language.ini", "[language]\r\nlanguage=vyn_cn\r\n");

  // Emulator instances and their settings files.
  const std::wstring store = bin + L"\\" + profile.VmStoreFolderName();
  // Each instance gets a folder in the profile's VM store with a .vbox, two disks (the second's
  // text naming the instance) and a preview_cache screenshot.
  for (const auto& [name, generation] : spec.instances) {
    const std::wstring folder = store + L"\\" + name;
    if (!MakeFolder(folder + L"\\preview_cache")) return "cannot create an instance";
    WriteTextFile(folder + L"\\" + name + L".vbox", "vbox");
    WriteTextFile(folder + L"\\" + name + L"-disk1.vmdk", "disk1");
    WriteTextFile(folder + L"\\" + name + L"-disk2.vmdk", "user data of " + util::WideToUtf8(name));
    WriteTextFile(folder + L"\\preview_cache\\shot.png", "png");
    std::wstring file;
    // Only the instance named exactly Vyn uses conf.ini; every other name uses
    // clone_<name>_conf.ini.
    if (name == L"Vyn") {
      file = where.user_data_folder + L"\\conf.ini";
    } else {
      file = where.user_data_folder + L"\\clone_" + name + L"_conf.ini";
    }
    // An empty generation writes no instance keys; otherwise system_type holds it, next to keys in
    // the setting, custom and Location sections.
    if (!generation.empty()) {
      Ini(file, L"setting", L"system_type", util::Utf8ToWide(generation));
      Ini(file, L"setting", L"app_pass_list_timestamp", L"1");
      Ini(file, L"setting", L"app_notice_list_timestamp", L"2");
      Ini(file, L"setting", L"app_key_type_timestamp", L"3");
      Ini(file, L"setting", L"loadingpage_show", L"false");
      Ini(file, L"setting", L"loadingpage_pack_info", L"pack");
      Ini(file, L"setting", L"vm_brand", L"brand");
      Ini(file, L"setting", L"vm_manufacturer", L"maker");
      Ini(file, L"setting", L"vm_model", L"model");
      Ini(file, L"setting", L"keepme", L"yes");
      Ini(file, L"custom", L"k", L"v");
      Ini(file, L"Location", L"x", L"1");
    }
  }

  // Old-layout images and the archives the migrations unpack.
  if (spec.old_layout_images) {
    // The gen4 and gen5 images sit in data\system and data\system5 with the new base vbox files
    // already in place, while the archives hold the disks and the old vbox files.
    if (!MakeFolder(bin + L"\\data\\system") || !MakeFolder(bin + L"\\data\\system5") ||
        !MakeFolder(bin + L"\\pipe")) {
      return "cannot create image folders";
    }
    WriteTextFile(bin + L"\\data\\system\\system.img", "gen4 system");
    WriteTextFile(bin + L"\\data\\system5\\system.img", "gen5 system");
    WriteTextFile(bin + L"\\pipe\\base4.vbox", "new base4 vbox");
    WriteTextFile(bin + L"\\base5.vbox", "new base5 vbox");
    std::string error = Make7z(bin + L"\\base-disk", {{L"base-disk1.vmdk", "gen4 disk1"},
                                                       {L"base-disk2.vmdk", "gen4 disk2"},
                                                       {L"base4.vbox", "old base4 vbox"}});
    // Make7z returns an empty string on success, so any text stops the build with that message.
    if (!error.empty()) return error;
    error = Make7z(bin + L"\\base5-disk", {{L"base5-disk1.vmdk", "gen5 disk1"},
                                           {L"base5-disk2.vmdk", "gen5 disk2"},
                                           {L"base5.vbox", "old base5 vbox"}});
    if (!error.empty()) return error;
  }

  // The user data folder: previews, skins, leftovers, the manager's data.
  const std::wstring user = where.user_data_folder;
  // conf.ini gets setting/language whether or not the Vyn instance wrote keys to it.
  Ini(user + L"\\conf.ini", L"setting", L"language", L"vyn_cn");
  // The preview files of Vyn and Vyn_1 hold JSON whose "best" is a number for one game and an
  // object for the other.
  for (const wchar_t* instance : {L"Vyn", L"Vyn_1"}) {
    const std::wstring folder = user + L"\\preview\\" + instance;
    MakeFolder(folder);
    WriteTextFile(folder + L"\\preview",
                  "{\"com.game.one\": {\"best\": 1, \"name\": \"One\"}, "
                  "\"com.game.two\": {\"best\": {\"x\": 2}, \"name\": \"Two\"}}");
  }
  for (const std::wstring& skin : spec.skins) {
    MakeFolder(user + L"\\skin\\" + skin + L"\\img");
    WriteTextFile(user + L"\\skin\\" + skin + L"\\img\\a.png", "png");
  }
  // The loose file beside the skin folders appears only when some skin exists.
  if (!spec.skins.empty()) WriteTextFile(user + L"\\skin\\loose.txt", "loose");
  MakeFolder(user + L"\\vyntemp\\part");
  WriteTextFile(user + L"\\vyntemp\\part\\x.tmp", "tmp");
  WriteTextFile(user + L"\\download_conf.ini", "[d]\r\nx=1\r\n");
  WriteTextFile(user + L"\\rom_ver.ini", "[setting]\r\nromVer=7\r\n");
  MakeFolder(where.local_app_data + L"\\" + profile.MultiDeckDataFolderName());
  WriteTextFile(where.local_app_data + L"\\" + profile.MultiDeckDataFolderName() + L"\\m.ini", "m");

  if (spec.write_registry) {
    // The vendor and uninstall key names come from MakeRegistrationNames with the fixture
    // settings, the same pair RemoveEarlierInstallationKeys deletes.
    const installer::RegistrationNames names = installer::MakeRegistrationNames(settings, profile);
    installer::WriteRegistryText(HKEY_LOCAL_MACHINE, names.vendor_key, L"InstallPath",
                                 where.install_folder);
    installer::WriteRegistryText(HKEY_LOCAL_MACHINE, names.vendor_key, L"Channel",
                                 spec.edition_code);
    installer::WriteRegistryText(HKEY_LOCAL_MACHINE, names.uninstall_key, L"DisplayVersion",
                                 spec.installed_version);
  }
  *out = where;
  return std::string();
}

void RemoveEarlierInstallationKeys(const app::InstallSettings& settings,
                                   const app::IAppConfig& profile) {
  // Passing the settings and profile used for the build yields the same key names it wrote.
  const installer::RegistrationNames names = installer::MakeRegistrationNames(settings, profile);
  installer::testing::DeleteKeyTree(HKEY_LOCAL_MACHINE, names.vendor_key);
  installer::testing::DeleteKeyTree(HKEY_LOCAL_MACHINE, names.uninstall_key);
}

namespace {
// The per-user shell folder paths under HKEY_CURRENT_USER, set here as REG_EXPAND_SZ values.
constexpr wchar_t kUserShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
}  // namespace

// Saves the current value with its type, if there is one, then sets it to |folder|; if the key
// cannot be opened or created, nothing is saved or set.
ScopedShellFolder::ScopedShellFolder(const wchar_t* value_name, const std::wstring& folder)
    : name_(value_name) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, kUserShellFolders, 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return;
  }
  DWORD bytes = 0, type = 0;
  // The first query passes no buffer to learn the size in bytes; the second reads into a buffer of
  // that size.
  if (::RegQueryValueExW(key, name_.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS) {
    saved_.assign(bytes, 0);
    if (::RegQueryValueExW(key, name_.c_str(), nullptr, &type, saved_.data(), &bytes) ==
        ERROR_SUCCESS) {
      // had_value_ is set only when the read succeeded, and it decides between restoring and
      // deleting in the destructor.
      had_value_ = true;
      saved_type_ = type;
    }
  }
  ::RegSetValueExW(key, name_.c_str(), 0, REG_EXPAND_SZ,
                   reinterpret_cast<const BYTE*>(folder.c_str()),
                   DWORD((folder.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(key);
}

// Restores the saved bytes with their saved type, or deletes the value if none was read; if the
// key cannot be opened, the redirection stays.
ScopedShellFolder::~ScopedShellFolder() {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, kUserShellFolders, 0, KEY_SET_VALUE, &key) !=
      ERROR_SUCCESS) {
    return;
  }
  if (had_value_) {
    ::RegSetValueExW(key, name_.c_str(), 0, saved_type_, saved_.data(), DWORD(saved_.size()));
  } else {
    ::RegDeleteValueW(key, name_.c_str());
  }
  ::RegCloseKey(key);
}

// Sorting makes listings compare equal whatever order FindNextFileW returns entries in; the D and
// F prefixes keep folders and files of the same name apart.
std::vector<std::wstring> TreeListing(const std::wstring& folder) {
  std::vector<std::wstring> lines;
  ListInto(folder, L"", &lines);
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace stages::testing
