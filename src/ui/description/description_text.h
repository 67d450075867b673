// What a window description's text must pass before the XML parser sees it.
// TinyXML parses element content recursively, one stack frame chain per
// level: a description nested deeply enough ends the process with a stack
// overflow. The nesting is therefore measured first, by a scan that follows
// TinyXML's own reading of the markup (quoted attribute values, comments,
// CDATA sections, "<!"/"<?" nodes read to their first ">"), so that a "/>"
// or "</" that TinyXML reads as text or as a value never lowers the count.
// Pure text handling, no Windows headers: the native fuzzer checks the scan
// against the parser.
#ifndef VYN_UI_DESCRIPTION_DESCRIPTION_TEXT_H_
#define VYN_UI_DESCRIPTION_DESCRIPTION_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

// Deepest element nesting a window description may have (the shipped ones
// stay below 10).
constexpr int kMaxDescriptionDepth = 200;
// A UTF-8 sequence is at most four bytes: three more NULs after the
// terminator's keep the parser inside the buffer.
constexpr size_t kParserPadding = 4;

// The element nesting TinyXML builds from |text| when it parses it (the
// parser may stop earlier, at an error: the nesting it reaches is never
// deeper). -1 when |text| holds an XML declaration ("<?xml") anywhere: its
// attribute reading follows rules of its own, so it is refused rather than
// followed (PrepareDescriptionText removes the one a description starts
// with).
int DescriptionDepth(std::string_view text);

// The text to hand to the parser: cut at its first NUL, a leading XML
// declaration (after an optional byte-order mark and white space) removed up
// to its first ">",
// bare "&" escaped (EscapeBareAmpersands), followed by kParserPadding NULs:
// TinyXML steps over a whole UTF-8 sequence by its lead byte even where a NUL
// ends the text inside it, so a lead byte at the very end would take it past
// the terminator; hand it |parse_text|.c_str(). False, with |parse_text|
// empty, when the rest is not well-formed UTF-8 (the parser would step over
// markup inside a broken sequence), is nested deeper than
// kMaxDescriptionDepth or holds another declaration.
[[nodiscard]] bool PrepareDescriptionText(std::string_view text, std::string* parse_text);

}  // namespace ui

#endif  // VYN_UI_DESCRIPTION_DESCRIPTION_TEXT_H_
