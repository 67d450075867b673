/*
 * Implements the windowless element base: it loads common attributes from a description node,
 * keeps geometry in 96-DPI design units and converts it to pixels at the element's DPI, asks the
 * owner window to repaint, and turns mouse events into posted notifications or direct handler
 * calls. Load reads the id, texts, styles, position and layout keywords. The loaded position is
 * kept apart from the current one so that Relayout can anchor against it. The geometry setters
 * only store values and never repaint. SetDpi pushes the DPI down through panel children before
 * each element's DpiChanged runs.
 */
#include "ui/controls/base_element.h"

#include <tinyxml.h>

#include <cstdlib>

#include "ui/controls/element_list.h"
#include "ui/drawing/gdi_resource.h"
#include "ui/drawing/scoped_gdi.h"
#include "ui/controls/xml_attr.h"

namespace ui {

CBaseElementCtl::CBaseElementCtl(HWND owner, bool layered)
    : owner_(owner), cursor_(::LoadCursorW(nullptr, IDC_ARROW)), layered_(layered) {}

CBaseElementCtl::~CBaseElementCtl() = default;

void CBaseElementCtl::LoadLayoutKeywords(const TiXmlElement* xml) {
  // Missing alignment attributes default to the left and top anchors; the stretch keywords get no
  // default here, so ParseStretch decides.
  codes_.x_anchor = ParseAnchor(RawAttr(xml, "xAlignment"), kAnchorLeft);
  codes_.y_anchor = ParseAnchor(RawAttr(xml, "yAlignment"), kAnchorTop);
  codes_.x_stretch = ParseStretch(RawAttr(xml, "xStretch"));
  codes_.y_stretch = ParseStretch(RawAttr(xml, "yStretch"));
}

void CBaseElementCtl::Load(const TiXmlElement* xml) { LoadCommonAttributes(xml); }

void CBaseElementCtl::LoadCommonAttributes(const TiXmlElement* xml) {
  id_ = TextAttr(xml, "id");
  name_ = TextAttr(xml, "name");
  title_ = TextAttr(xml, "title");
  tip_ = TextAttr(xml, "tip");
  style_ = static_cast<uint32_t>(ParseInteger(RawAttr(xml, "style")));
  // The shipped styles are written as unsigned decimals beyond INT32_MAX.
  if (const char* s = RawAttr(xml, "style")) style_ = static_cast<uint32_t>(strtoul(s, nullptr, 10));
  // style_ex_ stays 0 when the attribute is absent, and strtoul reads only the leading decimal
  // digits.
  if (const char* s = RawAttr(xml, "style_ex"))
    style_ex_ = static_cast<uint32_t>(strtoul(s, nullptr, 10));
  SetPosSize(IntAttr(xml, "left"), IntAttr(xml, "top"), IntAttr(xml, "width"),
             IntAttr(xml, "height"));
  // The position is recorded as loaded, after SetPosSize, so that Relayout can still anchor from
  // it once the element has been moved.
  SetLoadedPosSize(left_, top_, width_, height_);
  LoadLayoutKeywords(xml);
}

void CBaseElementCtl::SetVisible(bool visible) {
  // An unchanged value returns early and makes no repaint request.
  if (visible_ == visible) return;
  visible_ = visible;
  Invalidate();
}

void CBaseElementCtl::SetRect(int left, int top, int right, int bottom) {
  SetPosSize(left, top, right - left, bottom - top);
}

void CBaseElementCtl::SetPosSize(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

void CBaseElementCtl::SetLoadedPosSize(int left, int top, int width, int height) {
  loaded_left_ = left;
  loaded_top_ = top;
  loaded_width_ = width;
  loaded_height_ = height;
}

RECT CBaseElementCtl::GetDesignRect() const {
  // Draw offsets shift where the element appears without touching the stored position that layout
  // works on.
  LONG l = left_ + draw_offset_x_, t = top_ + draw_offset_y_;
  return {l, t, l + width_, t + height_};
}

RECT CBaseElementCtl::GetRect() const { return ToPixels(GetDesignRect()); }

RECT CBaseElementCtl::ToPixels(const RECT& d) const {
  // Each edge is scaled on its own, so the pixel width is the difference of the scaled edges. Two
  // elements sharing an edge therefore still meet exactly in pixels.
  const EdgeRect r = ScaleEdges({d.left, d.top, d.right, d.bottom}, dpi_);
  return {r.left, r.top, r.right, r.bottom};
}

void CBaseElementCtl::SetDpi(int dpi) {
  // Children receive the normalised value, and each child's own SetDpi recurses further before
  // that child's DpiChanged runs.
  dpi_ = NormalDpi(dpi);
  if (ElementList* list = children())
    for (const auto& child : list->elements()) child->SetDpi(dpi_);
  DpiChanged();
}

RECT CBaseElementCtl::GetLoadedRect() const {
  return {loaded_left_, loaded_top_, loaded_left_ + loaded_width_, loaded_top_ + loaded_height_};
}

void CBaseElementCtl::Invalidate(bool flag) {
  // A false flag, or an element with no owner, does nothing.
  if (!flag || !owner_) return;
  if (layered_) {
    RECT rect = GetPaintRect();
    // The owner is first offered the dirty rectangle. Only when it answers zero is a whole-window
    // layered repaint posted, with wParam 0 and lParam 100 for full constant alpha.
    if (!::SendMessageW(owner_, kMsgAddDirty, 0, reinterpret_cast<LPARAM>(&rect)))
      ::PostMessageW(owner_, kMsgLayeredPaint, 0, 100);
  } else {
    RECT rect = GetRect();
    ::InvalidateRect(owner_, &rect, TRUE);
  }
}

int CBaseElementCtl::MeasureTextWidth(const std::wstring& text, HFONT font) const {
  // A screen-compatible context measures the same as the window's own and
  // works outside WM_PAINT (and for windows that are never shown).
  font = CGDIResource::Instance().FontForDpi(font, dpi_);
  // The cache is keyed by the DPI-mapped font, so the same title is measured again whenever that
  // mapping yields a different handle.
  if (measured_width_ >= 0 && font == measured_font_ && text == measured_text_)
    return measured_width_;
  ScopedMemDc dc(::CreateCompatibleDC(nullptr));
  // A failed context returns 0 and leaves the cache as it was.
  if (!dc) return 0;
  ScopedSelect select(dc.get(), font);
  SIZE size = {};
  ::GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
  measured_text_ = text;
  measured_font_ = font;
  measured_width_ = size.cx;
  return size.cx;
}

void CBaseElementCtl::Post(UINT message) {
  // The element pointer travels in wParam, so the owner handles the notification only after the
  // current input handler has returned.
  if (owner_) ::PostMessageW(owner_, message, reinterpret_cast<WPARAM>(this), 0);
}
void CBaseElementCtl::PostChanged() { Post(kMsgChanged); }
void CBaseElementCtl::PostClick() { Post(kMsgClick); }
void CBaseElementCtl::PostEnter() { Post(kMsgEnter); }

void CBaseElementCtl::LButtonDown(UINT, int, int) {}
void CBaseElementCtl::DoubleClick(UINT, int, int) { PostChanged(); }
void CBaseElementCtl::LButtonUp(UINT, int, int) {}
void CBaseElementCtl::RButtonUp(UINT, int, int) { Post(kMsgRightClick); }
// Hover and leave handlers run at once rather than through a posted message.
void CBaseElementCtl::MouseMove(UINT, int, int) { Fire(kOnHover, false); }
void CBaseElementCtl::MouseLeave() { Fire(kOnLeave, false); }
void CBaseElementCtl::Paint(HDC) {}
void CBaseElementCtl::MouseWheel(UINT, int, int, int) {}

void CBaseElementCtl::Relayout(int old_w, int old_h, int new_w, int new_h) {
  // The loaded left and top go in as the anchor reference next to the current box.
  LayoutBox box{left_, top_, width_, height_, loaded_left_, loaded_top_};
  LayoutBox out = ui::Relayout(box, codes_, old_w, old_h, new_w, new_h);
  SetPosSize(out.left, out.top, out.width, out.height);
}

bool CBaseElementCtl::PointInRect(int x, int y, int left, int top, int right, int bottom) {
  // All four edges count as inside: with left 0 and right 10, x equal to 10 still hits.
  return x >= left && x <= right && y >= top && y <= bottom;
}

bool CBaseElementCtl::HitTest(int x, int y) const {
  // Hit testing uses the pixel rectangle, which matches the client coordinates the owner routes.
  RECT r = GetRect();
  return PointInRect(x, y, r.left, r.top, r.right, r.bottom);
}

void CBaseElementCtl::Fire(HandlerSlot slot, bool id_fallback) {
  HandlerPair& h = handlers_[slot];
  // The plain callback wins. The id-taking one runs only when the plain one is empty and the
  // caller allows the fallback.
  if (h.plain)
    h.plain();
  else if (id_fallback && h.with_id)
    h.with_id(id_);
}

void CBaseElementCtl::FireClick() { Fire(kOnClick, false); }
void CBaseElementCtl::FireRightClick() { Fire(kOnRightClick, false); }
void CBaseElementCtl::FireEnter() { Fire(kOnEnter, false); }
void CBaseElementCtl::FireChanged() { Fire(kOnChanged, false); }
// Of the Fire wrappers here, only the spare slot falls back to the id-taking handler.
void CBaseElementCtl::FireSpare() { Fire(kOnSpare, true); }

}  // namespace ui
