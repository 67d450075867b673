// Command lines of the two programs the installer carries: the 7-Zip console
// tool (extract, rename inside an archive) and the graphics probe, and how the
// probe's answer is read. Every path is quoted so a folder with blanks stays
// one argument. Pure: no system calls.
#ifndef VYN_INSTALLER_ARCHIVE_TOOL_H_
#define VYN_INSTALLER_ARCHIVE_TOOL_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace installer {

// Time limits of the captured runs, in ms.
inline constexpr int kExtractTimeoutMs = 90000;
inline constexpr int kProbeTimeoutMs = 50000;
// Step and step limits of the direct runs.
inline constexpr int kDirectRunStepMs = 800;
inline constexpr int kDirectExtractSteps = 180;
inline constexpr int kDirectRenameSteps = 60;

// "TOOL" x -y "ARCHIVE" -o"TARGET" -r
std::wstring ExtractCommandLine(const std::wstring& tool, const std::wstring& archive,
                                const std::wstring& target_folder);

// "TOOL" rn "ARCHIVE" old1 new1 old2 new2 ... (names inside the archive,
// separated by blanks; a name holding a blank is quoted).
std::wstring RenameCommandLine(const std::wstring& tool, const std::wstring& archive,
                               const std::vector<std::pair<std::wstring, std::wstring>>& renames);

// "PROBE" followed by one blank.
std::wstring ProbeCommandLine(const std::wstring& probe);

// The verdict on the probe's run. The check passes (the machine is not
// refused) when the probe could not be run or ended with a non-zero exit code;
// after exit code 0 it passes when the major version the output starts with is
// greater than 1. |major| is that number (0 when the output does not start
// with a digit), or -1 when the output was not read.
struct ProbeVerdict {
  bool passes = true;
  int major = -1;
};
ProbeVerdict ReadProbeVerdict(bool ran, unsigned long exit_code, std::string_view output);

}  // namespace installer

#endif  // VYN_INSTALLER_ARCHIVE_TOOL_H_
