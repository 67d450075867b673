// The command line of VynPack.exe and the start-up steps that follow it.
//
// The options themselves: command_line_options.h.
#ifndef VYN_APP_COMMAND_LINE_H_
#define VYN_APP_COMMAND_LINE_H_

#include <windows.h>

#include <string>
#include <vector>

#include "app/command_line_options.h"
#include "app/install_settings.h"

namespace app {

// Splits |command_line| as the system does (CommandLineToArgvW) and returns
// the arguments after the program name.
std::vector<std::wstring> SplitCommandLine(const std::wstring& command_line);

// The whole start-up sequence after the build settings: options of
// |command_line|, the VynTraceFlag468 debug switch, the language selection
// (reading the saved language), the prompt file, the credentials and the
// shortcut names, in this order. |module| holds the prompt resources (null:
// this executable).
void ParseCommandLine(InstallSettings& settings, const std::wstring& command_line,
                      HMODULE module = nullptr);
// The same over GetCommandLineW().
void ParseCommandLine(InstallSettings& settings);

// Copies the prompt resource of the selected language to a new "VYN_"
// temporary file and stores its path; leaves the path empty when the
// resource is missing or cannot be written.
void ExtractPromptFile(InstallSettings& settings, HMODULE module = nullptr);

}  // namespace app

#endif  // VYN_APP_COMMAND_LINE_H_
