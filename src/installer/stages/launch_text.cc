#include "installer/stages/launch_text.h"

#include <cwchar>

#include "util/command_line_quote.h"

namespace stages {

InstallerNameParameters ReadInstallerNameParameters(std::wstring_view name) {
  InstallerNameParameters result;
  size_t first = name.find(L'_');
  if (first == std::wstring_view::npos) return result;
  size_t last = name.rfind(L'_');
  size_t dot = name.rfind(L'.');
  result.named = true;
  if (first == last) {
    // Without a "." after it, the package runs to the end of the name.
    size_t end = (dot == std::wstring_view::npos || dot < first) ? name.size() : dot;
    result.package_name = std::wstring(name.substr(first + 1, end - first - 1));
  } else {
    result.game_source = std::wstring(name.substr(0, first));
    std::wstring_view middle = name.substr(first + 1, last - first - 1);
    if (middle.find_first_not_of(L"0123456789") != std::wstring_view::npos) result.named = false;
  }
  if (result.named && !name.empty()) {
    // Every value quoted: the file name is whoever named the download's,
    // and a bare game source such as "a -clone:x" would add an option.
    result.start_parameters = L"-installerName:" + util::QuoteArgument(name) + L" -gameSource:" +
                              util::QuoteArgument(result.game_source) + L" -packageName:" +
                              util::QuoteArgument(result.package_name);
  }
  if (!result.named) result = InstallerNameParameters();
  return result;
}

std::string ParseAddedInstanceName(std::string_view output) {
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    std::string_view line =
        output.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (line.find("add emulator successful") != std::string_view::npos) {
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      size_t colon = line.rfind(':');
      return colon == std::string_view::npos ? std::string() : std::string(line.substr(colon + 1));
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return std::string();
}

std::wstring JsonEscape(std::wstring_view text) {
  std::wstring out;
  for (wchar_t c : text) {
    switch (c) {
      case L'"':
        out += L"\\\"";
        break;
      case L'\\':
        out += L"\\\\";
        break;
      case L'\n':
        out += L"\\n";
        break;
      case L'\r':
        out += L"\\r";
        break;
      case L'\t':
        out += L"\\t";
        break;
      default:
        // A blank would split the command-line argument: \u0020 keeps the
        // JSON free of blanks and means the same.
        if (c < 0x20 || c == L' ') {
          wchar_t buffer[8];
          std::swprintf(buffer, 8, L"\\u%04x", static_cast<unsigned>(c));
          out += buffer;
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::wstring StartPackageCommand(std::wstring_view package_name, std::wstring_view instance_name) {
  std::wstring json = L"{\"from\":\"MultiDeckManager\",\"isAutoStartup\":true,\"packageName\":\"" +
                      JsonEscape(package_name) + L"\"}";
  // The instance name is the console's output or a folder name under the
  // install folder (which users may modify): quoted like every other value.
  return L"-preloadInfo:'" + util::EscapeQuotesInArgument(json) + L"' -clone:" +
         util::QuoteArgument(instance_name) + L" -closeGuideHelper";
}

}  // namespace stages
