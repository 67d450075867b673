// CCheckBoxCtl: a three-frame strip (unchecked, hover, checked) and a label.
// It toggles on the press (posting "changed") and posts "click" on the
// release. CRadioButtonCtl is the same kind with its own default strip;
// a press always checks it.
#ifndef VYN_UI_CONTROLS_CHECKBOX_CTL_H_
#define VYN_UI_CONTROLS_CHECKBOX_CTL_H_

#include "ui/controls/button_ctl.h"

namespace ui {

class CCheckBoxCtl : public CButtonCtl {
 public:
  // States beyond the button's: disabled while unchecked / checked.
  enum { kUnchecked = 0, kChecked = 1, kHoverUnchecked = 2, kDisabledAny = 3,
         kDisabledUnchecked = 4, kDisabledChecked = 5 };

  CCheckBoxCtl(HWND owner, bool layered, const wchar_t* default_image = L"CHECKBOX");
  const char* kind() const override { return "checkbox"; }

  void Load(const TiXmlElement* xml) override;
  void Paint(HDC dc) override;
  void LButtonDown(UINT message, int x, int y) override;
  void MouseMove(UINT message, int x, int y) override;
  void MouseLeave() override;
  void LButtonUp(UINT message, int x, int y) override;
  void FireClick() override { Fire(kOnClick, false); }
  // The label box runs 4 pixels past the element's right edge.
  RECT GetPaintRect() const override {
    RECT r = GetRect();
    r.right += 4;
    return r;
  }

  bool IsEnabled() const override { return !Disabled(); }
  void SetEnabled(bool enabled) override;
  bool checked() const { return checked_; }
  void SetChecked(bool checked);

 protected:
  bool Disabled() const { return state_ >= kDisabledAny; }
  bool checked_ = false;
  COLORREF label_colour_ = 0x5E4B43;
};

class CRadioButtonCtl : public CCheckBoxCtl {
 public:
  CRadioButtonCtl(HWND owner, bool layered) : CCheckBoxCtl(owner, layered, L"RadioButton") {}
  const char* kind() const override { return "radiobutton"; }
  void LButtonDown(UINT message, int x, int y) override;
};

}  // namespace ui

#endif  // VYN_UI_CONTROLS_CHECKBOX_CTL_H_
