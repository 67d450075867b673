/*
 * Implements the five edition profiles as stateless classes whose accessors each read one constant
 * ProfileTable; a single macro generates all five sets of definitions, so they cannot drift apart.
 * Fixed strings are copied straight out of the table. Folder paths are rebuilt on every call from
 * the system's special folders and, when a table has no fixed user-data tail, from the product
 * folder word in the install settings, so those settings must be filled before any folder accessor
 * runs. GetAppConfig creates the normal profile once, and CreateAppConfigByName builds any profile
 * by name through the factory templates.
 */
#include "app/app_config.h"

#include <shlobj.h>

#include "app/build_config.h"
#include "app/install_settings.h"
#include "util/special_folder.h"

namespace app {
namespace {

// One profile's values. Folder rows that depend on the machine are kept as
// the pieces they are built from.
struct ProfileTable {
  // 1000 in the three standard tables and 1003 in kZubra.
  int variant_code;
  const wchar_t* backup_extension;
  const wchar_t* shortcut_suffix;
  // Empty in most tables; only kRom8 uses "-".
  const wchar_t* edition_mark;
  // The four credential fields come from the VYN_CRED_* macros of the build configuration header,
  // not from literals here.
  const char* token_cn;
  const char* token_intl;
  const char* secret_cn;
  const char* secret_intl;
  const wchar_t* vm_runtime_subfolder;
  const wchar_t* vm_engine_setup_path;
  const char* registry_vendor_key;
  // kZubra holds the four-character text "null" here, not a null pointer, so its accessor returns
  // that word.
  const wchar_t* multideck_data_folder;
  const wchar_t* legacy_uninstaller;  // under Program Files
  // False only in kZubra.
  bool registers_shell_handlers;
  const char* log_name;
  // User data folder: LOCALAPPDATA + "\" + product word when null, else
  // LOCALAPPDATA + this fixed tail.
  const wchar_t* user_data_tail;
  const wchar_t* log_folder_tail;  // appended to the user data folder
  const char* installer_folder_name;
  const wchar_t* vm_user_home;
  const wchar_t* vm_name_prefix;
  const wchar_t* vm_store_folder;
  const wchar_t* work_folder;
  // Returned as is by ProductDisplayName.
  const wchar_t* display_name;
  // Empty in kZubra, so its ServiceFolderName is an empty string.
  const wchar_t* service_folder;
};

// No user_data_tail, so this profile's user data and log folders follow the product folder word in
// the install settings.
constexpr ProfileTable kNormal = {
    1000, L".vpbk", L".lnk", L"",
    VYN_CRED_STANDARD_TOKEN_CN, VYN_CRED_STANDARD_TOKEN_INTL,
    VYN_CRED_STANDARD_SECRET_CN, VYN_CRED_STANDARD_SECRET_INTL,
    L"\\Bigvyn\\BigVynVM\\RT", L"\\vynvm\\VYNVM.exe", "CoBrintOnline", L"MultiDeckManager",
    L"\\Bigvyn\\uninst.exe", true, "VynInstallerLog", nullptr, L"\\BigVynInstallPack",
    "BigVynInstallPack", L".BigVyn", L"Vyn_", L"BigvynVMS", L"VynInsPackFileder", L"VynPlayer",
    L"VynSrv"};

constexpr ProfileTable kRom8 = {
    1000, L".vpbk", L"A8.lnk", L"-",
    VYN_CRED_ROM8_TOKEN_CN, VYN_CRED_ROM8_TOKEN_INTL,
    VYN_CRED_ROM8_SECRET_CN, VYN_CRED_ROM8_SECRET_INTL,
    L"\\BigvynA\\BigVynVM\\RT", L"\\vynvm\\VYNVM.exe", "CoBrintOnlineR7", L"MultiDeckManagerR7",
    L"\\BigvynA\\uninst.exe", true, "VynInstallerLog", nullptr, L"\\BigVynInstallPack",
    "BigVynInstallPack", L".BigVynR7", L"VynPlayer_", L"BigvynVMS", L"VynInsPackFilederR8",
    L"VynPlayerA8", L"VynSrvR7"};

// Its fields are also read through kRomX64_9, so changing this table changes both 64-bit profiles.
constexpr ProfileTable kRomX64 = {
    1000, L".avpbk", L"(64-bit).lnk", L"",
    VYN_CRED_X64_TOKEN_CN, VYN_CRED_X64_TOKEN_INTL,
    VYN_CRED_X64_SECRET_CN, VYN_CRED_X64_SECRET_INTL,
    L"\\BigvynA\\BigVynVM\\RT", L"\\vynvm\\VYNVM.exe", "CoBrintOnlineA", L"MultiDeckManagerA",
    L"\\BigvynA\\uninst.exe", true, "VynInstallerLog", nullptr, L"\\BigVynInstallPack",
    "BigVynInstallPack", L".BigVynA", L"Vyn64_", L"BigvynVMS", L"VynInsPackFilederA",
    L"VynPlayer(64-bit)", L"VynSrvA"};

// The two 64-bit Android editions differ only in the image they carry.
constexpr const ProfileTable& kRomX64_9 = kRomX64;

// A fixed user_data_tail makes its folders independent of the install settings; its log folder is
// that tail followed by log_folder_tail.
constexpr ProfileTable kZubra = {
    1003, L".vpbk", L".lnk", L"",
    VYN_CRED_STANDARD_TOKEN_CN, VYN_CRED_STANDARD_TOKEN_INTL,
    VYN_CRED_STANDARD_SECRET_CN, VYN_CRED_STANDARD_SECRET_INTL,
    L"\\PellucorEmulator\\PellucorEmulatorVM\\RT", L"\\PellucorEmulatorvm\\PellucorEmulatorVM.exe",
    "PellucorEmulator", L"null", L"\\PellucorEmulator\\uninst.exe", false, "InstallerLog",
    L"\\Pellucor\\Emulator", L"\\InstallerLog", "InstallerLog", L".PellucorEmulator", L"QvdEmu_",
    L"PellucorEmulatorVMS", L"QvdEmuInsPackFileder", L"PellucorEmulator", L""};

std::wstring UserDataFolderFor(const ProfileTable& t) {
  // Asked of the system on every call; nothing is cached, so a change in the settings word shows
  // on the next call.
  std::wstring base = util::SpecialFolderPath(CSIDL_LOCAL_APPDATA, false);
  if (t.user_data_tail) return base + t.user_data_tail;
  return base + L"\\" + GetInstallSettings().product_folder_word;
}

}  // namespace

// Defines Class's 28 operations over Table.
#define VYN_DEFINE_PROFILE(Class, Table)                                                        \
  int Class::VariantCode() const { return Table.variant_code; }                                \
  bool Class::SecondaryFlag() const { return false; }                                          \
  std::wstring Class::BackupFileExtension() const { return Table.backup_extension; }           \
  std::wstring Class::ShortcutSuffix() const { return Table.shortcut_suffix; }                 \
  std::wstring Class::EditionMark() const { return Table.edition_mark; }                       \
  std::string Class::ApiTokenChina() const { return Table.token_cn; }                          \
  std::string Class::ApiTokenInternational() const { return Table.token_intl; }                \
  std::string Class::ApiSecretChina() const { return Table.secret_cn; }                        \
  std::string Class::ApiSecretInternational() const { return Table.secret_intl; }              \
  std::wstring Class::VmRuntimeSubfolder() const { return Table.vm_runtime_subfolder; }        \
  std::wstring Class::VmEngineSetupPath() const { return Table.vm_engine_setup_path; }         \
  std::string Class::RegistryVendorKey() const { return Table.registry_vendor_key; }           \
  std::wstring Class::MultiDeckDataFolderName() const { return Table.multideck_data_folder; }  \
  std::wstring Class::PlayerProtocolTitle() const { return L"URL:Vyn Protocol"; }              \
  std::wstring Class::MultiDeckProtocolTitle() const { return L"URL:VynMultiDeck Protocol"; }  \
  std::wstring Class::PublisherName() const { return L"Cobrint Technology Co. Ltd."; }         \
  std::wstring Class::LegacyUninstallerPath() const {                                          \
    return util::SpecialFolderPath(CSIDL_PROGRAM_FILES, false) + Table.legacy_uninstaller;     \
  }                                                                                            \
  bool Class::RegistersShellHandlers() const { return Table.registers_shell_handlers; }        \
  std::string Class::InstallerLogName() const { return Table.log_name; }                       \
  std::wstring Class::InstallerLogFolder() const {                                             \
    return UserDataFolderFor(Table) + Table.log_folder_tail;                                   \
  }                                                                                            \
  std::wstring Class::UserDataFolder() const { return UserDataFolderFor(Table); }              \
  std::string Class::InstallerFolderName() const { return Table.installer_folder_name; }       \
  std::wstring Class::VmUserHomeName() const { return Table.vm_user_home; }                    \
  std::wstring Class::VmNamePrefix() const { return Table.vm_name_prefix; }                    \
  std::wstring Class::VmStoreFolderName() const { return Table.vm_store_folder; }              \
  std::wstring Class::WorkFolderName() const { return Table.work_folder; }                     \
  std::wstring Class::ProductDisplayName() const { return Table.display_name; }                \
  std::wstring Class::ServiceFolderName() const { return Table.service_folder; }

// RomX64_9AppConfig reads the same table as RomX64AppConfig, so the two return identical values.
VYN_DEFINE_PROFILE(NormalAppConfig, kNormal)
VYN_DEFINE_PROFILE(Rom8AppConfig, kRom8)
VYN_DEFINE_PROFILE(RomX64AppConfig, kRomX64)
VYN_DEFINE_PROFILE(RomX64_9AppConfig, kRomX64_9)
VYN_DEFINE_PROFILE(ZubraAppConfig, kZubra)

#undef VYN_DEFINE_PROFILE

IAppConfig& GetAppConfig() {
  // Intentionally leaked: other threads may ask for it while the process ends.
  static IAppConfig* config = ConcreteFactory<IAppConfig, NormalAppConfig>().Create();
  // The function-local static is initialised exactly once, even if the first calls race, so every
  // caller gets the same object.
  return *config;
}

// The name must match exactly; the checks are separate ifs, but the five names are distinct, so at
// most one factory is chosen.
std::unique_ptr<IAppConfig> CreateAppConfigByName(std::string_view name) {
  std::unique_ptr<AbstractFactory<IAppConfig>> factory;
  if (name == "Normal") factory = std::make_unique<ConcreteFactory<IAppConfig, NormalAppConfig>>();
  if (name == "Rom8") factory = std::make_unique<ConcreteFactory<IAppConfig, Rom8AppConfig>>();
  if (name == "RomX64") factory = std::make_unique<ConcreteFactory<IAppConfig, RomX64AppConfig>>();
  if (name == "RomX64_9")
    factory = std::make_unique<ConcreteFactory<IAppConfig, RomX64_9AppConfig>>();
  if (name == "Zubra") factory = std::make_unique<ConcreteFactory<IAppConfig, ZubraAppConfig>>();
  // An unknown name leaves factory empty and yields null; otherwise the raw pointer from Create is
  // owned by the returned unique_ptr, and the factory itself is freed on return.
  return factory ? std::unique_ptr<IAppConfig>(factory->Create()) : nullptr;
}

}  // namespace app
