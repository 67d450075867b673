// Text helpers of the log, callable from any thread.
#ifndef VYN_BASE_LOG_TEXT_H_
#define VYN_BASE_LOG_TEXT_H_

#include <cstdarg>
#include <string>
#include <string_view>

#include <_mingw.h>

namespace simlog {

// printf-style formatting cut to at most 2046 characters (a 2048-byte buffer
// formatted with a limit of 2047 including the terminating zero).
std::string FormatLogText(const char* format, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));
std::string FormatLogTextV(const char* format, va_list args);

// |text| with the value of every "accessToken=" parameter left out (up to the
// next '&', '#', quote or white space), so that request addresses can be
// logged without the credential. The logging macros apply it to every line.
std::string StripAccessToken(std::string_view text);

}  // namespace simlog

#endif  // VYN_BASE_LOG_TEXT_H_
