// The element model: CWindowCtlStyle (layout codes) and CBaseElementCtl, the
// base of every windowless element. An element draws on its owner window's
// surface, takes the mouse and keyboard input the owner routes to it
// (ElementList), and notifies the owner by posting private messages whose
// dispatch then calls the handlers bound by the owning window object. So a
// handler never runs inside the mouse handler that caused it.
//
// Coordinates are the owner window's client coordinates, also for elements
// inside panels. UI thread only; elements are not thread-safe.
#ifndef VYN_UI_CONTROLS_BASE_ELEMENT_H_
#define VYN_UI_CONTROLS_BASE_ELEMENT_H_

#include <windows.h>

#include <functional>
#include <string>

#include "ui/description/dpi_scale.h"
#include "ui/description/layout.h"

class TiXmlElement;

namespace ui {

class ElementList;

// Private messages between elements and their window. Element
// notifications carry the element in wParam and 0 in lParam.
constexpr UINT kMsgTip = 0x1400;          // wParam 1 show / 0 hide, lParam tip text
constexpr UINT kMsgCursor = 0x1401;       // wParam cursor
constexpr UINT kMsgFocus = 0x1406;        // wParam element
constexpr UINT kMsgClick = 0x1420;
constexpr UINT kMsgRightClick = 0x1421;
constexpr UINT kMsgEnter = 0x1423;
constexpr UINT kMsgNextField = 0x1424;    // lParam: the field's "index"
constexpr UINT kMsgChanged = 0x1426;
// Posted by a path field's editor on Tab or Escape (wParam: the key): the
// window takes the keyboard back, which closes the editor.
constexpr UINT kMsgLeaveEditor = 0x1427;
constexpr UINT kMsgLayeredPaint = 0x5400;  // lParam: constant alpha in percent; wParam 1: dirty part only
// Sent by an element of a layered window with its rectangle (lParam, RECT*)
// before it asks for a repaint; a window that answers nonzero repaints only
// the dirty part, once for any number of invalidations.
constexpr UINT kMsgAddDirty = 0x5401;
constexpr UINT kMsgCheckPath = 12002;      // wParam: the field's "checkpath" value
constexpr UINT_PTR kAnimationTimerId = 101;
constexpr UINT_PTR kCaretTimerId = 512;

// One handler slot: an argument-free callback and one that receives the
// element's id; either may be empty.
struct HandlerPair {
  std::function<void()> plain;
  std::function<void(const std::wstring& id)> with_id;
};
enum HandlerSlot { kOnChanged, kOnClick, kOnRightClick, kOnHover, kOnLeave, kOnEnter, kOnSpare, kSlotCount };

class CWindowCtlStyle {
 public:
  virtual ~CWindowCtlStyle() = default;
  const LayoutCodes& layout_codes() const { return codes_; }
  void set_layout_codes(const LayoutCodes& codes) { codes_ = codes; }

 protected:
  std::wstring style_text_;
  LayoutCodes codes_;
};

class CBaseElementCtl : public CWindowCtlStyle {
 public:
  CBaseElementCtl(HWND owner, bool layered);
  ~CBaseElementCtl() override;
  CBaseElementCtl(const CBaseElementCtl&) = delete;
  CBaseElementCtl& operator=(const CBaseElementCtl&) = delete;

  // The description's element name this object was made from ("button"...);
  // the window is "window".
  virtual const char* kind() const = 0;

  // Loading. Load() reads the common attributes then the class's own.
  virtual void LoadLayoutKeywords(const TiXmlElement* xml);
  virtual void Load(const TiXmlElement* xml);
  void LoadCommonAttributes(const TiXmlElement* xml);

  const std::wstring& id() const { return id_; }
  const std::wstring& name() const { return name_; }
  virtual std::wstring title() const { return title_; }
  const std::wstring& tip() const { return tip_; }
  const std::wstring& type_name() const { return type_name_; }
  virtual void SetTitle(const std::wstring& title) { title_ = title; }
  void SetTip(const std::wstring& tip) { tip_ = tip; }
  void SetId(const std::wstring& id) { id_ = id; }
  void SetName(const std::wstring& name) { name_ = name; }

  bool visible() const { return visible_; }
  bool input_enabled() const { return input_enabled_; }
  void SetInputEnabled(bool enabled) { input_enabled_ = enabled; }
  // Repaints when the value changes (panels pass it to their children).
  virtual void SetVisible(bool visible);
  // "Enabled" as a user sees it: buttons answer by their disabled state,
  // other elements by their input flag.
  virtual bool IsEnabled() const { return input_enabled_; }
  virtual void SetEnabled(bool enabled) { input_enabled_ = enabled; }

  bool caret() const { return caret_; }
  void SetCaret(bool caret) { caret_ = caret; }
  virtual void FocusNotification(CBaseElementCtl* focused) { focused_ = focused == this; }
  bool focused() const { return focused_; }
  void SetFocused(bool focused) { focused_ = focused; }
  bool layered() const { return layered_; }
  uint32_t spare_word() const { return spare_word_; }

  // Geometry. Positions and sizes are 96-DPI design units (what the
  // description says and the layout rules work in); GetRect() and
  // GetPaintRect() are the window's pixels at its DPI, each edge scaled
  // (dpi_scale.h), and so is everything an element draws, hits or reports.
  // Panels move their children along.
  virtual void SetRect(int left, int top, int right, int bottom);
  virtual void SetPosSize(int left, int top, int width, int height);
  void SetLoadedPosSize(int left, int top, int width, int height);
  RECT GetRect() const;
  // The rectangle in design units (the layout dump's numbers at 96 DPI).
  RECT GetDesignRect() const;
  // The DPI the element draws at (its window's); panels pass it on.
  int dpi() const { return dpi_; }
  void SetDpi(int dpi);
  // After SetDpi: an element with a native window of its own (an edit, a
  // rich edit) places it and sets its font at the new DPI.
  virtual void DpiChanged() {}
  // |design| units (a length or an offset) in pixels at the element's DPI.
  int Px(int design) const { return ScaleToDpi(design, dpi_); }
  // A rectangle in design units (client coordinates) in pixels, by edges.
  RECT ToPixels(const RECT& design) const;
  // Everything the element paints (its rectangle unless it draws outside).
  virtual RECT GetPaintRect() const { return GetRect(); }
  RECT GetLoadedRect() const;
  int left() const { return left_; }
  int top() const { return top_; }
  int width() const { return width_; }
  int height() const { return height_; }
  HCURSOR cursor() const { return cursor_; }
  void SetCursor(HCURSOR cursor) { cursor_ = cursor; }
  HWND owner() const { return owner_; }

  void SetHandler(HandlerSlot slot, HandlerPair handler) { handlers_[slot] = std::move(handler); }
  void SetClickHandler(std::function<void()> f) { handlers_[kOnClick].plain = std::move(f); }

  // Asks the owner to repaint: a whole-window layered repaint (0x5400) on a
  // layered owner, else the element's rectangle.
  virtual void Invalidate(bool flag = true);
  // Width of |text| in |font| at the element's DPI, in pixels; the last
  // answer is kept, as an element measures the same title on every paint.
  int MeasureTextWidth(const std::wstring& text, HFONT font) const;

  // Input and timing; the base does nothing unless said.
  virtual void CaretTick() {}
  virtual void MoveVertically(int amount) { top_ += amount; }
  virtual void OwnerMoved() {}
  virtual void KeyDown(UINT) {}
  virtual void KeyUp(UINT) {}
  void PostChanged();
  void PostClick();
  void PostEnter();
  virtual void LButtonDown(UINT message, int x, int y);
  virtual void DoubleClick(UINT message, int x, int y);  // posts "changed"
  virtual void LButtonUp(UINT message, int x, int y);
  virtual void RButtonUp(UINT message, int x, int y);    // posts right-click
  virtual void MouseMove(UINT message, int x, int y);    // fires the hover handler
  virtual void MouseLeave();                             // fires the leave handler
  virtual void Paint(HDC dc);
  // Anchor/stretch rules for a parent going from old to new size.
  virtual void Relayout(int old_w, int old_h, int new_w, int new_h);
  virtual void MouseWheel(UINT keys, int delta, int x, int y);
  // Inclusive on all four edges.
  static bool PointInRect(int x, int y, int left, int top, int right, int bottom);
  bool HitTest(int x, int y) const;

  virtual void FireClick();
  virtual void FireRightClick();
  void FireEnter();
  void FireChanged();
  void FireSpare();
  virtual void MoveToNextField() {}
  virtual void SeeWindowMessage(UINT, WPARAM, LPARAM, bool*) {}
  virtual void SetErrorMark(bool) {}
  virtual LRESULT Timer(UINT, UINT_PTR, LPARAM, bool*) { return 0; }

  // Containers (panels) answer their child list.
  virtual ElementList* children() { return nullptr; }

 protected:
  // Calls the slot's plain callback; |id_fallback| also tries the id one.
  void Fire(HandlerSlot slot, bool id_fallback);
  void Post(UINT message);

  HWND owner_;
  std::wstring id_, name_, title_, type_name_, tip_;
  uint32_t style_ = 0, style_ex_ = 0;
  int left_ = 0, top_ = 0, loaded_left_ = 0, loaded_top_ = 0;
  int width_ = 0, height_ = 0, loaded_width_ = 0, loaded_height_ = 0;
  int draw_offset_x_ = 0, draw_offset_y_ = 0;
  bool input_enabled_ = true;
  bool caret_ = false;
  bool focused_ = false;
  bool visible_ = true;
  bool spare_flag_ = false;
  HCURSOR cursor_;
  bool layered_ = false;
  uint32_t spare_word_ = 0;
  int dpi_ = kBaseDpi;
  HandlerPair handlers_[kSlotCount];

 private:
  mutable std::wstring measured_text_;
  mutable HFONT measured_font_ = nullptr;
  mutable int measured_width_ = -1;
};

}  // namespace ui

#endif  // VYN_UI_CONTROLS_BASE_ELEMENT_H_
