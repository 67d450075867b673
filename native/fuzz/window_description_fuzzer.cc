// libFuzzer target: hostile bytes as a window description, as the loader
// reads one: the nesting check and the "&" escaping (PrepareDescriptionText),
// TinyXML's parse, then every attribute through every value parser. Traps
// when the parser builds a tree deeper than the check measured: the check
// is what keeps TinyXML's recursion off the end of the stack.
// (The element factory and the controls are Win32 drawing code: not built
// here.)
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/description/attribute_parse.h"
#include "ui/description/description_text.h"

namespace {

void ParseEveryWay(const char* value) {
  (void)ui::ParseInteger(value);
  (void)ui::ParseColour(value);
  (void)ui::ParseQuad(value);
  (void)ui::ParseAnchor(value, ui::kAnchorLeft);
  (void)ui::ParseStretch(value);
  (void)ui::ParseTextAlignment(value);
  (void)ui::ParseFlag(value);
  (void)ui::ParseExactFlag(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string parse_text;
  if (!ui::PrepareDescriptionText(text, &parse_text)) return 0;
  // The parser reads up to the first NUL, as the loader's does.
  const int measured = ui::DescriptionDepth(parse_text.c_str());
  TiXmlDocument document;
  document.Parse(parse_text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  // Without recursion: the tree the parser built, level by level.
  std::vector<std::pair<const TiXmlNode*, int>> pending;
  for (const TiXmlNode* node = document.FirstChild(); node; node = node->NextSibling())
    pending.emplace_back(node, 1);
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    const TiXmlElement* element = node->ToElement();
    if (!element) continue;
    if (depth > measured || depth > ui::kMaxDescriptionDepth) abort();
    ParseEveryWay(element->Value());
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) ParseEveryWay(a->Value());
    for (const TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling())
      pending.emplace_back(child, depth + 1);
  }
  ParseEveryWay(std::string(text).c_str());
  return 0;
}
