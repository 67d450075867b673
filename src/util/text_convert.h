// Conversions between the installer's three text forms: UTF-16 (paths, UI
// texts, registry values), the system ANSI code page and UTF-8 (API
// requests, log lines, some INI reads). None of them fails loudly: a text
// that does not convert gives the empty result.
#ifndef VYN_UTIL_TEXT_CONVERT_H_
#define VYN_UTIL_TEXT_CONVERT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace util {

// CP_ACP; a leading U+FEFF (a byte-order mark when the ANSI code page is
// UTF-8) is removed.
std::wstring AnsiToWide(const char* text, size_t length);
std::wstring AnsiToWide(std::string_view text);
// AnsiToWide over any |code_page|: the leading U+FEFF rule can then be run
// where a byte-order mark exists (CP_UTF8) whatever this system's code page.
std::wstring CodePageToWideWithoutBom(unsigned code_page, const char* text, size_t length);
// CP_ACP; unmapped characters become the code page's default character
// ("?", which no file name holds). Never a best-fit look-alike: a full-width
// or accented letter must not turn into another, real name.
std::string WideToAnsi(std::wstring_view text);
// CP_ACP, exactly: false (and |out| empty) when any character has no
// mapping in the code page. For narrow text a file format or a peer program
// demands, where a lost character would name something else.
[[nodiscard]] bool WideToAnsiExact(std::wstring_view text, std::string* out);
// UTF-8 over the text's byte length; null gives the empty text.
std::wstring Utf8ToWide(const char* text);
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

// Converts into the caller's buffer, which is first set to the empty text.
// Returns |buffer|, or null when an argument is null or the conversion fails.
wchar_t* ToWideBuffer(const char* text, wchar_t* buffer, size_t capacity, unsigned code_page);
char* ToNarrowBuffer(const wchar_t* text, char* buffer, size_t capacity, unsigned code_page);

// The pieces between separators, empty pieces included; the piece after the
// last separator only when it is not empty. An empty text gives no pieces.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);

}  // namespace util

#endif  // VYN_UTIL_TEXT_CONVERT_H_
