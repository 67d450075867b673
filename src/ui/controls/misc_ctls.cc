/*
 * Two small element kinds built on the button and static elements. The memory button replaces its
 * title with the current memory load before each button paint; the spinner paints as a static
 * without its background, then blits one tenth of the background strip and advances to the next
 * frame.
 */
#include "ui/controls/misc_ctls.h"

#include <tinyxml.h>

#include <string>

#include "ui/drawing/gdi_resource.h"
#include "ui/controls/xml_attr.h"

namespace ui {

void CClrMemButton::Paint(HDC dc) {
  MEMORYSTATUSEX status = {}; status.dwLength = sizeof(status);
  if (::GlobalMemoryStatusEx(&status)) title_ = std::to_wstring(status.dwMemoryLoad) + L"%";
  CButtonCtl::Paint(dc);
}

void CDUIGoRound::Load(const TiXmlElement* xml) {
  LoadCommonAttributes(xml);
  background_ = ImageAttr(xml, "background");
  colour_ = ColourAttr(xml, "color");
  icon_ = ImageAttr(xml, "icon");
}

void CDUIGoRound::Paint(HDC dc) {
  if (!visible_) return;
  HBITMAP strip = background_;
  // The static paint would draw the whole strip; clearing it for that call leaves only the text
  // part.
  background_ = nullptr;  // the text part paints without it
  CStaticCtl::Paint(dc);
  background_ = strip;
  if (!strip) return;
  SIZE size = BitmapSize(strip);
  const int frame_w = size.cx / 10;
  // A 400-pixel strip gives 40-pixel frames; frame 3 copies columns 120 to 160.
  RECT src = {frame_ * frame_w, 0, frame_ * frame_w + frame_w, size.cy};
  CGDIResource::Instance().BlitPart(dc, strip, GetRect(), src, kBlitAlpha);
  frame_ = (frame_ + 1) % 10;
}

}  // namespace ui
