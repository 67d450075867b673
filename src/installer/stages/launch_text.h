// The texts of the post-install launch: parameters carried by the
// installer's own file name, the console's "add" output, and the start
// command of a start package.
//
// Pure: no system calls.
#ifndef VYN_INSTALLER_STAGES_LAUNCH_TEXT_H_
#define VYN_INSTALLER_STAGES_LAUNCH_TEXT_H_

#include <string>
#include <string_view>

namespace stages {

struct InstallerNameParameters {
  bool named = false;          // the file name carries parameters
  std::wstring game_source;
  std::wstring package_name;
  std::wstring start_parameters;  // empty unless named
};

// |file_name| is the installer's own file name, extension kept, no folder.
// Without "_" nothing. One "_": the package is the text between it and the
// last "."; two or more: the game source is the text before the first "_",
// and the text between the first and the last "_" must be digits only
// (empty passes). Named: -installerName:"FILE" -gameSource:"SRC" -packageName:"PKG",
// each value quoted with util::QuoteArgument.
InstallerNameParameters ReadInstallerNameParameters(std::wstring_view file_name);

// The instance name in the console's "add" output: the first line (split
// at "\n") containing "add emulator successful", text after its last ":",
// without a trailing carriage return (a line without one keeps its last
// letter). Empty when there is no such line.
std::string ParseAddedInstanceName(std::string_view output);

// |text| as the inside of a JSON string: quotation mark, backslash and
// control characters escaped, and blanks as \u0020 (the JSON goes into one
// command-line argument).
std::wstring JsonEscape(std::wstring_view text);

// The start command of a start package:
//   -preloadInfo:'{\"from\":\"MultiDeckManager\",\"isAutoStartup\":true,
//   \"packageName\":\"PKG\"}' -clone:"NAME" -closeGuideHelper
// (one line, no blanks in the JSON). The package name is JSON text, and the
// JSON is quoted for the command line (each quotation mark gets a
// backslash, and backslashes before one are doubled), so no package name
// can end the argument or add one; NAME is quoted with
// util::QuoteArgument, so no instance name can either.
std::wstring StartPackageCommand(std::wstring_view package_name, std::wstring_view instance_name);

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_LAUNCH_TEXT_H_
