// What process start-up adds to the install settings once the command line
// is read: the per-user paths, the install-info file, the log folder, the
// default install folder, the installer's version and the MAC text; and the
// start of the log. VynPack.exe's entry and vyntool's stage runner share
// these, so a tool run sees the paths the installer would use.
//
// Threading: the first thread, before the worker threads read the settings.
#ifndef VYN_SESSION_PROCESS_SETUP_H_
#define VYN_SESSION_PROCESS_SETUP_H_

#include "session/default_install_folder.h"

namespace app {
struct InstallSettings;
class IAppConfig;
}  // namespace app

namespace session {

// The machine's drive layout and Program Files folder.
DriveFacts ReadDriveFacts();

// Local application data folder, install-info file (the output path when
// given, else that folder + "\install_info.txt"), log folder (the variant's
// installer log folder, created with its parents), default install folder
// (also the install folder for now).
void PreparePaths(app::InstallSettings& settings, const app::IAppConfig& profile,
                  const DriveFacts& drives);

// The installer's own file version ("%d.%d.%d.%d") and, when not read yet,
// the MAC text.
void ReadIdentity(app::InstallSettings& settings);

// Starts the log in the settings' log folder under the variant's log name
// (debug lines only with "-debug"), and writes the lines start-up kept
// while the log was not running yet.
void StartLog(app::InstallSettings& settings, const app::IAppConfig& profile);

}  // namespace session

#endif  // VYN_SESSION_PROCESS_SETUP_H_
