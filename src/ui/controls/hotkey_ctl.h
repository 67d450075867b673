// CHotkeyCtl ("hotkey"): a field that captures a key combination while it
// has the focus (a click gives it) and shows it as text: "Ctrl + ",
// "Shift + ", "Alt + ", then the key ("A", "7", "Num 3", "F5", "Up"...), or
// "无" when none is set.
#ifndef VYN_UI_CONTROLS_HOTKEY_CTL_H_
#define VYN_UI_CONTROLS_HOTKEY_CTL_H_

#include <string>

#include "ui/controls/base_element.h"

namespace ui {

enum HotkeyModifier : unsigned { kHotkeyCtrl = 1, kHotkeyShift = 2, kHotkeyAlt = 4 };

// The text of a combination; |key| is a virtual-key code (0: none).
std::wstring HotkeyText(unsigned modifiers, unsigned key);

class CHotkeyCtl : public CBaseElementCtl {
 public:
  CHotkeyCtl(HWND owner, bool layered) : CBaseElementCtl(owner, layered) {}
  const char* kind() const override { return "hotkey"; }

  void Load(const TiXmlElement* xml) override;
  void Paint(HDC dc) override;
  void LButtonDown(UINT message, int x, int y) override;
  void KeyDown(UINT key) override;
  std::wstring title() const override { return HotkeyText(modifiers_, key_); }

  unsigned modifiers() const { return modifiers_; }
  unsigned key() const { return key_; }

 private:
  COLORREF border_ = 0xD0983C, text_colour_ = 0xFFFFFF;
  HBITMAP frame_ = nullptr;
  unsigned modifiers_ = 0, key_ = 0;
};

}  // namespace ui

#endif  // VYN_UI_CONTROLS_HOTKEY_CTL_H_
