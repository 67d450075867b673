/*
 * Loads and paints a text or picture element. Load reads the common attributes, a background image
 * and the text attributes. Paint draws the icon, then the title, then the background over both. A
 * press followed by a release while visible posts a click.
 */
#include "ui/controls/static_ctl.h"

#include <tinyxml.h>

#include "ui/drawing/gdi_resource.h"
#include "ui/controls/xml_attr.h"

namespace ui {

void CStaticCtl::Load(const TiXmlElement* xml) {
  LoadCommonAttributes(xml);
  background_ = ImageAttr(xml, "background");
  LoadTextAttributes(xml, true);
}

void CStaticCtl::LoadTextAttributes(const TiXmlElement* xml, bool bold) {
  colour_ = ColourAttr(xml, "color");
  icon_ = ImageAttr(xml, "icon");
  auto& gdi = CGDIResource::Instance();
  // The font attributes are read in order, and each one found replaces the previous choice, so
  // samllerfont wins over samllfont, which wins over the big fonts.
  if (FlagAttr(xml, "bigfont")) font_ = gdi.Font(FontKind::kBig);
  if (bold && FlagAttr(xml, "bigboldfont")) font_ = gdi.Font(FontKind::kBigBold);
  if (FlagAttr(xml, "samllfont")) font_ = gdi.Font(FontKind::kSmall);
  if (FlagAttr(xml, "samllerfont")) font_ = gdi.Font(FontKind::kSmaller);
  viewport_ = FlagAttr(xml, "viewport");
  text_alignment_ = ParseTextAlignment(RawAttr(xml, "textAlignment"));
}

void CStaticCtl::Paint(HDC dc) {
  if (!visible_) return;
  auto& gdi = CGDIResource::Instance();
  RECT box = GetRect();
  UINT format = 0;
  if (icon_) {
    SIZE size = BitmapSize(icon_);
    const int w = Px(size.cx), h = Px(size.cy);
    // The icon is centred vertically: a 40-pixel box and a 16-pixel icon put it 12 pixels below
    // the top, and the text box then starts 2 scaled pixels right of the icon.
    gdi.BlitWhole(dc, icon_, box.left, box.top + (box.bottom - box.top - h) / 2, w, h, kBlitAlpha,
                  255);
    box.left += w + Px(2);
    format = 0x8024;
  }
  if (!title_.empty()) {
    POINT old_origin = {};
    if (viewport_) {
      ::SetWindowOrgEx(dc, 0, Px(scroll_offset_), &old_origin);
      box.bottom += Px(scroll_offset_);
    }
    if (text_alignment_) format = text_alignment_;
    // Without a font choice the text uses the shared default font: the
    // device context's own (the bitmap system font) cannot draw GDI+ text.
    HFONT font = font_ ? font_ : gdi.DefaultFont();
    if (layered_)
      gdi.GdiplusText(dc, title_, box, font, colour_, format);
    else
      gdi.GdiText(dc, title_, box, font, colour_, format);
    if (viewport_) ::SetWindowOrgEx(dc, 0, 0, nullptr);
  }
  if (background_)
    gdi.BlitWhole(dc, background_, GetRect(), kBlitAlpha, 255);
}

void CStaticCtl::LButtonDown(UINT, int, int) {
  if (visible_) armed_ = true;
}

void CStaticCtl::LButtonUp(UINT, int, int) {
  if (!visible_) return;
  // A release clicks only after a press on this element, and the flag is cleared either way.
  if (armed_) PostClick();
  armed_ = false;
}

}  // namespace ui
