/*
 * Reads 7-Zip's error output after a failed extraction: ReadLockedFiles collects the names from
 * its could-not-delete lines and judges them into one verdict, and JoinNames writes those names
 * comma-separated for logs and tests.
 */
#include "installer/stages/extraction_result.h"

#include <cctype>

namespace stages {
namespace {

// The cast to unsigned char keeps std::tolower defined for bytes above 127.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

LockedFiles ReadLockedFiles(std::string_view output, const std::vector<std::string>& own_names) {
  LockedFiles files;
  // Empty output keeps the default kNoOutput; output with no matching line gets kNoLockedFiles
  // below.
  if (output.empty()) return files;
  size_t start = 0;
  // Output ending in a newline gives a last empty line at start == size, which matches nothing;
  // the npos test then ends the walk.
  while (start <= output.size()) {
    size_t end = output.find('\n', start);
    std::string_view line =
        output.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // 7-Zip's older releases say "Can not", the current ones "Cannot".
    if (line.find("Can not delete output file") != std::string_view::npos ||
        line.find("Cannot delete output file") != std::string_view::npos) {
      // Only the carriage return of a CRLF line goes: a last line without
      // one keeps its last letter.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      size_t slash = line.rfind('\\');
      // A line ending in C:\V\bin\help.chm gives help.chm; a line with no backslash is kept whole.
      std::string_view name = slash == std::string_view::npos ? line : line.substr(slash + 1);
      files.names.emplace_back(name);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (files.names.empty()) {
    files.verdict = LockedFilesVerdict::kNoLockedFiles;
    return files;
  }
  // Own names are judged before the ADB test and win: help.chm together with vyncommon.DLL is
  // kOwnFileLocked.
  for (const std::string& name : files.names) {
    for (const std::string& own : own_names) {
      if (EqualsNoCase(name, own)) {
        files.verdict = LockedFilesVerdict::kOwnFileLocked;
        return files;
      }
    }
  }
  // Every name must hold vyn_adb.exe or Adb, matched with case; a single other name makes it
  // kOtherFiles.
  bool only_adb = true;
  for (const std::string& name : files.names)
    only_adb = only_adb && (name.find("vyn_adb.exe") != std::string::npos ||
                            name.find("Adb") != std::string::npos);
  files.verdict = only_adb ? LockedFilesVerdict::kOnlyAdbTools : LockedFilesVerdict::kOtherFiles;
  return files;
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) {
    if (!joined.empty()) joined += ',';
    joined += name;
  }
  return joined;
}

}  // namespace stages
