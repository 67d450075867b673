#include "util/command_line_quote.h"

namespace util {

namespace {

// Appends |text| to |out| with each quotation mark escaped; returns how many
// backslashes ended |text| (not yet appended).
size_t AppendEscaped(std::wstring_view text, std::wstring* out_text) {
  std::wstring& out = *out_text;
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
  return backslashes;
}

}  // namespace

std::wstring QuoteArgument(std::wstring_view text) {
  std::wstring out = L"\"";
  // The closing quote follows: the trailing backslashes come right before it.
  out.append(AppendEscaped(text, &out) * 2, L'\\');
  out += L'"';
  return out;
}

std::wstring EscapeQuotesInArgument(std::wstring_view text) {
  std::wstring out;
  out.append(AppendEscaped(text, &out), L'\\');
  return out;
}

}  // namespace util
