// Makes the installed product known to Windows: the vendor key "SetupInfo",
// the time of the first installation, the URL protocols and file types, and
// the uninstall entry; and the reads through which the session learns about
// an earlier installation. Names: registration_names.h.
//
// Threading: the UI thread in an interactive session, the file thread in a
// silent one; the session never runs two registration steps at once. Failures
// leave values unwritten (or reads empty) and are not reported: registration
// never stops the session.
#ifndef VYN_INSTALLER_PRODUCT_REGISTRATION_H_
#define VYN_INSTALLER_PRODUCT_REGISTRATION_H_

#include <cstdint>
#include <string>

#include "installer/registration_names.h"

namespace app {
struct InstallSettings;
class IAppConfig;
}  // namespace app

namespace installer {

struct ProductRegistration {
  RegistrationNames names;
  std::wstring edition_code;     // "Channel", e.g. "cn"
  std::wstring player_version;   // "InnerVersion"
  std::wstring display_version;  // "DisplayVersion": the installer's own file version
  std::wstring display_name;     // profile ProductDisplayName
  std::wstring publisher;        // profile PublisherName
  std::wstring player_protocol_title;
  std::wstring manager_protocol_title;
  std::wstring backup_extension;  // profile BackupFileExtension, e.g. ".vpbk"
  bool registers_shell_handlers = true;
  bool writes_uninstall_entry = true;  // false for the partner edition (variant 1003)
  // What the uninstall entry reports as the installed size; 0 leaves
  // "EstimatedSize" out.
  uint32_t estimated_size_kib = 0;
};

// Everything RegisterProduct writes, from the settings (install folder, edition,
// player version, 64-bit flag) and the profile. The display version is the
// running installer's own file version. |estimated_size_kib| is the installed
// size the file thread measured with FolderSizeKib after extraction (0: none
// known): this runs on the UI thread in an interactive session and never
// walks the install tree itself, which may hold gigabytes.
ProductRegistration MakeProductRegistration(const app::InstallSettings& settings,
                                            const app::IAppConfig& profile,
                                            uint32_t estimated_size_kib);

// Writes the four "SetupInfo" values, records the install time, writes the
// shell handler keys when the profile registers them and the uninstall entry
// unless the edition is the partner's.
void RegisterProduct(const ProductRegistration& registration);

// HKCU "SOFTWARE\CoBrintApp\InstallerInfo" "installTime": the current time in
// seconds since 1970, written only when the value is missing or empty, so a
// reinstallation keeps the first installation's time.
void RecordInstallTime();

// The earlier installation's folder ("InstallPath" of the vendor key), empty
// when none. Runs DetectWordSize first and stores its verdict in the settings'
// 64-bit flag; false (and |folder| untouched) only when the word size cannot be
// determined.
[[nodiscard]] bool ReadEarlierInstallFolder(app::InstallSettings& settings,
                                            const app::IAppConfig& profile,
                                            std::wstring* folder);
// "Channel" of the vendor key: the installed product's edition code.
std::wstring ReadEditionCode(const app::InstallSettings& settings, const app::IAppConfig& profile);
// "DisplayVersion" of the uninstall entry: the installed product's version.
std::wstring ReadInstalledVersion(const app::InstallSettings& settings,
                                  const app::IAppConfig& profile);

// Total size of the files below |folder|, in KiB rounded up (0 when it cannot be
// listed; at most 0xFFFFFFFF), for the uninstall entry's "EstimatedSize". Links
// (junctions, symbolic links) are not followed. Walks the whole tree: call it
// on the file thread, after extraction, never on the UI thread.
[[nodiscard]] uint32_t FolderSizeKib(const std::wstring& folder);

}  // namespace installer

#endif  // VYN_INSTALLER_PRODUCT_REGISTRATION_H_
