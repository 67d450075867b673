#include "util/command_line_quote.h"

namespace util {

std::wstring QuoteArgument(std::wstring_view text) {
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : text) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      out.append(backslashes * 2 + 1, L'\\');
    } else {
      out.append(backslashes, L'\\');
    }
    backslashes = 0;
    out += c;
  }
  // The closing quote follows: these backslashes come right before it.
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

}  // namespace util
