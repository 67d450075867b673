/*
 * A container element whose children come from its own XML element. Children are loaded relative
 * to the panel and shifted into client coordinates as they are added, so SetPosSize moves them by
 * the panel's delta and Relayout temporarily makes them relative again. Painting, focus, mouse,
 * keyboard, timer and caret calls are forwarded to the child list after the panel's own handling.
 */
#include "ui/controls/panel_ctl.h"

#include <tinyxml.h>

#include <climits>

#include "ui/controls/element_factory.h"
#include "ui/drawing/gdi_resource.h"
#include "ui/controls/xml_attr.h"

namespace ui {

CPanelCtl::CPanelCtl(HWND owner, bool layered) : CBaseElementCtl(owner, layered) {
  type_name_ = L"Panel";
}

void CPanelCtl::Load(const TiXmlElement* xml) {
  LoadCommonAttributes(xml);
  background_ = ImageAttr(xml, "background");
  back_colour_ = ColourAttr(xml, "backcolor");
  border_colour_ = ColourAttr(xml, "bordercolor");
  border_ = ExactFlagAttr(xml, "border");
  // Each loaded child goes through AddChild, so its loaded position is taken as relative to the
  // panel.
  LoadChildren(xml, kPanelChildren, owner_, layered_, [this](std::unique_ptr<CBaseElementCtl> c) {
    AddChild(std::move(c));
  });
}

CBaseElementCtl* CPanelCtl::AddChild(std::unique_ptr<CBaseElementCtl> child) {
  // A panel at (100, 50) turns a child loaded at (10, 20) into (110, 70) in client coordinates.
  child->SetPosSize(child->left() + left_, child->top() + top_, child->width(), child->height());
  child->SetDpi(dpi_);
  return children_.Append(std::move(child));
}

void CPanelCtl::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  for (const auto& c : children_.elements()) c->SetVisible(visible);
  Invalidate();
}

void CPanelCtl::SetPosSize(int left, int top, int width, int height) {
  // The delta is taken before the base call updates left_ and top_; afterwards it would always be
  // zero.
  const int dx = left - left_, dy = top - top_;
  CBaseElementCtl::SetPosSize(left, top, width, height);
  if (dx == 0 && dy == 0) return;
  for (const auto& c : children_.elements())
    c->SetPosSize(c->left() + dx, c->top() + dy, c->width(), c->height());
}

void CPanelCtl::Relayout(int old_w, int old_h, int new_w, int new_h) {
  for (const auto& c : children_.elements())
    c->SetPosSize(c->left() - left_, c->top() - top_, c->width(), c->height());
  // The panel's size before relayout is what the children lay out against.
  const int my_old_w = width_, my_old_h = height_;
  // The panel's own box changes without dragging the (now relative) children.
  LayoutBox box{left_, top_, width_, height_, loaded_left_, loaded_top_};
  LayoutBox out = ui::Relayout(box, codes_, old_w, old_h, new_w, new_h);
  CBaseElementCtl::SetPosSize(out.left, out.top, out.width, out.height);
  for (const auto& c : children_.elements()) {
    // Each child relays out from the panel's old size to its new one, then is shifted back to
    // client coordinates by the panel's new position.
    c->Relayout(my_old_w, my_old_h, width_, height_);
    c->SetPosSize(c->left() + left_, c->top() + top_, c->width(), c->height());
  }
}

void CPanelCtl::Paint(HDC dc) {
  if (!visible_) return;
  auto& gdi = CGDIResource::Instance();
  RECT rect = GetRect();
  SIZE size = BitmapSize(background_);
  RECT src = {0, 0, size.cx, size.cy};
  // Ten-unit corners of the background stay unstretched when it is scaled to the panel.
  const Quad corners{10, 10, 10, 10};
  // Layered windows draw the nine-grid image first and the framed rectangle only when "border" is
  // set; otherwise the framed rectangle is always drawn and the image goes on top.
  if (layered_) {
    if (background_) gdi.NineGrid(dc, background_, rect, src, 255, corners);
    if (border_) gdi.GdiplusFramedRect(dc, rect, border_colour_, back_colour_);
  } else {
    gdi.GdiFramedRect(dc, rect, border_colour_, back_colour_);
    if (background_) gdi.NineGrid(dc, background_, rect, src, 255, corners);
  }
  children_.PaintAll(dc);
}

void CPanelCtl::FocusNotification(CBaseElementCtl* focused) {
  CBaseElementCtl::FocusNotification(focused);
  for (const auto& c : children_.elements()) c->FocusNotification(focused);
}

void CPanelCtl::MouseMove(UINT message, int x, int y) { children_.MouseMove(owner_, message, x, y); }
void CPanelCtl::MouseLeave() {
  // The pointer left the panel: whatever child it was over is left too.
  children_.MouseMove(owner_, 0, INT_MIN / 2, INT_MIN / 2);
}
void CPanelCtl::LButtonDown(UINT message, int x, int y) { children_.LButtonDown(message, x, y); }
void CPanelCtl::LButtonUp(UINT message, int x, int y) { children_.LButtonUp(message, x, y); }
void CPanelCtl::RButtonUp(UINT message, int x, int y) { children_.RButtonUp(message, x, y); }
void CPanelCtl::DoubleClick(UINT message, int x, int y) { children_.DoubleClick(message, x, y); }
void CPanelCtl::MouseWheel(UINT keys, int delta, int x, int y) {
  children_.MouseWheel(keys, delta, x, y);
}
void CPanelCtl::KeyDown(UINT key) { children_.KeyDown(key); }
void CPanelCtl::KeyUp(UINT key) { children_.KeyUp(key); }
void CPanelCtl::OwnerMoved() {
  // Only visible children that take input are told that the owner moved.
  for (const auto& c : children_.elements())
    if (c->visible() && c->input_enabled()) c->OwnerMoved();
}
void CPanelCtl::SeeWindowMessage(UINT message, WPARAM w, LPARAM l, bool* handled) {
  // Every child sees the message, whether visible or not, and each may set the shared handled
  // flag.
  for (size_t i = 0; i < children_.elements().size(); ++i)
    children_.elements()[i]->SeeWindowMessage(message, w, l, handled);
}
LRESULT CPanelCtl::Timer(UINT message, UINT_PTR id, LPARAM l, bool* handled) {
  for (size_t i = 0; i < children_.elements().size(); ++i)
    children_.elements()[i]->Timer(message, id, l, handled);
  return 0;
}
void CPanelCtl::CaretTick() {
  for (const auto& c : children_.elements())
    if (c->visible() && (c->caret() || c->children())) c->CaretTick();
}

}  // namespace ui
