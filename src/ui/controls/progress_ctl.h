// CProgressCtl: track, fill stretched to the value's fraction of
// "progress_width", a light point riding the fill's end, and the value as
// "%.1f%%". Takes no mouse input.
#ifndef VYN_UI_CONTROLS_PROGRESS_CTL_H_
#define VYN_UI_CONTROLS_PROGRESS_CTL_H_

#include <string>

#include "ui/controls/base_element.h"

namespace ui {

class CProgressCtl : public CBaseElementCtl {
 public:
  CProgressCtl(HWND owner, bool layered);
  const char* kind() const override { return "progress"; }

  void Load(const TiXmlElement* xml) override;
  void Paint(HDC dc) override;
  // The bar and its percentage, which sits outside the bar.
  RECT GetPaintRect() const override;

  // Stores the value and repaints. Values outside 0..1 (and NaN) are held
  // to that range, so the fill never runs past its track.
  void SetValue(float value);
  float value() const { return value_; }
  // "%.1f%%" of the value.
  static std::wstring PercentText(float value);
  // The fill's width for a full width and a value (truncated).
  static int FillWidth(int full_width, float value);
  // The light point's rectangle for a fill |fill_width| wide, design units.
  RECT LightRect(int fill_width) const;

 private:
  RECT PercentBox() const;

  HBITMAP track_ = nullptr, fill_ = nullptr, light_ = nullptr;
  COLORREF track_colour_ = 0x3D3535, fill_colour_ = 0x26C590;
  int light_offset_ = 0;
  int full_width_ = 0;
  float value_ = 0.0f;
};

}  // namespace ui

#endif  // VYN_UI_CONTROLS_PROGRESS_CTL_H_
