/*
 * Writes and reads the installed product's registry values. MakeProductRegistration gathers names,
 * versions and profile texts into a ProductRegistration. RegisterProduct writes the vendor key and
 * the first install time, then the shell handler keys and the uninstall entry when the
 * registration's flags ask for them. The Read functions rebuild the same key names from the
 * settings and the profile to look up an earlier installation. FolderSizeKib sums file sizes for
 * the uninstall entry without following folder links.
 */
#include "installer/product_registration.h"

#include <windows.h>

#include <ctime>

#include "app/app_config.h"
#include "app/install_settings.h"
#include "installer/registry_view.h"
#include "installer/shortcuts.h"
#include "installer/word_size.h"
#include "util/file_version.h"
#include "util/scoped_handle.h"
#include "util/walk_entry.h"

namespace installer {
namespace {

// Kept under HKEY_CURRENT_USER, unlike the vendor key and uninstall entry, which RegisterProduct
// writes under HKEY_LOCAL_MACHINE.
constexpr wchar_t kInstallTimeKey[] = L"SOFTWARE\\CoBrintApp\\InstallerInfo";
constexpr wchar_t kInstallTimeValue[] = L"installTime";

// One handler key below HKCR: its title, the optional "URL Protocol" marker,
// its icon, the empty "shell" and "shell\open" defaults and the command.
void WriteHandlerKey(const std::wstring& key, const std::wstring& title, bool url_protocol,
                     const std::wstring& icon, const std::wstring& command) {
  // A null value name writes the key's default value; an empty "URL Protocol" value is what makes
  // Windows treat the key as a URL scheme.
  WriteRegistryText(HKEY_CLASSES_ROOT, key, nullptr, title);
  if (url_protocol) WriteRegistryText(HKEY_CLASSES_ROOT, key, L"URL Protocol", L"");
  WriteRegistryText(HKEY_CLASSES_ROOT, key + L"\\DefaultIcon", nullptr, icon);
  WriteRegistryText(HKEY_CLASSES_ROOT, key + L"\\shell", nullptr, L"");
  WriteRegistryText(HKEY_CLASSES_ROOT, key + L"\\shell\\open", nullptr, L"");
  WriteRegistryText(HKEY_CLASSES_ROOT, key + L"\\shell\\open\\command", nullptr, command);
}

// Writes four handlers: the player protocol named by folder_word, the fixed "VynMultiDeck"
// protocol, the .apk file type and the backup file type.
void WriteShellHandlers(const ProductRegistration& r) {
  const RegistrationNames& n = r.names;
  // Paths are quoted in every command so a folder with blanks stays one argument.
  WriteHandlerKey(n.folder_word, r.player_protocol_title, true, n.player_file,
                  Quoted(n.player_path) + L" %1 %2 %3");
  WriteHandlerKey(L"VynMultiDeck", r.manager_protocol_title, true, n.manager_file,
                  Quoted(n.manager_path) + L" %1 %2 %3");
  const std::wstring apk_type = n.folder_word + L".apk";
  // The extension key's default value names the type key written next: with folder_word "Foo",
  // ".apk" points to "Foo.apk".
  WriteRegistryText(HKEY_CLASSES_ROOT, L".apk", nullptr, apk_type);
  WriteHandlerKey(apk_type, apk_type, false, n.install_folder + L"\\bin\\apk.ico",
                  Quoted(n.player_path) + L" \"-apk:%1\"");
  const std::wstring backup_type = n.folder_word + r.backup_extension;
  // The type name joins folder_word and the extension, so "Foo" and ".vpbk" give "Foo.vpbk", and
  // that extension key points to it.
  WriteRegistryText(HKEY_CLASSES_ROOT, r.backup_extension, nullptr, backup_type);
  WriteHandlerKey(backup_type, backup_type, false, n.install_folder + L"\\bin\\backup.ico",
                  Quoted(n.manager_path));
}

void WriteUninstallEntry(const ProductRegistration& r) {
  const std::wstring& x = r.names.uninstall_key;
  WriteRegistryText(HKEY_LOCAL_MACHINE, x, L"UninstallString", Quoted(r.names.uninstaller_path));
  WriteRegistryText(HKEY_LOCAL_MACHINE, x, L"DisplayIcon", Quoted(r.names.uninstaller_path));
  WriteRegistryText(HKEY_LOCAL_MACHINE, x, L"DisplayVersion", r.display_version);
  WriteRegistryText(HKEY_LOCAL_MACHINE, x, L"DisplayName", r.display_name);
  WriteRegistryText(HKEY_LOCAL_MACHINE, x, L"Publisher", r.publisher);
  // What Apps & Features shows besides: where the product is, how large it
  // is, and that it has no modify or repair mode.
  WriteRegistryText(HKEY_LOCAL_MACHINE, x, L"InstallLocation", r.names.install_folder);
  // Zero stands for an unknown size, so the value is left out rather than written as 0.
  if (r.estimated_size_kib != 0)
    WriteRegistryDword(HKEY_LOCAL_MACHINE, x, L"EstimatedSize", r.estimated_size_kib);
  WriteRegistryDword(HKEY_LOCAL_MACHINE, x, L"NoModify", 1);
  WriteRegistryDword(HKEY_LOCAL_MACHINE, x, L"NoRepair", 1);
}

uint64_t FolderBytes(const std::wstring& folder, int depth) {
  if (depth > 64) return 0;  // a junction loop must not recurse forever
  WIN32_FIND_DATAW entry;
  util::ScopedFindHandle find(::FindFirstFileW((folder + L"\\*").c_str(), &entry));
  if (!find) return 0;
  uint64_t total = 0;
  do {
    if (!wcscmp(entry.cFileName, L".") || !wcscmp(entry.cFileName, L"..")) continue;
    const unsigned long attributes =
        util::ListedEntryAttributes(entry.cFileName, entry.dwFileAttributes);
    // The kFolderLink case adds nothing, so only real subfolders are walked.
    switch (util::ClassifyWalkEntry(attributes, attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      case util::WalkEntryKind::kFolder:
        total += FolderBytes(folder + L"\\" + entry.cFileName, depth + 1);
        break;
      case util::WalkEntryKind::kFolderLink:
        break;  // what it leads to is not part of the installation
      case util::WalkEntryKind::kFile:
      case util::WalkEntryKind::kFileLink:
        // High and low halves form one 64-bit size: high 1 and low 0 give 4294967296 bytes.
        total += (uint64_t(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
        break;
    }
  } while (::FindNextFileW(find.get(), &entry));
  return total;
}

}  // namespace

uint32_t FolderSizeKib(const std::wstring& folder) {
  // Rounds up: 1 byte gives 1 KiB, 1024 gives 1, 1025 gives 2, and an empty or unlistable folder
  // gives 0.
  uint64_t kib = (FolderBytes(folder, 0) + 1023) / 1024;
  // EstimatedSize is written as a DWORD, so a larger total is clamped to the largest 32-bit value
  // instead of wrapping.
  return kib > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(kib);
}

ProductRegistration MakeProductRegistration(const app::InstallSettings& settings,
                                            const app::IAppConfig& profile,
                                            uint32_t estimated_size_kib) {
  ProductRegistration r;
  r.names = MakeRegistrationNames(settings, profile);
  r.edition_code = settings.edition_code;
  r.player_version.assign(settings.player_version.begin(), settings.player_version.end());
  // Taken from the running installer's module, not from the settings.
  r.display_version = util::GetModuleVersionText(::GetModuleHandleW(nullptr));
  r.display_name = profile.ProductDisplayName();
  r.publisher = profile.PublisherName();
  r.player_protocol_title = profile.PlayerProtocolTitle();
  r.manager_protocol_title = profile.MultiDeckProtocolTitle();
  r.backup_extension = profile.BackupFileExtension();
  r.registers_shell_handlers = profile.RegistersShellHandlers();
  // Only the partner variant code turns the uninstall entry off.
  r.writes_uninstall_entry = profile.VariantCode() != kPartnerVariantCode;
  r.estimated_size_kib = estimated_size_kib;
  return r;
}

void RegisterProduct(const ProductRegistration& r) {
  const std::wstring& v = r.names.vendor_key;
  WriteRegistryText(HKEY_LOCAL_MACHINE, v, L"InstallPath", r.names.install_folder);
  // Both values receive the same install folder.
  WriteRegistryText(HKEY_LOCAL_MACHINE, v, L"unInstallPath", r.names.install_folder);
  WriteRegistryText(HKEY_LOCAL_MACHINE, v, L"Channel", r.edition_code);
  WriteRegistryText(HKEY_LOCAL_MACHINE, v, L"InnerVersion", r.player_version);
  RecordInstallTime();
  if (r.registers_shell_handlers) WriteShellHandlers(r);
  if (r.writes_uninstall_entry) WriteUninstallEntry(r);
}

void RecordInstallTime() {
  if (!ReadRegistryText(HKEY_CURRENT_USER, kInstallTimeKey, kInstallTimeValue).empty()) return;
  WriteRegistryText(HKEY_CURRENT_USER, kInstallTimeKey, kInstallTimeValue,
                    std::to_wstring(static_cast<long long>(std::time(nullptr))));
}

bool ReadEarlierInstallFolder(app::InstallSettings& settings, const app::IAppConfig& profile,
                              std::wstring* folder) {
  bool is_64bit = false;
  // The 64-bit verdict is stored in the settings before MakeRegistrationNames reads them to build
  // the vendor key name.
  if (!DetectWordSize(&is_64bit)) return false;
  settings.is_64bit_system = is_64bit;
  *folder = ReadRegistryText(HKEY_LOCAL_MACHINE, MakeRegistrationNames(settings, profile).vendor_key,
                             L"InstallPath");
  return true;
}

std::wstring ReadEditionCode(const app::InstallSettings& settings, const app::IAppConfig& profile) {
  return ReadRegistryText(HKEY_LOCAL_MACHINE, MakeRegistrationNames(settings, profile).vendor_key,
                          L"Channel");
}

// RegisterProduct writes no uninstall entry for the partner variant, so this read finds no
// DisplayVersion written by such an installation.
std::wstring ReadInstalledVersion(const app::InstallSettings& settings,
                                  const app::IAppConfig& profile) {
  return ReadRegistryText(HKEY_LOCAL_MACHINE,
                          MakeRegistrationNames(settings, profile).uninstall_key,
                          L"DisplayVersion");
}

}  // namespace installer
