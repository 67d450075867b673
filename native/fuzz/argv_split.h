// Test-side helpers of the command-line fuzzers (native build).
#ifndef VYN_NATIVE_FUZZ_ARGV_SPLIT_H_
#define VYN_NATIVE_FUZZ_ARGV_SPLIT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/text_convert.h"

namespace fuzz {

// The arguments after the program name, split as CommandLineToArgvW does
// for text without runs of quotation marks: blanks and tabs separate
// outside quotation marks; 2n backslashes before a quotation mark give n
// and toggle quoting, 2n+1 give n and a literal quotation mark; other
// backslashes are literal. The program name runs to its closing quotation
// mark (or the first blank when unquoted), without escapes.
inline std::vector<std::wstring> SplitArguments(std::wstring_view line) {
  std::vector<std::wstring> args;
  size_t i = 0;
  if (i < line.size() && line[i] == L'"') {
    size_t end = line.find(L'"', 1);
    i = end == std::wstring_view::npos ? line.size() : end + 1;
  } else {
    while (i < line.size() && line[i] != L' ' && line[i] != L'\t') ++i;
  }
  for (;;) {
    while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
    if (i >= line.size()) break;
    std::wstring arg;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != L' ' && line[i] != L'\t'))) {
      if (line[i] == L'\\') {
        size_t n = 0;
        while (i < line.size() && line[i] == L'\\') ++n, ++i;
        if (i < line.size() && line[i] == L'"') {
          arg.append(n / 2, L'\\');
          if (n % 2) {
            arg += L'"';
            ++i;
          }
        } else {
          arg.append(n, L'\\');
        }
        continue;
      }
      if (line[i] == L'"') {
        quoted = !quoted;
        ++i;
        continue;
      }
      arg += line[i++];
    }
    args.push_back(arg);
  }
  return args;
}

// The input as arguments: UTF-8 text, one argument per NUL-separated piece
// (what a program's argv holds once the system has split its command line).
inline std::vector<std::wstring> ArgumentsFromBytes(const uint8_t* data, size_t size) {
  std::vector<std::wstring> args;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\0', start);
    if (end == std::string_view::npos) end = text.size();
    args.push_back(util::Utf8ToWide(text.substr(start, end - start)));
    start = end + 1;
  }
  return args;
}

}  // namespace fuzz

#endif  // VYN_NATIVE_FUZZ_ARGV_SPLIT_H_
