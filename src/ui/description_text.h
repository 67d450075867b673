// What a window description's text must pass before the XML parser sees it.
// TinyXML parses element content recursively, one stack frame chain per
// level: a description nested deeply enough ends the process with a stack
// overflow. The nesting is therefore measured first, by a scan that follows
// TinyXML's own reading of the markup (quoted attribute values, comments,
// CDATA sections, "<!"/"<?" nodes read to their first ">"), so that a "/>"
// or "</" that TinyXML reads as text or as a value never lowers the count.
// Pure text handling, no Windows headers: the native fuzzer checks the scan
// against the parser.
#ifndef VYN_UI_DESCRIPTION_TEXT_H_
#define VYN_UI_DESCRIPTION_TEXT_H_

#include <string>
#include <string_view>

namespace ui {

// Deepest element nesting a window description may have (the shipped ones
// stay below 10).
constexpr int kMaxDescriptionDepth = 200;

// The element nesting TinyXML builds from |text| when it parses it (the
// parser may stop earlier, at an error: the nesting it reaches is never
// deeper). -1 when |text| holds an XML declaration ("<?xml") anywhere: its
// attribute reading follows rules of its own, so it is refused rather than
// followed (PrepareDescriptionText removes the one a description starts
// with).
int DescriptionDepth(std::string_view text);

// The text to hand to the parser: a leading XML declaration (after an
// optional byte-order mark and white space) removed up to its first ">",
// bare "&" escaped (EscapeBareAmpersands). False, with |parse_text| empty,
// when the rest is nested deeper than kMaxDescriptionDepth or holds another
// declaration.
[[nodiscard]] bool PrepareDescriptionText(std::string_view text, std::string* parse_text);

}  // namespace ui

#endif  // VYN_UI_DESCRIPTION_TEXT_H_
