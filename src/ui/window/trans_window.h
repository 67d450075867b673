// The window base of the toolkit, in the spirit of ATL's CWindowImpl
// without ATL: CUpdateWindowBase owns the Win32 window, routes its messages
// to one handler (a switch acting as the message map) and does the
// per-pixel-alpha painting: the whole window is drawn into a premultiplied
// 32-bit DIB and pushed with UpdateLayeredWindow. CTransWindow is the root
// element loaded from a "window" description: it owns the top-level child
// list, paints the frame nine-grid, logo and caption text, lets the user
// drag it by its caption band, rounds its top corners, shows tool-tips and
// runs modally over a nested layer of the UI loop.
//
// UI thread only. The object must outlive its Win32 window.
#ifndef VYN_UI_WINDOW_TRANS_WINDOW_H_
#define VYN_UI_WINDOW_TRANS_WINDOW_H_

#include <windows.h>

#include <memory>
#include <string>

#include "ui/description/attribute_parse.h"
#include "ui/controls/base_element.h"
#include "ui/controls/element_list.h"

class TiXmlElement;

namespace ui {

class KeyboardFocus;
class PaintSurface;
class WindowAccessibility;

// Tests: the display depth windows see (0: the real one). A window chooses
// layered painting when it is created and checks the depth on each repaint.
void SetDisplayBitsForTesting(int bits);

class CUpdateWindowBase {
 public:
  CUpdateWindowBase();
  virtual ~CUpdateWindowBase();
  CUpdateWindowBase(const CUpdateWindowBase&) = delete;
  CUpdateWindowBase& operator=(const CUpdateWindowBase&) = delete;

  HWND hwnd() const { return hwnd_; }
  // How many whole-window layered repaints were pushed (tests, bench).
  int layered_paint_count() const { return layered_paint_count_; }
  // The pixels last pushed to the layered window (null before the first).
  const PaintSurface* layered_surface() const { return surface_.get(); }
  bool layered_painting() const { return update_layered_ != nullptr; }

 protected:
  using UpdateLayeredWindowFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF,
                                              BLENDFUNCTION*, DWORD);
  using UpdateLayeredIndirectFn = BOOL(WINAPI*)(HWND, const UPDATELAYEREDWINDOWINFO*);
  static const wchar_t* RegisterWindowClass();
  // The message map: everything the window does not handle itself goes to
  // DefWindowProc.
  virtual LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l) = 0;
  // Draws the background and all elements for a client area of w x h.
  // |dirty|: the part to repaint (the DC is clipped to it), or null for all.
  virtual void PaintContent(HDC dc, int width, int height, const RECT* dirty = nullptr) = 0;
  // The layered-painting part: sees WM_CREATE first (and lets it go on),
  // handles WM_PAINT and 0x5400 fully. True when it handled |message|.
  bool LayeredPart(UINT message, WPARAM w, LPARAM l, LRESULT* result);
  // |dirty_only|: repaint the dirty rectangle collected since the last
  // repaint into the kept surface (a full repaint when there is none yet).
  LRESULT LayeredRepaint(int percent, bool dirty_only = false);
  // kMsgAddDirty: adds |rect| and posts one repaint for all of them.
  LRESULT AddDirty(const RECT& rect);

  HWND hwnd_ = nullptr;
  BLENDFUNCTION blend_ = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  HMODULE user32_ = nullptr;
  UpdateLayeredWindowFn update_layered_ = nullptr;
  // Pushes only a dirty part; null where the system lacks it.
  UpdateLayeredIndirectFn update_layered_indirect_ = nullptr;
  int layered_paint_count_ = 0;
  std::unique_ptr<PaintSurface> surface_;  // what the window shows, kept between repaints
  RECT dirty_ = {};
  bool repaint_posted_ = false;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);
};

class CTransWindow : public CBaseElementCtl, public CUpdateWindowBase {
 public:
  CTransWindow();
  ~CTransWindow() override;
  const char* kind() const override { return "window"; }

  // Loads the description and creates the Win32 window (hidden unless the
  // description's style says otherwise). False when the resource is
  // missing, the XML does not parse, its root is not "window", or the
  // window cannot be created.
  [[nodiscard]] bool CreateFromResource(HMODULE module, const wchar_t* name, HWND parent);
  [[nodiscard]] bool CreateFromXml(const std::wstring& text, HWND parent);
  [[nodiscard]] bool CreateFromUtf8(const std::string& text, HWND parent);
  void Destroy();

  // Shows the window, disables its owner and runs a nested layer of the UI
  // loop until EndModal; returns the result. The UI thread's tasks keep
  // running meanwhile.
  INT_PTR RunModal();
  // Ends a modal run with |result| (posted: the window closes from its own
  // message handling, after the handler that called this has returned).
  void EndModal(INT_PTR result);
  INT_PTR result() const { return result_; }

  void Load(const TiXmlElement* xml) override;
  CBaseElementCtl* FindElement(const std::wstring& id) const { return children_.FindById(id); }
  ElementList* children() override { return &children_; }

  // Draws what the layered window shows, at constant alpha 255. The
  // background replaces what |dc| holds in the painted part (the layered
  // surface is transparent there); the elements are drawn over it.
  void PaintContent(HDC dc, int width, int height, const RECT* dirty = nullptr) override;
  // Draws the window background (frame, logo, caption) for a client area of
  // |width| x |height| now, kept beside the current one: a later resize to
  // that size copies it instead of drawing it in its first repaint. Two
  // sizes are kept (the current and the prepared or previous one). UI thread.
  void PrepareBackground(int width, int height);
  // How often the background was drawn (tests).
  int background_paint_count() const { return background_paint_count_; }

  // The keyboard focus and the screen-reader view of the window.
  KeyboardFocus& keyboard() { return *keyboard_; }
  WindowAccessibility& accessibility() { return *accessibility_; }

  // The window's size in pixels at its DPI (width() and height() are
  // design units).
  SIZE pixel_size() const { return {Px(width_), Px(height_)}; }
  // WM_DPICHANGED: lays the window out at |dpi| and gives it |suggested|
  // (screen pixels, the system's choice for the new DPI).
  void OnDpiChanged(int dpi, const RECT& suggested);

  int caption_height() const { return caption_height_; }
  bool round_corner() const { return round_corner_; }
  bool centre() const { return centre_; }
  int min_width() const { return min_width_; }
  int min_height() const { return min_height_; }
  HWND tooltip() const { return tooltip_; }

 protected:
  // Hooks around creation, in this order.
  virtual void AdjustCreateRect(RECT*) {}
  virtual void PreCreate() {}
  virtual void OnChildrenCreated() {}
  virtual void OnWindowCreated() {}
  // WM_CLOSE: hides the window and destroys the elements (a modal run also
  // destroys the window and ends its layer).
  virtual void OnClose();
  // Drawn after the window background (frame, logo, caption) and before
  // the elements: what a window shows beneath its elements (the main
  // installer window's picture area). |dc| is clipped to the dirty part.
  virtual void PaintUnderElements(HDC, int /*width*/, int /*height*/) {}
  // Extra messages of a derived window's map; true when handled.
  virtual bool HandleExtraMessage(UINT, WPARAM, LPARAM, LRESULT*) { return false; }
  // The main installer window reads "topmost" and no "roundcorner".
  virtual bool is_main_window() const { return false; }

  LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l) override;

 private:
  bool CreateFromDocument(class TiXmlDocument& document, HWND parent);
  // Frame, second frame, logo and caption text.
  void PaintBackground(HDC dc, int width, int height);
  bool WindowHandlers(UINT message, WPARAM w, LPARAM l, LRESULT* result);
  void OnCreate();
  void OnSize(int width, int height);
  LRESULT OnNcHitTest(int screen_x, int screen_y);
  void ApplyRegion();
  void SetStyleBits(DWORD add, DWORD remove);
  void MakeTooltip();
  // Hands a pointer message of this window to the tool tip (TTM_RELAYEVENT).
  void RelayToTooltip(UINT message, WPARAM w, LPARAM l);
  // The tool tip's longest line (its wrap width) at the window's DPI.
  void ScaleTooltip();

  ElementList children_;
  std::unique_ptr<KeyboardFocus> keyboard_;
  std::unique_ptr<WindowAccessibility> accessibility_;
  const TiXmlElement* pending_xml_ = nullptr;  // the root while WM_CREATE runs
  HWND tooltip_ = nullptr;
  int min_width_ = 307, min_height_ = 451;
  int caption_height_ = 20;
  bool centre_ = false;
  bool round_corner_ = false;
  bool resizable_ = false;
  bool max_on_double_click_ = false;
  bool topmost_ = false;
  HBITMAP frame_ = nullptr, frame_back_ = nullptr;
  Quad frame_corner_, frame_back_corner_, frame_back_pos_;
  HBITMAP resize_image_ = nullptr, title_image_ = nullptr, logo_ = nullptr;
  std::wstring icon_text_;
  INT_PTR result_ = 0;
  INT_PTR result2_ = 0;
  bool modal_ = false;
  bool tracking_leave_ = false;
  // PaintBackground's pixels at the last size, and at a second one.
  bool BackgroundFits(const std::unique_ptr<PaintSurface>& surface, const std::wstring& title,
                      int width, int height) const;
  std::unique_ptr<PaintSurface> DrawBackground(int width, int height);
  std::unique_ptr<PaintSurface> background_;
  std::wstring background_title_;
  std::unique_ptr<PaintSurface> spare_background_;
  std::wstring spare_background_title_;
  int background_paint_count_ = 0;
};

// The CRTP pair the main installer window derives from: T may add
// `bool OnExtraMessage(UINT, WPARAM, LPARAM, LRESULT*)` to extend the map.
template <typename T>
class CTransWindowEx : public CTransWindow {
 protected:
  bool HandleExtraMessage(UINT message, WPARAM w, LPARAM l, LRESULT* result) override {
    return static_cast<T*>(this)->OnExtraMessage(message, w, l, result);
  }
  bool is_main_window() const override { return true; }
};

}  // namespace ui

#endif  // VYN_UI_WINDOW_TRANS_WINDOW_H_
