// CButtonCtl ("DirectButton"): a four-frame image strip (normal, hover,
// pressed, disabled) or a rounded colour fill, optional icons, centred
// text. A press arms it; a release inside while still armed posts the
// click; leaving disarms it. Also the base of the check box and the link.
#ifndef VYN_UI_CONTROLS_BUTTON_CTL_H_
#define VYN_UI_CONTROLS_BUTTON_CTL_H_

#include "ui/description/attribute_parse.h"
#include "ui/controls/base_element.h"

namespace ui {

class CButtonCtl : public CBaseElementCtl {
 public:
  enum State { kNormal = 0, kPressed = 1, kHover = 2, kDisabled = 3 };

  CButtonCtl(HWND owner, bool layered);
  const char* kind() const override { return "button"; }

  void Load(const TiXmlElement* xml) override;
  void Paint(HDC dc) override;
  void LButtonDown(UINT message, int x, int y) override;
  void MouseMove(UINT message, int x, int y) override;
  void MouseLeave() override;
  void LButtonUp(UINT message, int x, int y) override;
  void FireClick() override;
  void SetErrorMark(bool mark) override;

  bool IsEnabled() const override { return state_ != kDisabled; }
  void SetEnabled(bool enabled) override;
  void SetIconImage(HBITMAP icon) { icon_ = icon; }
  void CallChangedHandler() { Fire(kOnChanged, false); }
  void SetTextColours(COLORREF normal, COLORREF hover, COLORREF down);
  void SetCorner(const Quad& corner) { corner_ = corner; }
  void SetImage(HBITMAP image) { image_ = image; }
  void SetVerticalStrip(bool vertical) { vertical_strip_ = vertical; }
  void SetTextWidthAfterIcon(int width) { text_width_after_icon_ = width; }

  int state() const { return state_; }
  // Sets the state and repaints when it changes.
  void SetState(int state);

 protected:
  // Reads the attributes shared by buttons, colour buttons and tabs.
  void LoadButtonAttributes(const TiXmlElement* xml);

  bool armed_ = false;
  int state_ = kNormal;
  HBITMAP image_ = nullptr;
  HBITMAP icon_ = nullptr;
  HBITMAP small_icon_ = nullptr;
  COLORREF text_colour_ = 0, hover_colour_ = 0, down_colour_ = 0, disabled_colour_ = 0;
  bool vertical_strip_ = false;
  int text_width_after_icon_ = 0;
  HFONT big_font_ = nullptr;
  int text_drop_ = 0;
  COLORREF normal_border_ = 0, normal_fill_ = 0, hover_border_ = 0, hover_fill_ = 0;
  COLORREF down_border_ = 0, down_fill_ = 0;
  bool error_mark_ = false;
  Quad corner_;
};

}  // namespace ui

#endif  // VYN_UI_CONTROLS_BUTTON_CTL_H_
