/*
 * Converts text between UTF-16 and byte code pages with the Win32 MultiByteToWideChar and
 * WideCharToMultiByte pair, and splits narrow text on a separator. Each string form calls the API
 * twice: first with no output to learn the length, then into a string of exactly that size. Empty
 * input, an over-long input or a failed call gives the empty result. The public ANSI narrowing
 * forms share WideToAnsiChecked, which turns best-fit off and reports loss, while the buffer forms
 * convert null-terminated text into storage the caller owns.
 */
#include "util/text_convert.h"

#include <windows.h>

namespace util {
namespace {

std::wstring MultiToWide(unsigned code_page, const char* text, size_t length) {
  // The API takes int lengths, so anything above INT_MAX would wrap when cast and is refused
  // instead.
  if (!text || length == 0 || length > INT_MAX) return {};
  int n = MultiByteToWideChar(code_page, 0, text, int(length), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(size_t(n), L'\0');
  // With an explicit length no terminator is converted, so |out| holds exactly the n characters
  // measured above.
  MultiByteToWideChar(code_page, 0, text, int(length), out.data(), n);
  return out;
}

std::string WideToMulti(unsigned code_page, std::wstring_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  int n = WideCharToMultiByte(code_page, 0, text.data(), int(text.size()), nullptr, 0, nullptr,
                              nullptr);
  if (n <= 0) return {};
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(code_page, 0, text.data(), int(text.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

// The ANSI code page without best-fit mappings; |lossy| (when not null) set
// when a character had to become the default character. UTF-8 as the ANSI
// code page loses nothing and takes no flags.
std::string WideToAnsiChecked(std::wstring_view text, bool* lossy) {
  if (lossy) *lossy = false;
  if (text.empty() || text.size() > INT_MAX) return {};
  // Under CP_UTF8 the API demands flags of 0 and a null used-default pointer or the call fails, so
  // best-fit is not turned off and no loss is reported there.
  const bool utf8 = ::GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* used = utf8 ? nullptr : &used_default;
  // Only this sizing call reports default-character use; the second call repeats the same
  // conversion, so the flag it sets stands for both.
  int n = WideCharToMultiByte(CP_ACP, flags, text.data(), int(text.size()), nullptr, 0, nullptr,
                              used);
  if (n <= 0) return {};
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(CP_ACP, flags, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
  if (lossy) *lossy = used_default != FALSE;
  return out;
}

}  // namespace

std::wstring CodePageToWideWithoutBom(unsigned code_page, const char* text, size_t length) {
  std::wstring out = MultiToWide(code_page, text, length);
  // Only one leading mark goes: UTF-8 "EF BB BF EF BB BF x" becomes U+FEFF followed by "x".
  if (!out.empty() && out[0] == 0xFEFF) out.erase(0, 1);
  return out;
}

std::wstring AnsiToWide(const char* text, size_t length) { return CodePageToWideWithoutBom(CP_ACP, text, length); }

std::wstring AnsiToWide(std::string_view text) { return AnsiToWide(text.data(), text.size()); }

std::string WideToAnsi(std::wstring_view text) { return WideToAnsiChecked(text, nullptr); }

bool WideToAnsiExact(std::wstring_view text, std::string* out) {
  bool lossy = false;
  *out = WideToAnsiChecked(text, &lossy);
  // An empty result from non-empty input means the conversion itself failed, which counts as
  // inexact too.
  if (lossy || (out->empty() && !text.empty())) {
    out->clear();
    return false;
  }
  return true;
}

std::wstring Utf8ToWide(const char* text) {
  return text ? MultiToWide(CP_UTF8, text, strlen(text)) : std::wstring();
}

std::wstring Utf8ToWide(std::string_view text) {
  return MultiToWide(CP_UTF8, text.data(), text.size());
}

std::string WideToUtf8(std::wstring_view text) { return WideToMulti(CP_UTF8, text); }

wchar_t* ToWideBuffer(const char* text, wchar_t* buffer, size_t capacity, unsigned code_page) {
  if (!buffer || capacity == 0) return nullptr;
  buffer[0] = L'\0';
  // The buffer is already the empty text, so every null return from here on leaves it empty.
  if (!text || capacity > INT_MAX) return nullptr;
  if (!*text) return buffer;
  // Length -1 converts the terminator too, so it must fit: "too long for it" needs 16 units and
  // fails against a capacity of 8.
  int n = MultiByteToWideChar(code_page, 0, text, -1, buffer, int(capacity));
  if (n <= 0) {
    buffer[0] = L'\0';
    return nullptr;
  }
  return buffer;
}

char* ToNarrowBuffer(const wchar_t* text, char* buffer, size_t capacity, unsigned code_page) {
  if (!buffer || capacity == 0) return nullptr;
  buffer[0] = '\0';
  if (!text || capacity > INT_MAX) return nullptr;
  if (!*text) return buffer;
  int n = WideCharToMultiByte(code_page, 0, text, -1, buffer, int(capacity), nullptr, nullptr);
  if (n <= 0) {
    buffer[0] = '\0';
    return nullptr;
  }
  return buffer;
}

std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  size_t start = 0;
  // For "a,b," the pieces are "a" and "b", and start ends at 4, the text size, so no empty last
  // piece is added; ",a" gives "" and then "a".
  for (size_t at; (at = text.find(separator, start)) != std::string_view::npos;
       start = at + separator.size())
    pieces.emplace_back(text.substr(start, at - start));
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

}  // namespace util
