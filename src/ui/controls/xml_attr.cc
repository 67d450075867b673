/*
 * Reads typed values from a description element by passing the attribute's raw text to the
 * matching parser. A null element or a missing attribute reaches the parser as null and yields its
 * default.
 */
#include "ui/controls/xml_attr.h"

#include <tinyxml.h>

#include "ui/drawing/gdi_resource.h"
#include "util/text_convert.h"

namespace ui {

const char* RawAttr(const TiXmlElement* xml, const char* name) {
  return xml ? xml->Attribute(name) : nullptr;
}

std::wstring TextAttr(const TiXmlElement* xml, const char* name) {
  const char* text = RawAttr(xml, name);
  // The attribute's UTF-8 bytes become a wide string, and a missing attribute gives an empty one.
  return text ? util::Utf8ToWide(text) : std::wstring();
}

int32_t IntAttr(const TiXmlElement* xml, const char* name) { return ParseInteger(RawAttr(xml, name)); }
uint32_t ColourAttr(const TiXmlElement* xml, const char* name) { return ParseColour(RawAttr(xml, name)); }
Quad QuadAttr(const TiXmlElement* xml, const char* name) { return ParseQuad(RawAttr(xml, name)); }
bool FlagAttr(const TiXmlElement* xml, const char* name) { return ParseFlag(RawAttr(xml, name)); }
bool ExactFlagAttr(const TiXmlElement* xml, const char* name) {
  return ParseExactFlag(RawAttr(xml, name));
}

HBITMAP ImageAttr(const TiXmlElement* xml, const char* name) {
  std::wstring value = TextAttr(xml, name);
  // An empty or missing value returns null without asking the image cache.
  if (value.empty()) return nullptr;
  return CGDIResource::Instance().ImageFromResourceCached(ResourceModule(), value.c_str(),
                                                          kImageResourceType);
}

}  // namespace ui
