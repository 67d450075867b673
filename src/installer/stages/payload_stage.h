// The payload: written from the installer's resources to a work file,
// unpacked into the install folder (built-in 7z decoder, then the carried
// 7-Zip tool), and the Android disk image archive it brought unpacked.
//
// Threading: the file thread; every call blocks until its step is done.
#ifndef VYN_INSTALLER_STAGES_PAYLOAD_STAGE_H_
#define VYN_INSTALLER_STAGES_PAYLOAD_STAGE_H_

#include <string>

#include "installer/stages/install_hooks.h"
#include "installer/stages/session_state.h"
#include "installer/stages/stage_services.h"

namespace stages {

// Sets the work, multi-instance data and engine runtime folders, creates the
// work folder, writes "BIGVYNLITE" to the payload file (payload written is
// the result) and, with the game pack flag, "BIGVYNRCLITE" to the game pack
// file; registers CleanWorkFiles as a clean-up task of the calling thread's
// loop (when it has one); sets file init done. Logs "File Init end".
void PrepareFiles(SessionState& state, StageServices& services,
                  const InstallHooks& hooks = DefaultInstallHooks());

// Deletes |payload_file| (when not empty), then |work_folder| with all it holds.
void CleanWorkFiles(const std::wstring& payload_file, const std::wstring& work_folder);

struct ExtractionOutcome {
  bool success = false;
  int builtin_result = 0;  // the built-in decoder's result code r
};

// Writes the carried archive tool ("UN7ZA", unpacked) to the payload tool
// path (the user data folder's 7za.exe when none is set yet, which it then
// becomes); false when it could not be written.
[[nodiscard]] bool WriteCarriedArchiveTool(app::InstallSettings& settings,
                                           const InstallHooks& hooks = DefaultInstallHooks());

// Unpacks the payload file into the install folder: the built-in decoder;
// when it fails ("Un7z failed:%d, once again!") the carried tool ("UN7ZA"
// written to the payload tool path), where a failure that only concerns
// locked files other than the product's own counts as success; then the
// tool once more with the installer's own executable as the archive. Sets
// extraction done, the result code and, on failure, extraction failed.
ExtractionOutcome ExtractPayload(SessionState& state, StageServices& services,
                                 const InstallHooks& hooks = DefaultInstallHooks());

// The same with |archive| in place of the payload file (vyntool, tests).
ExtractionOutcome ExtractArchiveAsPayload(SessionState& state, StageServices& services,
                                          const std::wstring& archive,
                                          const InstallHooks& hooks = DefaultInstallHooks());

// Unpacks bin\base<V>-disk into bin\data\base<V> with the payload's own
// bin\7za.exe (V the Android image version, read from the player when the
// build does not name it). With keep data the folder is emptied first.
// A failure is logged and sets disk image failed; the session goes on.
void ExtractDiskImage(SessionState& state, StageServices& services);

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_PAYLOAD_STAGE_H_
