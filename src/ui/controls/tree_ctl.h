// CTreeCtl ("tree", type name "DUITree") and its nodes (CDUITreeNode): a
// windowless tree of text rows 20 pixels high under an invisible root node
// "root". Owners build it in code (descriptions carry only "background").
// A press on a row selects it and toggles it open or closed when it has
// children, then posts "click"; the wheel scrolls by three rows per notch
// within the rows that do not fit. UI thread only.
#ifndef VYN_UI_CONTROLS_TREE_CTL_H_
#define VYN_UI_CONTROLS_TREE_CTL_H_

#include <memory>
#include <string>
#include <vector>

#include "ui/controls/base_element.h"

namespace ui {

class CDUITreeNode {
 public:
  explicit CDUITreeNode(std::wstring text, CDUITreeNode* parent = nullptr)
      : text_(std::move(text)), parent_(parent) {}
  CDUITreeNode* AddChild(std::wstring text);
  const std::wstring& text() const { return text_; }
  CDUITreeNode* parent() const { return parent_; }
  const std::vector<std::unique_ptr<CDUITreeNode>>& children() const { return children_; }
  bool expanded() const { return expanded_; }
  void SetExpanded(bool expanded) { expanded_ = expanded; }

 private:
  std::wstring text_;
  CDUITreeNode* parent_;
  std::vector<std::unique_ptr<CDUITreeNode>> children_;
  bool expanded_ = true;
};

class CTreeCtl : public CBaseElementCtl {
 public:
  static constexpr int kRowHeight = 20;
  static constexpr int kIndent = 16;
  static constexpr int kRowsPerNotch = 3;

  CTreeCtl(HWND owner, bool layered);
  const char* kind() const override { return "tree"; }

  void Load(const TiXmlElement* xml) override;
  void Paint(HDC dc) override;
  void LButtonDown(UINT message, int x, int y) override;
  void MouseWheel(UINT keys, int delta, int x, int y) override;

  CDUITreeNode* root() { return &root_; }
  CDUITreeNode* selected() const { return selected_; }
  // First shown row (scrolled rows above it).
  int first_row() const { return first_row_; }
  // Rows shown when every closed node's children are left out, in order,
  // with their depth (the root's children have depth 0).
  std::vector<std::pair<CDUITreeNode*, int>> VisibleRows() const;
  // Call after changing nodes in code: clamps the scroll and repaints.
  void Changed();

 private:
  int MaxFirstRow() const;

  HBITMAP background_ = nullptr;
  CDUITreeNode root_{L"root"};
  CDUITreeNode* selected_ = nullptr;
  int first_row_ = 0;
  COLORREF text_colour_ = RGB(0xE6, 0xE6, 0xE6), selected_fill_ = RGB(0x3C, 0x64, 0x96);
};

}  // namespace ui

#endif  // VYN_UI_CONTROLS_TREE_CTL_H_
