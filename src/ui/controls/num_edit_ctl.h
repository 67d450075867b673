// CDUINumEdit ("numedit"): a windowless field for a whole number. A press
// gives it the keyboard focus (0x1406 through the owner); while focused it
// takes digits (main row and number pad), Backspace and Delete, and shows
// a blinking caret driven by the window's caret timer (id 512, started on
// the first focus, every 500 ms). Drawn with its "frame" image, else a
// rectangle in its "border" colour; the text in "textcolor". At most 9
// digits, so the value always fits an int. UI thread only.
#ifndef VYN_UI_CONTROLS_NUM_EDIT_CTL_H_
#define VYN_UI_CONTROLS_NUM_EDIT_CTL_H_

#include <string>

#include "ui/controls/base_element.h"

namespace ui {

class CDUINumEdit : public CBaseElementCtl {
 public:
  static constexpr int kMaxDigits = 9;
  static constexpr UINT kCaretIntervalMs = 500;

  CDUINumEdit(HWND owner, bool layered);
  ~CDUINumEdit() override;
  const char* kind() const override { return "numedit"; }

  void Load(const TiXmlElement* xml) override;
  void Paint(HDC dc) override;
  void LButtonDown(UINT message, int x, int y) override;
  void KeyDown(UINT key) override;
  void FocusNotification(CBaseElementCtl* focused) override;
  void CaretTick() override;
  void SetTitle(const std::wstring& title) override;

  // The number shown (0 when empty).
  int value() const;
  bool caret_shown() const { return caret_shown_; }

 private:
  COLORREF border_ = 0, text_colour_ = 0;
  HBITMAP frame_ = nullptr;
  bool caret_shown_ = false;
  bool timer_started_ = false;
};

}  // namespace ui

#endif  // VYN_UI_CONTROLS_NUM_EDIT_CTL_H_
