// Value kinds of the window descriptions: colours, rectangles, keywords and
// flags as the loader reads them. Pure text handling, no Windows headers, so
// the rules can be checked (and fuzzed) without a window.
//
// Every parser takes the attribute's UTF-8 text, or null when the attribute
// is missing, and never fails: a malformed value gives the kind's default.
#ifndef VYN_UI_DESCRIPTION_ATTRIBUTE_PARSE_H_
#define VYN_UI_DESCRIPTION_ATTRIBUTE_PARSE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

// Layout codes shared by "xAlignment" and "yAlignment".
enum Anchor : int32_t {
  kAnchorLeft = 1,
  kAnchorTop = 2,
  kAnchorRight = 3,
  kAnchorBottom = 4,
  kAnchorCenter = 5,
};
// "xStretch" / "yStretch".
enum Stretch : int32_t {
  kStretchNone = 0,
  kStretchScale = 1,
  kStretchFill = 2,
};

// Four integers in the order left, top, right, bottom (also used for the
// nine-grid corner widths).
struct Quad {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const Quad&) const = default;
};

// Leading decimal integer with optional sign and leading white space, as the
// XML library's integer query reads it; 0 when there is none. Values beyond
// 32 bits saturate instead of wrapping.
int32_t ParseInteger(const char* text);
// "r,g,b" -> Windows colour value r | g << 8 | b << 16, each part masked to
// 8 bits; any other number of parts (a trailing comma makes four) gives 0.
uint32_t ParseColour(const char* text);
// "l,t,r,b" -> Quad; any other number of parts gives all zero.
Quad ParseQuad(const char* text);
// Alignment keyword (case-sensitive); |fallback| when empty or unknown.
int32_t ParseAnchor(const char* text, int32_t fallback);
// Stretch keyword; kStretchNone when empty or unknown.
int32_t ParseStretch(const char* text);
// "textAlignment" keyword -> DrawText flags; 4 ("Left") when unknown.
uint32_t ParseTextAlignment(const char* text);
// Flags: nonzero is on; the "exactly 1" kind is on only for 1.
bool ParseFlag(const char* text);
bool ParseExactFlag(const char* text);

// The shipped descriptions carry bare "&" characters (a link address with
// "&fid=2"); the XML parser would drop them. Every "&" that does not start
// one of the predefined entities or a character reference becomes "&amp;".
std::string EscapeBareAmpersands(std::string_view text);

}  // namespace ui

#endif  // VYN_UI_DESCRIPTION_ATTRIBUTE_PARSE_H_
