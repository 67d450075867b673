/*
 * Turns a key combination into display text and lets a focused field record one: KeyDown reads the
 * modifier keys' state at the moment a non-modifier key goes down, and the title is rebuilt from
 * the stored pair each time it is asked for.
 */
#include "ui/controls/hotkey_ctl.h"

#include <tinyxml.h>

#include "ui/drawing/gdi_resource.h"
#include "ui/controls/xml_attr.h"

namespace ui {

std::wstring HotkeyText(unsigned modifiers, unsigned key) {
  // Key 0 means no combination and shows the same text as an unsupported key.
  if (key == 0) return L"\x65E0";  // 无
  std::wstring text;
  if (modifiers & kHotkeyCtrl) text += L"Ctrl + ";
  if (modifiers & kHotkeyShift) text += L"Shift + ";
  if (modifiers & kHotkeyAlt) text += L"Alt + ";
  // Letters and digits use their virtual-key code as the character itself; Ctrl with Shift and
  // VK_F5 gives "Ctrl + Shift + F5", and VK_NUMPAD3 gives "Num 3".
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
    text += static_cast<wchar_t>(key);
  } else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
    text += L"Num " + std::to_wstring(key - VK_NUMPAD0);
  } else if (key >= VK_F1 && key <= VK_F24) {
    text += L"F" + std::to_wstring(key - VK_F1 + 1);
  } else if (key == VK_UP) {
    text += L"Up";
  } else if (key == VK_DOWN) {
    text += L"Down";
  } else if (key == VK_LEFT) {
    text += L"Left";
  } else if (key == VK_RIGHT) {
    text += L"Right";
  } else {
    // Any other key drops the modifier prefix too and shows the no-key text.
    return L"\x65E0";
  }
  return text;
}

void CHotkeyCtl::Load(const TiXmlElement* xml) {
  LoadCommonAttributes(xml);
  if (RawAttr(xml, "border")) border_ = ColourAttr(xml, "border");
  if (RawAttr(xml, "textcolor")) text_colour_ = ColourAttr(xml, "textcolor");
  frame_ = ImageAttr(xml, "frame");
}

void CHotkeyCtl::Paint(HDC dc) {
  if (!visible_) return;
  auto& gdi = CGDIResource::Instance();
  RECT rect = GetRect();
  if (frame_) {
    gdi.BlitWhole(dc, frame_, rect, kBlitAlpha, 255);
  } else {
    gdi.GdiplusFramedRect(dc, rect, border_, RGB(0x2A, 0x2D, 0x37));
  }
  // The text is inset by Px(6) on both sides of the frame and keeps its full height.
  RECT box = {rect.left + Px(6), rect.top, rect.right - Px(6), rect.bottom};
  gdi.GdiplusText(dc, title(), box, gdi.DefaultFont(), text_colour_, 36);
}

void CHotkeyCtl::LButtonDown(UINT, int, int) {
  if (owner_) ::PostMessageW(owner_, kMsgFocus, reinterpret_cast<WPARAM>(this), 0);
}

void CHotkeyCtl::KeyDown(UINT key) {
  if (!focused_) return;
  // Pressing only Ctrl, Shift or Alt changes nothing, so the combination is taken when the main
  // key goes down with the modifiers still held.
  if (key == VK_CONTROL || key == VK_SHIFT || key == VK_MENU) return;  // wait for the key
  unsigned modifiers = 0;
  if (::GetKeyState(VK_CONTROL) < 0) modifiers |= kHotkeyCtrl;
  if (::GetKeyState(VK_SHIFT) < 0) modifiers |= kHotkeyShift;
  if (::GetKeyState(VK_MENU) < 0) modifiers |= kHotkeyAlt;
  if (key == VK_BACK || key == VK_DELETE) modifiers = 0, key = 0;  // clears it
  modifiers_ = modifiers;
  key_ = key;
  Invalidate();
}

}  // namespace ui
