/*
 * Builds quoted command lines for the archive tool and the probe, and turns the probe's run into a
 * verdict.
 */
#include "installer/archive_tool.h"

#include "util/command_line_quote.h"

namespace installer {
namespace {
std::wstring Quote(const std::wstring& text) { return util::QuoteArgument(text); }
// Archive entry names go bare, as the tool lists them; one with a blank is
// quoted so it cannot split into two arguments.
std::wstring EntryName(const std::wstring& name) {
  return name.find_first_of(L" \t") == std::wstring::npos ? name : Quote(name);
}
}  // namespace

std::wstring ExtractCommandLine(const std::wstring& tool, const std::wstring& archive,
                                const std::wstring& target_folder) {
  return Quote(tool) + L" x -y " + Quote(archive) + L" -o" + Quote(target_folder) + L" -r";
}

std::wstring RenameCommandLine(const std::wstring& tool, const std::wstring& archive,
                               const std::vector<std::pair<std::wstring, std::wstring>>& renames) {
  std::wstring command = Quote(tool) + L" rn " + Quote(archive);
  // Each pair appends its old name, then its new one, in order.
  for (const auto& [from, to] : renames) command += L" " + EntryName(from) + L" " + EntryName(to);
  return command;
}

std::wstring ProbeCommandLine(const std::wstring& probe) { return Quote(probe) + L" "; }

ProbeVerdict ReadProbeVerdict(bool ran, unsigned long exit_code, std::string_view output) {
  // A failed run or non-zero exit gives the default verdict: passes, major -1.
  if (!ran || exit_code != 0) return {};
  int major = 0;
  // Only leading digits are read, stopping once major reaches 1000: output "12.3" gives 12.
  for (size_t i = 0; i < output.size() && output[i] >= '0' && output[i] <= '9' && major < 1000; ++i)
    major = major * 10 + (output[i] - '0');
  // Passes only from major 2 up: output "1.0" gives major 1 and fails.
  return {major > 1, major};
}

}  // namespace installer
