// The options of VynPack.exe's command line applied to the install
// settings. The arguments are whoever started the installer's: every value
// is bounded, none is executed or expanded here.
//
// Options are matched by containment, in a fixed order, the first match
// deciding: "-debug" anywhere in "-installpath:D:\my-debug\Vyn" turns debug on
// and sets no install path. A value is the argument's text after the option's
// length, so options are expected at the start of their argument.
//
// Pure: no system calls besides the text conversion (also built natively
// for the fuzzer).
#ifndef VYN_APP_COMMAND_LINE_OPTIONS_H_
#define VYN_APP_COMMAND_LINE_OPTIONS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "app/install_settings.h"

namespace app {

// Values are copied through a working buffer of this many characters
// (terminator included); longer values are refused (the option is ignored
// and a note is kept for the log) instead of overflowing it.
inline constexpr size_t kOptionBufferChars = 2085;

// Applies the options of |args| (the arguments after the program name).
void ApplyCommandLineOptions(const std::vector<std::wstring>& args, InstallSettings& settings);

}  // namespace app

#endif  // VYN_APP_COMMAND_LINE_OPTIONS_H_
