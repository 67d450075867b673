// CPanelCtl: the container element. Its children are loaded from the
// panel's XML element with positions relative to the panel and stored in
// client coordinates; moving the panel moves them along, and the panel
// routes input and relayout to them.
#ifndef VYN_UI_CONTROLS_PANEL_CTL_H_
#define VYN_UI_CONTROLS_PANEL_CTL_H_

#include <memory>

#include "ui/controls/base_element.h"
#include "ui/controls/element_list.h"

namespace ui {

class CPanelCtl : public CBaseElementCtl {
 public:
  CPanelCtl(HWND owner, bool layered);
  const char* kind() const override { return "panel"; }

  void Load(const TiXmlElement* xml) override;
  // Moves |child| by the panel's position and appends it.
  CBaseElementCtl* AddChild(std::unique_ptr<CBaseElementCtl> child);

  void SetVisible(bool visible) override;
  void SetPosSize(int left, int top, int width, int height) override;
  void Relayout(int old_w, int old_h, int new_w, int new_h) override;
  void Paint(HDC dc) override;
  void FocusNotification(CBaseElementCtl* focused) override;

  void MouseMove(UINT message, int x, int y) override;
  void MouseLeave() override;
  void LButtonDown(UINT message, int x, int y) override;
  void LButtonUp(UINT message, int x, int y) override;
  void RButtonUp(UINT message, int x, int y) override;
  void DoubleClick(UINT message, int x, int y) override;
  void MouseWheel(UINT keys, int delta, int x, int y) override;
  void KeyDown(UINT key) override;
  void KeyUp(UINT key) override;
  void OwnerMoved() override;
  void SeeWindowMessage(UINT message, WPARAM w, LPARAM l, bool* handled) override;
  LRESULT Timer(UINT message, UINT_PTR id, LPARAM l, bool* handled) override;
  void CaretTick() override;

  ElementList* children() override { return &children_; }

 private:
  ElementList children_;
  HBITMAP background_ = nullptr;
  COLORREF back_colour_ = 0;
  COLORREF border_colour_ = 0;
  bool border_ = false;
};

}  // namespace ui

#endif  // VYN_UI_CONTROLS_PANEL_CTL_H_
