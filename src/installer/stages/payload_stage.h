// The payload: unpacked into the install folder straight from the
// installer's own resource (built-in 7z decoder), else by the carried 7-Zip
// tool from a file written for it; and the Android disk image archive it
// brought unpacked.
//
// Every file a program reads or runs here (the carried tool, the payload
// for it, the game pack) is written into the session's protected work
// folder (SessionState::protected_work) and used from there: the elevated
// installer never reads, runs or trusts a copy in the user's folders or in
// the install folder, which unelevated processes can change.
//
// Threading: the file thread; every call blocks until its step is done.
#ifndef VYN_INSTALLER_STAGES_PAYLOAD_STAGE_H_
#define VYN_INSTALLER_STAGES_PAYLOAD_STAGE_H_

#include <memory>
#include <string>

#include "app/install_settings.h"
#include "installer/stages/install_hooks.h"
#include "installer/stages/session_state.h"
#include "installer/stages/stage_services.h"

namespace stages {

// Sets the work, multi-instance data and engine runtime folders and the
// payload and game pack file names (in the protected work folder; the
// payload file is only written when the carried tool needs it); payload
// written is whether the "BIGVYNLITE" resource is there to decode. With the
// game pack flag, writes "BIGVYNRCLITE" to the game pack file. Registers
// CleanWorkFiles as a clean-up task of the calling thread's loop (when it
// has one); sets file init done. Logs "File Init end".
void PrepareFiles(SessionState& state, StageServices& services,
                  const InstallHooks& hooks = DefaultInstallHooks());

// Releases |protected_work| (when not null: its files, the carried tools and
// payload and game pack files, go with it), then deletes |work_folder| with
// all it holds, as the deletion guard allows.
void CleanWorkFiles(const std::shared_ptr<util::ProtectedWorkFolder>& protected_work,
                    const std::wstring& work_folder);

struct ExtractionOutcome {
  bool success = false;
  int builtin_result = 0;  // the built-in decoder's result code r
};

// Writes the carried archive tool ("UN7ZA" of |hooks.resource_module|,
// unpacked) into the session's protected work folder as 7za.exe, once per
// session, and makes it the payload tool path; false (and the path empty)
// when it could not be written. A 7za.exe anywhere else is never used.
[[nodiscard]] bool WriteCarriedArchiveTool(SessionState& state, app::InstallSettings& settings,
                                           const InstallHooks& hooks = DefaultInstallHooks());

// Deletes the graphics probe the machine checks wrote into the protected
// work folder (nothing when it holds none).
void DeleteGraphicsProbe(SessionState& state);

// Unpacks the payload into the install folder: the built-in decoder over the
// "BIGVYNLITE" resource in memory (or |hooks.payload_archive|); when it fails
// ("Un7z failed:%d, once again!") the carried tool over the payload written
// into the protected work folder, where a failure that only concerns locked
// files other than the product's own counts as success; then the tool once
// more over the payload the installer's own executable carries (see
// OwnPayloadFile in the source). Sets extraction done, the result code and,
// on failure, extraction failed.
ExtractionOutcome ExtractPayload(SessionState& state, StageServices& services,
                                 const InstallHooks& hooks = DefaultInstallHooks());

// The same with |archive| in place of the payload file (vyntool, tests).
ExtractionOutcome ExtractArchiveAsPayload(SessionState& state, StageServices& services,
                                          const std::wstring& archive,
                                          const InstallHooks& hooks = DefaultInstallHooks());

// Unpacks bin\base<V>-disk into bin\data\base<V> with the carried tool
// (WriteCarriedArchiveTool; V the Android image version, read from the
// player when the build does not name it). With keep data the folder is
// emptied first. A failure is logged and sets disk image failed; the
// session goes on.
void ExtractDiskImage(SessionState& state, StageServices& services,
                      const InstallHooks& hooks = DefaultInstallHooks());

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_PAYLOAD_STAGE_H_
