// CRichEditCtl ("richedit"): a multi-line rich text field. A child window
// cannot show on a per-pixel-alpha window, so the rich edit control
// (Riched20.dll's "RichEdit20W") lives in a borderless popup owned by the
// window and kept exactly over the element: it follows the window when it
// moves (WM_MOVE/WM_WINDOWPOSCHANGED seen through the element), is shown
// and hidden with the window and the element, and is destroyed with the
// element. A windowed control rather than a hand-written text-services
// host: the host interface's calling convention differs between compilers
// on 32-bit Windows.
//
// The text is the element's title. Without Riched20.dll the field keeps
// its title and shows nothing. UI thread only.
#ifndef VYN_UI_CONTROLS_RICH_EDIT_CTL_H_
#define VYN_UI_CONTROLS_RICH_EDIT_CTL_H_

#include <string>

#include "ui/controls/base_element.h"

namespace ui {

class CRichEditCtl : public CBaseElementCtl {
 public:
  explicit CRichEditCtl(HWND owner);
  ~CRichEditCtl() override;
  const char* kind() const override { return "richedit"; }

  void Load(const TiXmlElement* xml) override;
  void SetPosSize(int left, int top, int width, int height) override;
  void SetVisible(bool visible) override;
  void SetEnabled(bool enabled) override;
  void OwnerMoved() override { Place(); }
  void DpiChanged() override;
  void SeeWindowMessage(UINT message, WPARAM w, LPARAM l, bool* handled) override;
  std::wstring title() const override;
  void SetTitle(const std::wstring& title) override;

  HWND popup() const { return popup_; }
  HWND edit() const { return edit_; }

 private:
  void Create();
  // Puts the popup over the element (screen coordinates) and shows it when
  // the element and its window are visible.
  void Place();

  HWND popup_ = nullptr;
  HWND edit_ = nullptr;
};

}  // namespace ui

#endif  // VYN_UI_CONTROLS_RICH_EDIT_CTL_H_
