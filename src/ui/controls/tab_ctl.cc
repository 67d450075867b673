/*
 * Builds a tab list from its "tab" children and keeps one tab selected. A tab's release reports to
 * its list, which sets every tab's selected state, stores the tab's id and runs the changed
 * handlers. A selected tab ignores hover so it stays pressed, and a badge image can be painted
 * over a tab's top-right corner.
 */
#include "ui/controls/tab_ctl.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>

#include "ui/drawing/gdi_resource.h"

namespace ui {

CTabCtl::CTabCtl(HWND owner, bool layered, CTabListCtl* list)
    : CButtonCtl(owner, layered), list_(list) {
  type_name_.clear();
  badge_ = CGDIResource::Instance().ImageFromResourceCached(ResourceModule(), L"TABUPDATE",
                                                            kImageResourceType);
}

void CTabCtl::SetSelected(bool selected) {
  selected_ = selected;
  SetState(selected ? kPressed : kNormal);
}

void CTabCtl::LButtonUp(UINT message, int x, int y) {
  // This is read before the base handler runs, so the selection follows the press state at the
  // moment of release.
  const bool press = armed_ && state_ == kPressed;
  CButtonCtl::LButtonUp(message, x, y);
  if (press && list_) list_->OnTabReleased(this);
}

void CTabCtl::MouseMove(UINT message, int x, int y) {
  if (!selected_) CButtonCtl::MouseMove(message, x, y);
}

void CTabCtl::MouseLeave() {
  // Leaving disarms the tab, so a release outside it selects nothing, and a selected tab keeps its
  // pressed look.
  armed_ = false;
  if (!selected_ && state_ != kDisabled) SetState(kNormal);
}

void CTabCtl::SetBadge(bool on) {
  if (badge_on_ == on) return;
  badge_on_ = on;
  if (badge_) Invalidate();
}

void CTabCtl::Paint(HDC dc) {
  CButtonCtl::Paint(dc);
  if (!visible_ || !badge_on_ || !badge_) return;
  // Inside the tab's own rectangle, so its repaint covers it.
  SIZE size = BitmapSize(badge_);
  // The badge is cut to the tab's size: a 16x16 badge on a 60x12 tab covers the 16x12 corner at
  // the right.
  const int w = std::min<int>(size.cx, width_), h = std::min<int>(size.cy, height_);
  CGDIResource::Instance().BlitWhole(dc, badge_, ToPixels({left_ + width_ - w, top_, left_ + width_, top_ + h}),
                                     kBlitAlpha, 255);
}

CTabListCtl::CTabListCtl(HWND owner, bool layered) : CPanelCtl(owner, layered) {
  type_name_.clear();
}

void CTabListCtl::Load(const TiXmlElement* xml) {
  LoadCommonAttributes(xml);
  for (const TiXmlElement* child = xml->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    if (std::strcmp(child->Value(), "tab") != 0) continue;
    auto tab = std::make_unique<CTabCtl>(owner_, layered_, this);
    tab->Load(child);
    AddChild(std::move(tab));
  }
}

void CTabListCtl::OnTabReleased(CTabCtl* tab) {
  for (const auto& child : children()->elements())
    if (auto* other = dynamic_cast<CTabCtl*>(child.get())) other->SetSelected(other == tab);
  selected_id_ = tab->id();
  if (handlers_[kOnChanged].with_id) handlers_[kOnChanged].with_id(selected_id_);
  if (handlers_[kOnChanged].plain) handlers_[kOnChanged].plain();
}

}  // namespace ui
