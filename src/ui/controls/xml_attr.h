// Attribute readers of the window descriptions: one helper per value kind,
// so every element parses colours, rectangles and keywords the same way.
// A missing or malformed value gives the kind's default, never an error.
#ifndef VYN_UI_CONTROLS_XML_ATTR_H_
#define VYN_UI_CONTROLS_XML_ATTR_H_

#include <windows.h>

#include <cstdint>
#include <string>

#include "ui/description/attribute_parse.h"

class TiXmlElement;

namespace ui {

std::wstring TextAttr(const TiXmlElement* xml, const char* name);
int32_t IntAttr(const TiXmlElement* xml, const char* name);
uint32_t ColourAttr(const TiXmlElement* xml, const char* name);
Quad QuadAttr(const TiXmlElement* xml, const char* name);
bool FlagAttr(const TiXmlElement* xml, const char* name);
bool ExactFlagAttr(const TiXmlElement* xml, const char* name);  // on only for 1
const char* RawAttr(const TiXmlElement* xml, const char* name);  // null when missing
// An image resource (type 6000) of ResourceModule() through the shared
// cache; null for an empty value or a missing resource.
HBITMAP ImageAttr(const TiXmlElement* xml, const char* name);

}  // namespace ui

#endif  // VYN_UI_CONTROLS_XML_ATTR_H_
