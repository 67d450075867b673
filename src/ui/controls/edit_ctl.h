// CEditCtl ("edit") and CSimEditCtl ("simedit"): fields that host a native
// single-line EDIT child window of the owner. The element paints the frame
// around it ("normalBack"/"hoverBack" image, else a 1-pixel "border"
// rectangle) and the optional icon; the native edit does the typing. Enter
// posts "enter" (0x1423); Tab moves the keyboard focus to the owner's edit
// with the next higher "tab" (wrapping to the lowest), or posts 0x1424 when
// none is registered.
//
// The description's "style" adds to the edit's styles, plus ES_PASSWORD for
// "pWd" and ES_READONLY for "readonly". A child window does not show on a
// per-pixel-alpha (UpdateLayeredWindow) window; these fields are for plain
// windows, the layered windows use the path field (CLayeredEditCtl).
// UI thread only.
#ifndef VYN_UI_CONTROLS_EDIT_CTL_H_
#define VYN_UI_CONTROLS_EDIT_CTL_H_

#include <string>

#include "ui/controls/base_element.h"

namespace ui {

class CEditCtl : public CBaseElementCtl {
 public:
  // |layered|: the frame is drawn for a per-pixel-alpha window (GDI+).
  CEditCtl(HWND owner, bool layered);
  ~CEditCtl() override;
  const char* kind() const override { return "edit"; }

  void Load(const TiXmlElement* xml) override;
  void Paint(HDC dc) override;
  void SetPosSize(int left, int top, int width, int height) override;
  void SetVisible(bool visible) override;
  void SetEnabled(bool enabled) override;
  void MouseMove(UINT message, int x, int y) override;
  void MouseLeave() override;
  void MoveToNextField() override;
  // The native edit's text (the title until the edit exists).
  std::wstring title() const override;
  void SetTitle(const std::wstring& title) override;

  HWND edit() const { return edit_; }
  int tab() const { return tab_; }
  // The native edit's rectangle in client coordinates (pixels at the
  // element's DPI).
  RECT EditRect() const;
  void DpiChanged() override;

 protected:
  // Creates the native edit (after loading); false when it cannot.
  bool CreateEdit();
  // Font and right margin at the element's DPI.
  void SetEditFont();
  // Called from the edit's subclass procedure; true swallows the message.
  virtual bool OnEditMessage(UINT message, WPARAM w, LPARAM l, LRESULT* result);

  HWND edit_ = nullptr;
  int tab_ = 0;
  COLORREF border_ = 0;
  HBITMAP normal_back_ = nullptr, hover_back_ = nullptr, icon_ = nullptr;
  bool password_ = false, read_only_ = false, hover_ = false;
  int right_margin_ = 0;

 private:
  static LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
};

// "simedit": the same field with a right text margin ("rightmargin") and a
// grey hint text shown while it is empty and has no focus.
class CSimEditCtl : public CEditCtl {
 public:
  CSimEditCtl(HWND owner, bool layered) : CEditCtl(owner, layered) {}
  const char* kind() const override { return "simedit"; }
  void Load(const TiXmlElement* xml) override;
  static const wchar_t* HintText();

 protected:
  bool OnEditMessage(UINT message, WPARAM w, LPARAM l, LRESULT* result) override;
};

}  // namespace ui

#endif  // VYN_UI_CONTROLS_EDIT_CTL_H_
