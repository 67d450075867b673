/*
 * A progress bar with a track, a fill sized to the value, a light point at the fill's end and a
 * percentage label. SetValue keeps the value in 0..1 and invalidates before and after the change
 * so both the old and new fill repaint. Bar geometry is in design units converted with ToPixels,
 * while PercentBox converts itself; GetPaintRect unions both so the label outside the bar is
 * repainted too.
 */
#include "ui/controls/progress_ctl.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/drawing/gdi_resource.h"
#include "ui/controls/xml_attr.h"

namespace ui {

CProgressCtl::CProgressCtl(HWND owner, bool layered) : CBaseElementCtl(owner, layered) {
  input_enabled_ = false;
}

void CProgressCtl::Load(const TiXmlElement* xml) {
  LoadCommonAttributes(xml);
  track_ = ImageAttr(xml, "background");
  fill_ = ImageAttr(xml, "progress");
  full_width_ = IntAttr(xml, "progress_width");
  light_ = ImageAttr(xml, "image");
  light_offset_ = IntAttr(xml, "lightpointdela");
}

void CProgressCtl::SetValue(float value) {
  // A comparison with NaN is false, so NaN fails this test and becomes 0 like negative values.
  if (!(value >= 0.0f)) value = 0.0f;  // also NaN
  if (value > 1.0f) value = 1.0f;
  // The first invalidation covers the old fill and light point, the second the new ones.
  Invalidate();  // where the fill and light point were
  value_ = value;
  Invalidate();
}

std::wstring CProgressCtl::PercentText(float value) {
  wchar_t text[32] = {};
  // A value of 0.256 is printed as "25.6%".
  swprintf(text, 32, L"%.1f%%", static_cast<double>(value) * 100.0);
  return text;
}

int CProgressCtl::FillWidth(int full_width, float value) {
  // Truncated toward zero: a 300-unit width at 0.337 gives 101.1, so 101.
  return static_cast<int>(static_cast<float>(full_width) * value);
}

RECT CProgressCtl::PercentBox() const {
  // The box is placed from the full width, not from left_, spanning 12 units before to 43 units
  // past the bar's width.
  return ToPixels({full_width_ - 12, top_ + 16, full_width_ + 43, top_ + 36});
}

RECT CProgressCtl::GetPaintRect() const {
  RECT all = {left_, top_, left_ + full_width_, top_ + height_};
  // A fill image taller than the element widens the repaint area to the image's height.
  if (fill_) all.bottom = std::max<LONG>(all.bottom, top_ + BitmapSize(fill_).cy);
  if (light_) {
    const RECT light = LightRect(FillWidth(full_width_, value_));
    ::UnionRect(&all, &all, &light);
  }
  // The design-unit rectangles are converted before adding the percentage box, which is already in
  // pixels.
  all = ToPixels(all);
  const RECT box = PercentBox();
  ::UnionRect(&all, &all, &box);
  return all;
}

RECT CProgressCtl::LightRect(int fill_width) const {
  const SIZE size = BitmapSize(light_);
  // The light is centred on the fill's end plus the offset: left 20, fill 100, offset 0 and a
  // 16-wide image give x = 112.
  const int x = fill_width + light_offset_ + left_ - size.cx / 2;
  const int y = top_ + height_ / 2 - size.cy / 2;
  return {x, y, x + size.cx, y + size.cy};
}

void CProgressCtl::Paint(HDC dc) {
  if (!visible_) return;
  auto& gdi = CGDIResource::Instance();
  const int P = full_width_;
  const RECT track = ToPixels({left_, top_, left_ + P, top_ + height_});
  if (track_)
    gdi.BlitWhole(dc, track_, track, kBlitAlpha, 255);
  else if (layered_)
    gdi.GdiplusFramedRect(dc, track, track_colour_, track_colour_);
  else
    gdi.GdiFramedRect(dc, track, track_colour_, track_colour_);

  const int W = FillWidth(P, value_);
  if (fill_) {
    gdi.BlitWhole(dc, fill_, ToPixels({left_, top_, left_ + W, top_ + BitmapSize(fill_).cy}),
                  kBlitAlpha, 255);
  } else {
    const RECT fill = ToPixels({left_, top_, left_ + W, top_ + height_});
    // A zero-width fill draws nothing when there is no fill image.
    if (W > 0) {
      if (layered_)
        gdi.GdiplusFramedRect(dc, fill, fill_colour_, fill_colour_);
      else
        gdi.GdiFramedRect(dc, fill, fill_colour_, fill_colour_);
    }
  }
  if (light_) gdi.BlitWhole(dc, light_, ToPixels(LightRect(W)), kBlitAlpha, 255);
  // The percentage box is in client coordinates without the bar's left: the
  // installer's layout puts it beside the status text under the bar.
  RECT box = PercentBox();
  if (layered_)
    gdi.GdiplusText(dc, PercentText(value_), box, gdi.DefaultFont(), 0xFFFFFF, 0x8024);
  else
    gdi.GdiText(dc, PercentText(value_), box, gdi.DefaultFont(), 0xFFFFFF, 0x8024);
}

}  // namespace ui
