// Quoting one argument for a Windows command line so that the program's own
// parser (CommandLineToArgvW, the C runtime's) reads back exactly the text
// that was quoted. Every command line the installer builds quotes its paths
// and values with this, because a value can come from outside (an install
// folder that is a drive root, a file name, an address) and a bare quote or
// a trailing backslash would otherwise end the argument early or swallow
// the next one: -o"D:\" reads as one argument D:" running into the rest.
//
// Pure: no system calls.
#ifndef VYN_UTIL_COMMAND_LINE_QUOTE_H_
#define VYN_UTIL_COMMAND_LINE_QUOTE_H_

#include <string>
#include <string_view>

namespace util {

// |text| in double quotation marks; a quotation mark inside becomes \", and
// backslashes are doubled where they come right before a quotation mark
// (an inner one or the closing one). Other backslashes stay single, so
// "C:\a b\x" is quoted unchanged and "D:\" becomes "D:\\".
std::wstring QuoteArgument(std::wstring_view text);

// The inside of an argument that is not in double quotation marks (one
// without blanks, the JSON of -preloadInfo): each quotation mark becomes \"
// with the backslashes right before it doubled; trailing backslashes stay.
std::wstring EscapeQuotesInArgument(std::wstring_view text);

}  // namespace util

#endif  // VYN_UTIL_COMMAND_LINE_QUOTE_H_
