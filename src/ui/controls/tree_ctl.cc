/*
 * Draws and drives a windowless tree. VisibleRows flattens the nodes under the root in pre-order,
 * skipping the children of closed nodes, and painting, clicks and the wheel all index that list
 * starting from first_row_. Each change that can alter the row count clamps first_row_ through
 * MaxFirstRow.
 */
#include "ui/controls/tree_ctl.h"

#include <tinyxml.h>

#include <algorithm>

#include "ui/drawing/gdi_resource.h"
#include "ui/controls/xml_attr.h"

namespace ui {
namespace {

// In this pre-order walk, each child is listed before its open subtree, one depth deeper per
// level; the node passed in is not listed itself, so the root never shows.
void Collect(const CDUITreeNode& node, int depth, std::vector<std::pair<CDUITreeNode*, int>>* rows) {
  for (const auto& child : node.children()) {
    rows->emplace_back(child.get(), depth);
    if (child->expanded()) Collect(*child, depth + 1, rows);
  }
}

}  // namespace

CDUITreeNode* CDUITreeNode::AddChild(std::wstring text) {
  // Each node is held through a unique_ptr, so the returned pointer stays valid when later
  // children grow the vector.
  children_.push_back(std::make_unique<CDUITreeNode>(std::move(text), this));
  return children_.back().get();
}

CTreeCtl::CTreeCtl(HWND owner, bool layered) : CBaseElementCtl(owner, layered) {
  type_name_ = L"DUITree";
}

void CTreeCtl::Load(const TiXmlElement* xml) {
  LoadCommonAttributes(xml);
  background_ = ImageAttr(xml, "background");
}

std::vector<std::pair<CDUITreeNode*, int>> CTreeCtl::VisibleRows() const {
  std::vector<std::pair<CDUITreeNode*, int>> rows;
  Collect(root_, 0, &rows);
  return rows;
}

int CTreeCtl::MaxFirstRow() const {
  // For example, a height of 100 fits 5 rows, so 12 rows allow first rows 0 to 7; a negative
  // height counts as 0.
  const int fit = std::max(height_, 0) / kRowHeight;
  return std::max(0, static_cast<int>(VisibleRows().size()) - fit);
}

void CTreeCtl::Changed() {
  first_row_ = std::clamp(first_row_, 0, MaxFirstRow());
  Invalidate();
}

void CTreeCtl::Paint(HDC dc) {
  if (!visible_) return;
  auto& gdi = CGDIResource::Instance();
  const RECT rect = GetRect();
  if (background_) gdi.BlitWhole(dc, background_, rect, kBlitAlpha, 255);
  // Rows never draw outside the element.
  const int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  auto rows = VisibleRows();
  // Rows, indents and margins in design units, each rectangle then scaled.
  int y = top_;
  // The last row may start inside the element and end below it, and the clip set above cuts it
  // off.
  for (size_t i = static_cast<size_t>(first_row_); i < rows.size() && y < top_ + height_; ++i) {
    auto [node, depth] = rows[i];
    const RECT row = ToPixels({left_, y, left_ + width_, y + kRowHeight});
    if (node == selected_) {
      if (layered_)
        gdi.GdiplusFramedRect(dc, row, selected_fill_, selected_fill_);
      else
        gdi.FillRectangle(dc, row, selected_fill_);
    }
    const int indent = left_ + depth * kIndent;
    const RECT marker = ToPixels({indent, y, indent + kIndent, y + kRowHeight});
    const RECT text = ToPixels({indent + kIndent, y, left_ + width_ - 2, y + kRowHeight});
    // Leaves get no marker, closed parents a plus and open parents a minus.
    const std::wstring sign = node->children().empty() ? L"" : node->expanded() ? L"-" : L"+";
    if (layered_) {
      gdi.GdiplusText(dc, sign, marker, gdi.DefaultFont(), text_colour_, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
      gdi.GdiplusText(dc, node->text(), text, gdi.DefaultFont(), text_colour_, 0x8024);
    } else {
      gdi.GdiText(dc, sign, marker, gdi.DefaultFont(), text_colour_, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
      gdi.GdiText(dc, node->text(), text, gdi.DefaultFont(), text_colour_, 0x8024);
    }
    y += kRowHeight;
  }
  ::RestoreDC(dc, saved);
}

void CTreeCtl::LButtonDown(UINT, int, int y) {
  if (!visible_) return;
  auto rows = VisibleRows();
  // |y| is in pixels; rows are found by their scaled edges.
  const RECT box = GetRect();
  if (y < box.top) return;
  int index = first_row_;
  // This steps down row by row until the scaled bottom of the rows from first_row_ passes y. Only
  // y is used, and a click below the last row gives an index past the end, which is ignored.
  while (ToPixels({left_, top_, left_ + width_, top_ + (index - first_row_ + 1) * kRowHeight}).bottom <= y)
    ++index;
  if (index < 0 || index >= static_cast<int>(rows.size())) return;
  CDUITreeNode* node = rows[static_cast<size_t>(index)].first;
  selected_ = node;
  if (!node->children().empty()) node->SetExpanded(!node->expanded());
  first_row_ = std::clamp(first_row_, 0, MaxFirstRow());
  Invalidate();
  PostClick();
}

void CTreeCtl::MouseWheel(UINT, int delta, int, int) {
  // One notch (120) away from the user scrolls down by three rows.
  const int rows = -delta * kRowsPerNotch / WHEEL_DELTA;
  const int first = std::clamp(first_row_ + rows, 0, MaxFirstRow());
  if (first == first_row_) return;
  first_row_ = first;
  Invalidate();
}

}  // namespace ui
