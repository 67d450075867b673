// The game pack a partner's installer carries ("BIGVYNRCLITE", a zip): its
// files go to I\bin, its APK into the preload folder, its script into the
// start parameters, and a desktop shortcut starts the player with it.
//
// The pack's conf.ini comes from outside the product, so its names are
// checked before they become paths: the APK and icon must stay inside the bin folder
// (no absolute or ".." names), and the shortcut name must be a plain file
// name.
//
// Threading: the file thread (shortcuts initialise COM themselves).
#ifndef VYN_INSTALLER_STAGES_GAME_PACK_STAGE_H_
#define VYN_INSTALLER_STAGES_GAME_PACK_STAGE_H_

#include <string>

#include "installer/stages/session_state.h"
#include "installer/stages/stage_services.h"

namespace stages {

// Installs the game pack |zip| (the session's game pack file when empty).
// True when it got as far as the shortcut (game pack done is set).
bool InstallGamePack(SessionState& state, StageServices& services, const std::wstring& zip = {});

// A shortcut name from the pack: not empty, no path separator, colon or
// other character Windows refuses in a file name, not "." or "..".
bool IsPlainFileName(const std::wstring& name);

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_GAME_PACK_STAGE_H_
