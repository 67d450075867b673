// CLayeredEditCtl: the path field of a layered window. It paints itself
// (colour box or image, text, "●" for passwords); a press opens a native
// single-line edit in a small popup exactly over its text box, because a
// child edit cannot draw on a per-pixel-alpha window. Typing posts Enter
// (0x1423), next field (0x1424, when "tab" is set) and, for "checkpath",
// one 12002 per character. Losing the focus copies the text back and
// closes the popup.
#ifndef VYN_UI_CONTROLS_LAYERED_EDIT_CTL_H_
#define VYN_UI_CONTROLS_LAYERED_EDIT_CTL_H_

#include <string>

#include "ui/controls/base_element.h"

namespace ui {

// Posted to the path-picked target window (when one is set) with the popup
// in wParam once an editor lost the focus; that window destroys the popup.
constexpr UINT kMsgPathPicked = 0x1120C;
void SetPathPickedTarget(HWND window);

class CLayeredEditCtl : public CBaseElementCtl {
 public:
  enum State { kNormal = 0, kEditing = 1, kHover = 2, kDisabled = 3 };

  explicit CLayeredEditCtl(HWND owner);
  ~CLayeredEditCtl() override;
  const char* kind() const override { return "layedit"; }

  void Load(const TiXmlElement* xml) override;
  void Paint(HDC dc) override;
  void SetPosSize(int left, int top, int width, int height) override;
  void MouseMove(UINT message, int x, int y) override;
  void MouseLeave() override;
  void LButtonDown(UINT message, int x, int y) override;
  void LButtonUp(UINT message, int x, int y) override;
  void MoveToNextField() override;
  std::wstring title() const override { return Text(); }
  void SetTitle(const std::wstring& title) override;

  // The text (the open editor's current text while it is open).
  std::wstring Text() const;
  void SetMaxLength(int length) { max_length_ = length; }
  bool IsEnabled() const override { return state_ != kDisabled; }
  void SetEnabled(bool enabled) override;
  HWND editor() const { return edit_; }
  void CloseEditor();
  RECT text_box() const { return text_box_; }

 private:
  static LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  void OpenEditor();
  void OnEditorChar(WPARAM ch);
  void OnEditorFocusLost();
  void SetState(int state);

  int state_ = kNormal;
  bool armed_ = false;
  COLORREF text_colour_ = 0, hover_text_ = 0, down_text_ = 0;
  COLORREF normal_border_ = 0, normal_fill_ = 0, hover_border_ = 0, hover_fill_ = 0;
  COLORREF down_border_ = 0, down_fill_ = 0;
  HBITMAP normal_back_ = nullptr, hover_back_ = nullptr, image_ = nullptr, icon_ = nullptr;
  bool password_ = false, read_only_ = false;
  int tab_ = 0, index_ = 0;
  int max_length_ = 5000;
  RECT text_box_ = {};
  HWND popup_ = nullptr;
  HWND edit_ = nullptr;
  COLORREF last_text_ = 0, last_border_ = 0, last_fill_ = 0;
};

}  // namespace ui

#endif  // VYN_UI_CONTROLS_LAYERED_EDIT_CTL_H_
