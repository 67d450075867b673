/*
 * Builds log text in two ways: printf-style formatting into a zeroed stack buffer, with the
 * varargs form wrapping the va_list one, and removal of accessToken values by copying the text
 * that lies around each value.
 */
#include "base/log_text.h"

#include <cstdio>

namespace simlog {

std::string FormatLogTextV(const char* format, va_list args) {
  char buffer[2048] = {};
  if (format == nullptr) return std::string();
  vsnprintf(buffer, 2047, format, args);
  buffer[2046] = '\0';  // whatever the C library's truncation rule
  return std::string(buffer);
}

std::string FormatLogText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatLogTextV(format, args);
  va_end(args);
  return text;
}

std::string StripAccessToken(std::string_view text) {
  static constexpr std::string_view kKey = "accessToken=";
  std::string result;
  size_t from = 0;
  for (;;) {
    size_t at = text.find(kKey, from);
    if (at == std::string_view::npos) break;
    size_t value = at + kKey.size();
    // For "a accessToken=S1&b" the key is found at 2 and the value starts at 14, ending at the '&'
    // at 16, so "a accessToken=" is copied and scanning resumes at "&b".
    size_t end = text.find_first_of("&# \t\r\n\"'", value);
    if (end == std::string_view::npos) end = text.size();
    result.append(text.substr(from, value - from));
    from = end;
  }
  result.append(text.substr(from));
  return result;
}

}  // namespace simlog
