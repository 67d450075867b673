// Running the 7-Zip tool and the graphics probe, the two ways the installer
// does it:
//  - captured: hidden, standard output and error collected, one time limit
//    (payload and disk image extraction, the probe);
//  - direct: hidden, output into one pipe, waited for in 800 ms steps up to a
//    step limit (image update extraction and renaming inside an archive).
// In the direct run the output is not wanted, but a tool that writes more
// than the pipe holds would stall until the limit; a detached thread drains
// the pipe while the tool runs.
//
// Threading: the file thread; calls block until the tool ends or its limit.
#ifndef VYN_INSTALLER_TOOL_RUNNER_H_
#define VYN_INSTALLER_TOOL_RUNNER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "installer/archive_tool.h"
#include "util/protected_work_folder.h"

namespace app {
struct InstallSettings;
}  // namespace app

namespace installer {

// Runs |command_line| directly: true only when the tool ended within
// |max_steps| steps of |step_ms| and its exit code is 0. |exit_code| (may be
// null) receives the code read (STILL_ACTIVE for a tool that did not end in
// time, which is ended and waited for before this returns).
// Logs "CreatePipe failed!", "CreateProcess 7za failed!", "7za timeout!" and
// "get exit code is %d".
[[nodiscard]] bool RunToolDirect(const std::wstring& command_line, int max_steps,
                                 int step_ms = kDirectRunStepMs,
                                 unsigned long* exit_code = nullptr);

// What the direct runs need around the tool itself.
struct DirectToolRun {
  std::wstring tool;  // the tool to run
  // The protected work folder that holds |tool| (the carried copy): after an
  // extraction the copy is deleted through it. Null, or a tool it does not
  // hold: nothing is deleted (never a file by a path someone else controls).
  util::ProtectedWorkFolder* tool_folder = nullptr;
  // Tells every running "7za.exe" of the product's bin folder to quit; null
  // when nothing is to be closed.
  std::function<void()> quit_running_tools;
};

// The direct run as the installer sets it up: the carried tool (the payload
// tool path, written into |tool_folder|), its copy deleted after an
// extraction, and the product's running "7za.exe" processes (in its bin
// folder) ended through the quit tool afterwards.
DirectToolRun MakeDirectToolRun(const app::InstallSettings& settings,
                                util::ProtectedWorkFolder& tool_folder);

// Extraction with the direct run (at most 180 steps), then the running tools
// are told to quit and the carried copy is deleted (see DirectToolRun).
[[nodiscard]] bool ExtractArchiveDirect(const DirectToolRun& run, const std::wstring& archive,
                                        const std::wstring& target_folder);
// Renaming with the direct run (at most 60 steps), then the running tools are
// told to quit.
[[nodiscard]] bool RenameInArchiveDirect(
    const DirectToolRun& run, const std::wstring& archive,
    const std::vector<std::pair<std::wstring, std::wstring>>& renames);

// Extraction with the captured run: true when the tool ended within
// |timeout_ms| with exit code 0. |exit_code| and |output| (may be null)
// receive what the tool reported; the output is not interpreted.
[[nodiscard]] bool ExtractArchiveCaptured(const std::wstring& tool, const std::wstring& archive,
                                          const std::wstring& target_folder,
                                          int timeout_ms = kExtractTimeoutMs,
                                          uint32_t* exit_code = nullptr,
                                          std::string* output = nullptr);

// Runs the graphics probe (captured, 50 s) and reads its verdict. |output|
// (may be null) receives the probe's standard output when it ran.
ProbeVerdict RunGraphicsProbe(const std::wstring& probe, std::string* output = nullptr,
                              int timeout_ms = kProbeTimeoutMs);

}  // namespace installer

#endif  // VYN_INSTALLER_TOOL_RUNNER_H_
