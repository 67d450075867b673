// How the 7-Zip tool's error output is read when the payload fallback failed
// (the failure table itself is telemetry.h's ExtractionCodeText).
//
// Pure: no system calls; used on the file and UI threads.
#ifndef VYN_INSTALLER_STAGES_EXTRACTION_RESULT_H_
#define VYN_INSTALLER_STAGES_EXTRACTION_RESULT_H_

#include <string>
#include <string_view>
#include <vector>

namespace stages {

// What the 7-Zip tool's error output says after a failed run.
enum class LockedFilesVerdict {
  kNoOutput,       // nothing was printed
  kNoLockedFiles,  // no "Can not delete output file" line
  kOwnFileLocked,  // one of the product's own programs is among the files
  kOnlyAdbTools,   // only the ADB tools are locked (a running ADB server of
                   // the earlier installation): the extraction counts, as
                   // the built-in reader skips them too
  kOtherFiles,     // other files are locked: their old copies would stay
                   // behind a "success", so the extraction fails
};

struct LockedFiles {
  LockedFilesVerdict verdict = LockedFilesVerdict::kNoOutput;
  // The named files, in output order (text after the line's last
  // backslash; a trailing carriage return is not part of the name).
  std::vector<std::string> names;
};

// Reads |output| line by line (split at "\n"); a locked file's line holds
// "Can not delete output file" (older 7-Zip) or "Cannot delete output file". |own_names| are the
// product's own file names; compared without regard to ASCII letter case,
// as Windows file names are. An ADB tool's name holds "vyn_adb.exe" or "Adb".
LockedFiles ReadLockedFiles(std::string_view output, const std::vector<std::string>& own_names);

// "a,b,c".
std::string JoinNames(const std::vector<std::string>& names);

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_EXTRACTION_RESULT_H_
