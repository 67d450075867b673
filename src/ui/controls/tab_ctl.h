// CTabListCtl ("tablist"): a panel that holds only "tab" children, each a
// CTabCtl (a button that reads the button attributes). Releasing a pressed
// tab selects it: the list keeps it in the pressed look and calls its own
// changed handler with the tab's id. A tab whose badge is on shows the
// "TABUPDATE" image in its top-right corner (an update waits there).
#ifndef VYN_UI_CONTROLS_TAB_CTL_H_
#define VYN_UI_CONTROLS_TAB_CTL_H_

#include <string>

#include "ui/controls/button_ctl.h"
#include "ui/controls/panel_ctl.h"

namespace ui {

class CTabListCtl;

class CTabCtl : public CButtonCtl {
 public:
  CTabCtl(HWND owner, bool layered, CTabListCtl* list);
  const char* kind() const override { return "tab"; }
  void LButtonUp(UINT message, int x, int y) override;
  void MouseLeave() override;
  void MouseMove(UINT message, int x, int y) override;
  void Paint(HDC dc) override;

  bool selected() const { return selected_; }
  void SetSelected(bool selected);
  // Shows or hides the badge (repaints when it changes and there is one).
  void SetBadge(bool on);
  bool badge() const { return badge_on_; }

 private:
  CTabListCtl* list_;
  bool selected_ = false;
  HBITMAP badge_ = nullptr;  // "TABUPDATE"
  bool badge_on_ = false;
};

class CTabListCtl : public CPanelCtl {
 public:
  CTabListCtl(HWND owner, bool layered);
  const char* kind() const override { return "tablist"; }
  void Load(const TiXmlElement* xml) override;

  // Called by a tab released after a press inside it.
  void OnTabReleased(CTabCtl* tab);
  const std::wstring& selected_id() const { return selected_id_; }

 private:
  std::wstring selected_id_;
};

}  // namespace ui

#endif  // VYN_UI_CONTROLS_TAB_CTL_H_
