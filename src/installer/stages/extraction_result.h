// How a payload extraction's outcome is read: the failure table (the text
// key and the code string of the failure report for the built-in decoder's
// result), and the 7-Zip tool's error output when the fallback failed.
//
// Pure: no system calls; used on the file and UI threads.
#ifndef VYN_INSTALLER_STAGES_EXTRACTION_RESULT_H_
#define VYN_INSTALLER_STAGES_EXTRACTION_RESULT_H_

#include <string>
#include <string_view>
#include <vector>

namespace stages {

// A failed extraction ends the session with 101, this prompt text key and
// this code string (the failure report's code).
struct ExtractionFailure {
  std::string text_key;  // "Occupy" or "Filedamage"
  std::string code;      // "1601" ... "16053", or the result itself
};

// r = 11 "Occupy"/"1601"; 1 "Filedamage"/"1602"; 2 "Occupy"/"1603";
// 21 "Filedamage"/"1604"; 22 "Filedamage" and, by the two flags, "16053"
// (neither), "16051" (not written, file present), "16052" (written, file
// missing), "1605" (both); any other r "Filedamage" and r in decimal.
ExtractionFailure MapExtractionFailure(int result, bool payload_written,
                                       bool payload_file_present);

// What the 7-Zip tool's error output says after a failed run.
enum class LockedFilesVerdict {
  kNoOutput,       // nothing was printed
  kNoLockedFiles,  // no "Can not delete output file" line
  kOwnFileLocked,  // one of the product's own programs is among the files
  kOnlyOtherFiles, // only other files are locked: the extraction counts
};

struct LockedFiles {
  LockedFilesVerdict verdict = LockedFilesVerdict::kNoOutput;
  // The named files, in output order (text after the line's last
  // backslash; a trailing carriage return is not part of the name).
  std::vector<std::string> names;
};

// Reads |output| line by line (split at "\n"). |own_names| are the
// product's own file names; compared without regard to ASCII letter case,
// as Windows file names are.
LockedFiles ReadLockedFiles(std::string_view output, const std::vector<std::string>& own_names);

// "a,b,c".
std::string JoinNames(const std::vector<std::string>& names);

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_EXTRACTION_RESULT_H_
