/*
 * Implements the check box and the radio button as a three-frame image strip and a label drawn
 * beside it. Their states are separate from the button's: two disabled values keep the checked
 * value visible, and Disabled() treats every state from kDisabledAny upward as disabled. A press
 * flips checked_ and posts "changed", and the release posts "click". A radio press only ever sets
 * the box and posts "changed" only when it was not already checked.
 */
#include "ui/controls/checkbox_ctl.h"

#include <tinyxml.h>

#include "ui/drawing/gdi_resource.h"
#include "ui/controls/xml_attr.h"

namespace ui {

CCheckBoxCtl::CCheckBoxCtl(HWND owner, bool layered, const wchar_t* default_image)
    : CButtonCtl(owner, layered) {
  type_name_.clear();
  image_ = CGDIResource::Instance().ImageFromResourceCached(ResourceModule(), default_image,
                                                            kImageResourceType);
}

void CCheckBoxCtl::Load(const TiXmlElement* xml) {
  LoadCommonAttributes(xml);
  // Load does not call LoadButtonAttributes, so only the common attributes, the strip and the
  // label colour apply to these boxes.
  image_ = ImageAttr(xml, "image");  // replaces the preloaded strip, also by none
  label_colour_ = ColourAttr(xml, "textcolor");
}

void CCheckBoxCtl::Paint(HDC dc) {
  if (!visible_) return;
  auto& gdi = CGDIResource::Instance();
  // A disabled box keeps the look of its value (left open for disabled
  // boxes; this is the one a user reads correctly).
  int frame = 0;
  // The strip holds unchecked, hover and checked frames, so a disabled checked box still shows
  // frame 2 and a disabled unchecked box shows frame 0.
  if (state_ == kChecked || state_ == kDisabledChecked) frame = 2;
  if (state_ == kHoverUnchecked) frame = 1;
  const RECT r = GetRect();
  int frame_w = 0;
  if (image_) {
    SIZE size = BitmapSize(image_);
    // Each frame is a third of the strip. For example, a 48-pixel strip gives frames 16 wide, and
    // the checked frame is taken from source x 32 to 48, then scaled by Px for the destination.
    frame_w = size.cx / 3;
    const int h = Px(size.cy);
    int y = r.top + (r.bottom - r.top - h) / 2;
    RECT dst = {r.left, y, r.left + Px(frame_w), y + h};
    RECT src = {frame * frame_w, 0, frame * frame_w + frame_w, size.cy};
    gdi.BlitPart(dc, image_, dst, src, kBlitAlpha);
  }
  if (title_.empty()) return;
  // The label starts 5 design units after the frame and runs 4 pixels past the element, which
  // matches GetPaintRect.
  RECT box = {r.left + Px(frame_w + 5), r.top, r.right + Px(4), r.bottom};
  COLORREF colour = Disabled() ? RGB(0x99, 0x99, 0x99) : label_colour_;
  if (layered_)
    gdi.GdiplusText(dc, title_, box, gdi.DefaultFont(), colour, 36);
  else
    gdi.GdiText(dc, title_, box, gdi.DefaultFont(), colour, 36);
}

void CCheckBoxCtl::SetChecked(bool checked) {
  checked_ = checked;
  if (Disabled()) {
    SetState(checked ? kDisabledChecked : kDisabledUnchecked);
    return;
  }
  armed_ = checked;
  SetState(checked ? kChecked : kUnchecked);
}

void CCheckBoxCtl::SetEnabled(bool enabled) {
  if (enabled)
    SetState(checked_ ? kChecked : kUnchecked);
  else
    SetState(checked_ ? kDisabledChecked : kDisabledUnchecked);
}

void CCheckBoxCtl::LButtonDown(UINT, int, int) {
  if (Disabled()) return;
  checked_ = !checked_;
  SetState(checked_ ? kChecked : kUnchecked);
  PostChanged();
}

void CCheckBoxCtl::MouseMove(UINT, int, int) {
  if (Disabled()) return;
  // A checked box has no hover frame, so hovering leaves it on the checked frame.
  SetState(checked_ ? kChecked : kHoverUnchecked);
}

void CCheckBoxCtl::MouseLeave() {
  // Only the unchecked hover frame needs undoing, because a checked box never left kChecked.
  if (Disabled() || checked_) return;
  SetState(kUnchecked);
}

void CCheckBoxCtl::LButtonUp(UINT, int, int) {
  if (Disabled()) return;
  // The click is posted on every release over an enabled box, with no test of armed_ and no test
  // of whether the pointer is still inside.
  PostClick();
}

void CRadioButtonCtl::LButtonDown(UINT, int, int) {
  if (Disabled()) return;
  const bool was = checked_;
  checked_ = true;
  SetState(kChecked);
  if (!was) PostChanged();
}

}  // namespace ui
