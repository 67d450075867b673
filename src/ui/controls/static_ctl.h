// CStaticCtl: a text (or picture) element: optional icon, title in its font,
// colour and alignment, an optional scrolled "viewport" page, and a
// "background" image blended over it. Clickable: press then release posts
// a click.
#ifndef VYN_UI_CONTROLS_STATIC_CTL_H_
#define VYN_UI_CONTROLS_STATIC_CTL_H_

#include "ui/controls/base_element.h"

namespace ui {

class CStaticCtl : public CBaseElementCtl {
 public:
  CStaticCtl(HWND owner, bool layered) : CBaseElementCtl(owner, layered) {}
  const char* kind() const override { return "static"; }

  void Load(const TiXmlElement* xml) override;
  void Paint(HDC dc) override;
  void LButtonDown(UINT message, int x, int y) override;
  void LButtonUp(UINT message, int x, int y) override;

  void SetColour(COLORREF colour) { colour_ = colour; }
  void SetFont(HFONT font) { font_ = font; }
  void SetScrollOffset(int offset) { scroll_offset_ = offset; }

 protected:
  // The text attributes "static" and "GifAnim" share; |bold| also reads
  // "bigboldfont".
  void LoadTextAttributes(const TiXmlElement* xml, bool bold);

  HBITMAP background_ = nullptr;
  HBITMAP icon_ = nullptr;
  HFONT font_ = nullptr;
  COLORREF colour_ = 0;
  UINT text_alignment_ = 4;
  bool viewport_ = false;
  int scroll_offset_ = 0;
  bool armed_ = false;
};

}  // namespace ui

#endif  // VYN_UI_CONTROLS_STATIC_CTL_H_
