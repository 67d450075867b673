/*
 * Implements the button element. It reads images, colours and a corner quad from the description
 * and keeps a state that picks both the colours and the image frame. It draws the background, then
 * any icon, then the title. The mouse handlers drive the state: a press arms the button, moves
 * keep it pressed while it is armed, leaving disarms it, and a release posts a click only when the
 * button is armed and still pressed. Every state change goes through SetState, which repaints only
 * on a real change.
 */
#include "ui/controls/button_ctl.h"

#include <tinyxml.h>

#include "ui/drawing/gdi_resource.h"
#include "ui/controls/xml_attr.h"

namespace ui {
namespace {

// Strip frame of a state: pressed is state 1 but frame 2, hover the reverse.
int FrameOfState(int state) {
  // For example, hover selects frame 1 of a four-frame strip and pressed selects frame 2. Any
  // state not listed uses frame 0.
  switch (state) {
    case CButtonCtl::kPressed: return 2;
    case CButtonCtl::kHover: return 1;
    case CButtonCtl::kDisabled: return 3;
    default: return 0;
  }
}

constexpr UINT kCentredFormat = 0x8025;
constexpr UINT kLeftFormat = 0x8024;

}  // namespace

CButtonCtl::CButtonCtl(HWND owner, bool layered) : CBaseElementCtl(owner, layered) {
  type_name_ = L"DirectButton";
}

void CButtonCtl::Load(const TiXmlElement* xml) {
  LoadCommonAttributes(xml);
  LoadButtonAttributes(xml);
}

void CButtonCtl::LoadButtonAttributes(const TiXmlElement* xml) {
  image_ = ImageAttr(xml, "image");
  icon_ = ImageAttr(xml, "icon");
  small_icon_ = ImageAttr(xml, "smallicon");
  text_colour_ = ColourAttr(xml, "textcolor");
  hover_colour_ = ColourAttr(xml, "hovercolor");
  down_colour_ = ColourAttr(xml, "downcolor");
  disabled_colour_ = ColourAttr(xml, "discolor");
  corner_ = QuadAttr(xml, "corner");
  text_drop_ = IntAttr(xml, "hdelta");
  normal_border_ = ColourAttr(xml, "bgnormalborder");
  normal_fill_ = ColourAttr(xml, "bgnormalbrush");
  hover_border_ = ColourAttr(xml, "bghoverborder");
  hover_fill_ = ColourAttr(xml, "bghoverbrush");
  down_fill_ = ColourAttr(xml, "bgdownbrush");
  down_border_ = ColourAttr(xml, "bgdownborder");
  // Without the bigfont flag big_font_ stays null, and painting then falls back as chosen below.
  big_font_ = FlagAttr(xml, "bigfont") ? CGDIResource::Instance().Font(FontKind::kBig) : nullptr;
}

void CButtonCtl::Paint(HDC dc) {
  if (!visible_) return;
  auto& gdi = CGDIResource::Instance();
  const RECT rect = GetRect();
  COLORREF text = text_colour_, border = normal_border_, fill = normal_fill_;
  if (state_ == kHover) {
    text = hover_colour_, border = hover_border_, fill = hover_fill_;
  } else if (state_ == kPressed) {
    text = down_colour_, border = down_border_, fill = down_fill_;
  } else if (state_ == kDisabled) {
    // A disabled button changes only its text colour; the border and fill stay the normal ones.
    text = disabled_colour_;
  }
  const int frame = FrameOfState(state_);

  if (!image_) {
    // With no image the background is a rounded rectangle, and its border turns red while the
    // error mark is set.
    gdi.GdiplusRoundRect(dc, rect, error_mark_ ? RGB(255, 0, 0) : border, fill);
  } else {
    SIZE size = BitmapSize(image_);
    RECT src;
    int frame_w = size.cx, frame_h = size.cy;
    if (vertical_strip_) {
      frame_h = size.cy / 4;
      src = {0, frame * frame_h, size.cx, frame * frame_h + frame_h};
    } else {
      // The image holds four frames. For example, a 400 by 30 horizontal strip gives 100-pixel
      // frames, so the hover frame takes source columns 100 to 200.
      frame_w = size.cx / 4;
      src = {frame * frame_w, 0, frame * frame_w + frame_w, size.cy};
    }
    // A frame smaller than the element in either direction is stretched by nine-grid; otherwise
    // the frame is blitted into the rectangle.
    if (frame_w < width_ || frame_h < height_) {
      // A corner quad whose opposite edges match, such as all zeros, is replaced by a default,
      // which is stored back into corner_.
      if (corner_.right == corner_.left && corner_.bottom == corner_.top) corner_ = {3, 6, 3, 6};
      gdi.NineGrid(dc, image_, rect, src, 255, corner_);
    } else {
      gdi.BlitPart(dc, image_, rect, src, kBlitAlpha);
    }
  }

  const int text_width =
      title_.empty() ? 0 : MeasureTextWidth(title_, gdi.DefaultFont()) + Px(5);
  int icon_right = -1;
  if (icon_) {
    SIZE size = BitmapSize(icon_);
    const int icon_w = size.cx / 4;
    const int w = Px(icon_w), h = Px(size.cy);
    // The icon and title are centred together. For example, a 100-pixel rectangle, a 16-pixel icon
    // and a 40-pixel text give dx 22. A group wider than the rectangle starts at its left edge.
    int dx = (rect.right - rect.left - w - text_width) / 2, dy = (rect.bottom - rect.top - h) / 2;
    int x = rect.left + (dx > 0 ? dx : 0), y = rect.top + (dy > 0 ? dy : 0);
    RECT dst = {x, y, x + w, y + h};
    // The icon is a horizontal four-frame strip, indexed by the same frame as the background.
    RECT src = {frame * icon_w, 0, frame * icon_w + icon_w, size.cy};
    gdi.BlitPart(dc, icon_, dst, src, kBlitAlpha);
    icon_right = dst.right;
  }
  if (small_icon_) {
    SIZE size = BitmapSize(small_icon_);
    const int w = Px(size.cx), h = Px(size.cy);
    // The small icon is drawn whole rather than per frame. When both icons exist, the small icon's
    // right edge decides where the title starts.
    int x = rect.left + (rect.right - rect.left - text_width - w - Px(5)) / 2;
    int y = rect.top + (rect.bottom - rect.top - h) / 2;
    gdi.BlitWhole(dc, small_icon_, x, y, w, h, kBlitAlpha, 255);
    icon_right = x + w;
  }
  if (title_.empty()) return;
  RECT box = rect;
  box.top += Px(text_drop_);
  UINT format = kCentredFormat;
  // After an icon the title is left-aligned 5 units to its right, and a nonzero
  // text_width_after_icon_ fixes the title's width.
  if (icon_right >= 0) {
    box.left = icon_right + Px(5);
    if (text_width_after_icon_ > 0) box.right = box.left + Px(text_width_after_icon_);
    format = kLeftFormat;
  }
  // The GDI+ path on layered owners is always given a font, the default standing in for a missing
  // big font; the GDI path receives big_font_ as it is.
  if (layered_)
    gdi.GdiplusText(dc, title_, box, big_font_ ? big_font_ : gdi.DefaultFont(), text, format);
  else
    gdi.GdiText(dc, title_, box, big_font_, text, format);
}

void CButtonCtl::SetState(int state) {
  // An equal state skips the repaint.
  if (state_ == state) return;
  state_ = state;
  Invalidate();
}

// Enabling returns the button to normal from any state, pressed included.
void CButtonCtl::SetEnabled(bool enabled) { SetState(enabled ? kNormal : kDisabled); }

void CButtonCtl::SetTextColours(COLORREF normal, COLORREF hover, COLORREF down) {
  text_colour_ = normal;
  hover_colour_ = hover;
  down_colour_ = down;
}

void CButtonCtl::SetErrorMark(bool mark) {
  error_mark_ = mark;
  Invalidate();
}

void CButtonCtl::LButtonDown(UINT, int, int) {
  if (state_ == kDisabled) return;
  armed_ = true;
  SetState(kPressed);
  // The changed handler is called directly on the press, before any click is posted on release.
  CallChangedHandler();
}

void CButtonCtl::MouseMove(UINT, int, int) {
  if (state_ == kDisabled) return;
  // While armed, the button stays pressed as the mouse moves over it.
  SetState(armed_ ? kPressed : kHover);
}

void CButtonCtl::MouseLeave() {
  armed_ = false;
  if (state_ != kDisabled) SetState(kNormal);
}

void CButtonCtl::LButtonUp(UINT, int, int) {
  if (!visible_ || state_ == kDisabled) return;
  const int before = state_;
  SetState(kHover);
  // A click needs the arming from LButtonDown and a pressed state at release. Leaving the button
  // in between disarms it, so moving back over it and releasing gives no click.
  if (armed_ && before == kPressed) PostClick();
  armed_ = false;
}

// Unlike the base, a button's click also falls back to the id-taking handler.
void CButtonCtl::FireClick() { Fire(kOnClick, true); }

}  // namespace ui
