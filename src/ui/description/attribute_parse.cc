/*
 * Turns attribute text into values without any window code. Comma lists are split into parts, and
 * each part goes through the same integer reader. Keywords are matched by exact comparison against
 * small tables, and unknown input falls back to a fixed default. EscapeBareAmpersands rewrites raw
 * description text so the XML parser keeps lone ampersands.
 */
#include "ui/description/attribute_parse.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
namespace {

// Every comma ends a part, so "1,,2" gives three parts, a trailing comma gives an empty last part,
// and an empty text gives one empty part.
std::vector<std::string_view> SplitAtCommas(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

// Like atoi on a part that is not terminated where the part ends.
int32_t PartToInteger(std::string_view part) {
  std::string copy(part);
  return ParseInteger(copy.c_str());
}

}  // namespace

int32_t ParseInteger(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  // The value is held in 64 bits and capped at each digit, so long input cannot overflow. A minus
  // sign allows one more than INT32_MAX, so "-2147483648" gives INT32_MIN while "2147483648" gives
  // INT32_MAX.
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > INT32_MAX) {
      value = static_cast<int64_t>(INT32_MAX) + 1;
      if (!negative) value = INT32_MAX;
    }
  }
  if (negative) value = -value;
  if (value < INT32_MIN) value = INT32_MIN;
  return static_cast<int32_t>(value);
}

uint32_t ParseColour(const char* text) {
  if (!text) return 0;
  auto parts = SplitAtCommas(text);
  if (parts.size() != 3) return 0;
  // Each part is masked after conversion: "300,0,0" keeps 300 & 0xFF = 44, "-1,0,0" keeps 255, and
  // red lands in the low byte.
  uint32_t r = static_cast<uint32_t>(PartToInteger(parts[0])) & 0xFF;
  uint32_t g = static_cast<uint32_t>(PartToInteger(parts[1])) & 0xFF;
  uint32_t b = static_cast<uint32_t>(PartToInteger(parts[2])) & 0xFF;
  return r | g << 8 | b << 16;
}

Quad ParseQuad(const char* text) {
  if (!text) return {};
  auto parts = SplitAtCommas(text);
  if (parts.size() != 4) return {};
  return {PartToInteger(parts[0]), PartToInteger(parts[1]), PartToInteger(parts[2]),
          PartToInteger(parts[3])};
}

int32_t ParseAnchor(const char* text, int32_t fallback) {
  if (!text) return fallback;
  static constexpr struct {
    const char* word;
    int32_t code;
  } kWords[] = {{"left", kAnchorLeft},     {"top", kAnchorTop},       {"right", kAnchorRight},
                {"bottom", kAnchorBottom}, {"center", kAnchorCenter}};
  for (const auto& w : kWords)
    if (std::strcmp(text, w.word) == 0) return w.code;
  return fallback;
}

int32_t ParseStretch(const char* text) {
  if (!text) return kStretchNone;
  if (std::strcmp(text, "scale") == 0) return kStretchScale;
  if (std::strcmp(text, "fill") == 0) return kStretchFill;
  return kStretchNone;
}

uint32_t ParseTextAlignment(const char* text) {
  if (!text) return 4;
  static constexpr struct {
    const char* word;
    uint32_t flags;
  } kWords[] = {{"LeftTop", 0}, {"Left", 4},  {"LeftBottom", 8},  {"Center", 1},
                {"RightTop", 2}, {"Right", 6}, {"RightBottom", 10}};
  for (const auto& w : kWords)
    if (std::strcmp(text, w.word) == 0) return w.flags;
  return 4;
}

std::string EscapeBareAmpersands(std::string_view text) {
  static constexpr std::string_view kEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out.push_back(text[i]);
      continue;
    }
    std::string_view rest = text.substr(i);
    bool known = false;
    // A predefined entity is kept as written: the ampersand is copied, and the rest of the entity
    // follows through the plain-character path.
    for (auto entity : kEntities) known = known || rest.substr(0, entity.size()) == entity;
    if (!known && rest.size() > 2 && rest[1] == '#') {
      size_t end = rest.find(';');
      // A character reference needs its semicolon at offset 3 to 11 and at least one decimal
      // digit, or at least one hex digit after x; "&#;" and "&#x;" fail and are escaped.
      if (end != std::string_view::npos && end > 2 && end < 12) {
        std::string_view digits = rest.substr(2, end - 2);
        const bool hex = digits[0] == 'x' || digits[0] == 'X';
        if (hex) digits.remove_prefix(1);
        known = !digits.empty();
        for (char c : digits)
          known = known && ((c >= '0' && c <= '9') ||
                            (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))));
      }
    }
    // Only the ampersand itself is replaced, and an "&" at the very end of the text becomes
    // "&amp;" too.
    out += known ? "&" : "&amp;";
  }
  return out;
}

bool ParseFlag(const char* text) { return ParseInteger(text) != 0; }
bool ParseExactFlag(const char* text) { return ParseInteger(text) == 1; }

}  // namespace ui
