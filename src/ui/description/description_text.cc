#include "ui/description/description_text.h"

#include <algorithm>
#include <cstddef>

#include "ui/description/attribute_parse.h"

namespace ui {
namespace {

bool StartsWith(std::string_view text, size_t at, std::string_view prefix) {
  return text.substr(at, prefix.size()) == prefix;
}

bool StartsWithDeclaration(std::string_view text, size_t at) {
  static constexpr std::string_view kDeclaration = "<?xml";
  if (text.size() - at < kDeclaration.size()) return false;
  for (size_t k = 0; k < kDeclaration.size(); ++k) {
    char c = text[at + k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kDeclaration[k]) return false;
  }
  return true;
}

// TinyXML starts an element at "<" followed by a letter, "_" or any byte
// from 127 up (the start of a UTF-8 sequence).
bool StartsElement(unsigned char c) {
  return c >= 127 || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether every multi-byte sequence of |text| is whole: a lead byte followed
// by as many continuation bytes as it announces. TinyXML steps over a
// sequence by its lead byte alone; only in well-formed text does that
// agree with the byte-wise reading of DescriptionDepth (a continuation byte
// is never "<", ">", a quotation mark or NUL).
bool IsWellFormedUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t more = 0;
    if (lead < 0x80) {
      more = 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
    } else {
      return false;  // a stray continuation byte, or a lead no sequence has
    }
    if (text.size() - i - 1 < more) return false;
    for (size_t k = 1; k <= more; ++k) {
      const unsigned char c = static_cast<unsigned char>(text[i + k]);
      if (c < 0x80 || c > 0xBF) return false;
    }
    i += more + 1;
  }
  return true;
}

}  // namespace

int DescriptionDepth(std::string_view text) {
  const size_t n = text.size();
  int depth = 0, deepest = 0;
  size_t i = 0;
  while (i < n) {
    if (text[i] != '<') {
      ++i;  // text: a "/>" here is text too
      continue;
    }
    size_t end;
    if (StartsWithDeclaration(text, i)) return -1;
    if (StartsWith(text, i, "<!--")) {
      end = text.find("-->", i + 4);
      if (end == std::string_view::npos) break;
      i = end + 3;
    } else if (StartsWith(text, i, "<![CDATA[")) {
      end = text.find("]]>", i + 9);
      if (end == std::string_view::npos) break;
      i = end + 3;
    } else if (StartsWith(text, i, "</")) {
      // Outside every element TinyXML reads it as an unknown node.
      if (depth > 0) --depth;
      end = text.find('>', i + 2);
      if (end == std::string_view::npos) break;
      i = end + 1;
    } else if (i + 1 < n && StartsElement(static_cast<unsigned char>(text[i + 1]))) {
      deepest = std::max(deepest, ++depth);
      // The start tag: ends at ">" or "/>" outside quoted values. (TinyXML
      // opens a quoted value only after "="; a quote anywhere else in a tag
      // is an error that ends its parsing.)
      char quote = 0;
      size_t j = i + 1;
      bool ended = false;
      for (; j < n; ++j) {
        const char c = text[j];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          ended = true;
          ++j;
          break;
        } else if (c == '/' && j + 1 < n && text[j + 1] == '>') {
          --depth;  // an empty element
          ended = true;
          j += 2;
          break;
        }
      }
      if (!ended) break;
      i = j;
    } else {
      // "<!DOCTYPE ...>", "<?name ...>", "<1...": an unknown node, to its
      // first ">".
      end = text.find('>', i + 1);
      if (end == std::string_view::npos) break;
      i = end + 1;
    }
  }
  return deepest;
}

bool PrepareDescriptionText(std::string_view text, std::string* parse_text) {
  parse_text->clear();
  size_t start = 0;
  if (StartsWith(text, 0, "\xEF\xBB\xBF")) start = 3;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t' ||
                                 text[start] == '\r' || text[start] == '\n'))
    ++start;
  if (StartsWithDeclaration(text, start)) {
    const size_t end = text.find('>', start);
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
  std::string_view rest = text.substr(start);
  // The parser reads to the first NUL; it must not step over one into text
  // the depth check did not see.
  rest = rest.substr(0, rest.find('\0'));
  if (!IsWellFormedUtf8(rest)) return false;
  const int depth = DescriptionDepth(rest);
  if (depth < 0 || depth > kMaxDescriptionDepth) return false;
  *parse_text = EscapeBareAmpersands(rest);
  parse_text->append(kParserPadding, '\0');
  return true;
}

}  // namespace ui
