// util's text conversions for the native build: the Windows build converts
// through the system (MultiByteToWideChar and back); the fuzzed parsers
// only need conversions that are total and honest. UTF-8 is decoded and
// encoded by hand (ill-formed bytes become U+FFFD, as the system does), and
// the "ANSI code page" is Latin-1: a character above U+00FF has no mapping
// (the default character "?", or false from the exact conversion), as a
// character outside the code page has on Windows. wchar_t holds whole code
// points here (32 bits), not UTF-16 units.
#include "util/text_convert.h"

namespace util {
namespace {

std::wstring DecodeUtf8(std::string_view text) {
  std::wstring out;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    char32_t c = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
    bool ok = extra >= 0;
    for (int k = 1; ok && k <= extra; ++k) {
      if (i + k >= text.size()) {
        ok = false;
        break;
      }
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) ok = false;
      else c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (ok && (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    if (!ok) {
      out += wchar_t(0xFFFD);
      ++i;
      continue;
    }
    out += wchar_t(c);
    i += extra + 1;
  }
  return out;
}

std::string EncodeUtf8(std::wstring_view text) {
  std::string out;
  for (wchar_t w : text) {
    char32_t c = static_cast<char32_t>(w);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

std::wstring AnsiToWide(const char* text, size_t length) {
  std::wstring out;
  for (size_t i = 0; text && i < length; ++i) out += wchar_t(static_cast<unsigned char>(text[i]));
  return out;
}
std::wstring AnsiToWide(std::string_view text) { return AnsiToWide(text.data(), text.size()); }

std::string WideToAnsi(std::wstring_view text) {
  std::string out;
  for (wchar_t c : text) out += static_cast<unsigned>(c) <= 0xFF ? char(c) : '?';
  return out;
}

bool WideToAnsiExact(std::wstring_view text, std::string* out) {
  out->clear();
  for (wchar_t c : text) {
    if (static_cast<unsigned>(c) > 0xFF) {
      out->clear();
      return false;
    }
    *out += char(c);
  }
  return true;
}

std::wstring Utf8ToWide(const char* text) { return text ? DecodeUtf8(text) : std::wstring(); }
std::wstring Utf8ToWide(std::string_view text) { return DecodeUtf8(text); }
std::string WideToUtf8(std::wstring_view text) { return EncodeUtf8(text); }

}  // namespace util
