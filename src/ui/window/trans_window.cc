/*
 * Implements a per-pixel-alpha top-level window and the root element that owns a window's child
 * elements. CUpdateWindowBase registers the window class and binds each Win32 window to its object
 * through GWLP_USERDATA. It paints by drawing into a kept 32-bit surface that it pushes with
 * UpdateLayeredWindow, and it merges element dirty rectangles into one posted repaint.
 * CTransWindow parses a "window" XML description and creates the window with itself as the create
 * parameter, building its children during WM_CREATE from the root held in pending_xml_. Its
 * HandleMessage passes each message through the layered part, accessibility, keyboard focus, the
 * children, its own switch, a derived window's extra map and finally DefWindowProc. It keeps up to
 * two cached backgrounds keyed by size and title, and it runs modally over a pushed message-loop
 * layer that OnClose quits.
 */
#include "ui/window/trans_window.h"

#include <commctrl.h>
#include <tinyxml.h>
#include <windowsx.h>

#include <algorithm>
#include <utility>
#include <cstring>

#include "app/xml_helper.h"
#include "base/message_loop.h"
#include "base/message_pump_ui.h"
#include "base/thread_registry.h"
#include "ui/description/description_text.h"
#include "ui/controls/element_factory.h"
#include "ui/drawing/gdi_resource.h"
#include "ui/window/keyboard_focus.h"
#include "ui/drawing/paint_surface.h"
#include "ui/window/window_accessibility.h"
#include "ui/window/window_dpi.h"
#include "ui/controls/xml_attr.h"
#include "util/text_convert.h"

namespace ui {
namespace {

const wchar_t kWindowClass[] = L"VynTransWindow";
// Scaled with Px where it is used, so the band and the border grow with the DPI.
constexpr int kBorder = 4;  // the top pixels that never drag; resize border width

// When nonzero, this replaces the queried display depth; only SetDisplayBitsForTesting sets it.
int g_display_bits_for_testing = 0;

// True when the current display mode has 32 bits per pixel. A failed EnumDisplaySettingsW counts
// as not 32-bit, which sends painting down the WM_PAINT path.
bool DisplayIs32Bit() {
  if (g_display_bits_for_testing) return g_display_bits_for_testing == 32;
  DEVMODEW mode = {};
  mode.dmSize = sizeof(mode);
  return ::EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode) && mode.dmBitsPerPel == 32;
}

// Loads the module's icon once, at the system's large-icon size, through a function-local static,
// so every call returns the same handle. A failed load leaves it null, and OnCreate then sets no
// icon.
HICON AppIcon(bool big) {
  static HICON icons[2] = {
      static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128), IMAGE_ICON,
                                      ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), 0)),
      nullptr};
  (void)big;
  return icons[0];
}

}  // namespace

void SetDisplayBitsForTesting(int bits) { g_display_bits_for_testing = bits; }

// ---------------------------------------------------------------------------
// CUpdateWindowBase

CUpdateWindowBase::CUpdateWindowBase() = default;

// The user-data pointer is cleared before DestroyWindow, so the destroy messages that call sends
// reach DefWindowProc instead of this object, whose derived part is already gone.
CUpdateWindowBase::~CUpdateWindowBase() {
  if (hwnd_) {
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
  }
  // Balances the LoadLibraryW made in WM_CREATE on a 32-bit display.
  if (user32_) ::FreeLibrary(user32_);
}

const wchar_t* CUpdateWindowBase::RegisterWindowClass() {
  // Registration runs once per process. A failure stays failed, so every later create gets null
  // here and returns false.
  static bool registered = [] {
    WNDCLASSEXW wc = {}; wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &CUpdateWindowBase::WindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    return ::RegisterClassExW(&wc) != 0;
  }();
  return registered ? kWindowClass : nullptr;
}

// Messages that arrive before WM_NCCREATE find no object and go to DefWindowProc. From WM_NCCREATE
// on, the object comes from GWLP_USERDATA.
LRESULT CALLBACK CUpdateWindowBase::WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
    // The create parameter must be passed as a CUpdateWindowBase*, as CreateFromUtf8 does with an
    // explicit cast, because CTransWindow's two bases sit at different offsets.
    auto* self = static_cast<CUpdateWindowBase*>(create->lpCreateParams);
    self->hwnd_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<CUpdateWindowBase*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return ::DefWindowProcW(window, message, w, l);
  // WM_NCDESTROY is the last message, so the link is cut and hwnd_ is reset here. The destructor
  // then does not destroy the window a second time.
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    return ::DefWindowProcW(window, message, w, l);
  }
  return self->HandleMessage(message, w, l);
}

// Returns true, with *result set, when the map must stop. Returns false to let the message go on
// down the map.
bool CUpdateWindowBase::LayeredPart(UINT message, WPARAM w, LPARAM l, LRESULT* result) {
  switch (message) {
    case WM_CREATE:
      // Constant alpha 255 with per-pixel source alpha; LayeredRepaint scales SourceConstantAlpha
      // afterwards.
      blend_ = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
      if (DisplayIs32Bit()) {
        // UpdateLayeredWindow is looked up at run time. If User32 or the entry point is missing,
        // update_layered_ stays null and the window paints through WM_PAINT.
        if (!user32_) user32_ = ::LoadLibraryW(L"User32.DLL");
        if (user32_)
          update_layered_ = reinterpret_cast<UpdateLayeredWindowFn>(
              reinterpret_cast<void*>(::GetProcAddress(user32_, "UpdateLayeredWindow")));
        // Posts the first whole repaint at 100 percent, with w 0 so it is not dirty-only, so the
        // layered window gets content once creation has finished.
        if (update_layered_) {
          // May be null even when update_layered_ is set; LayeredRepaint then pushes whole
          // surfaces.
          update_layered_indirect_ = reinterpret_cast<UpdateLayeredIndirectFn>(
              reinterpret_cast<void*>(::GetProcAddress(user32_, "UpdateLayeredWindowIndirect")));
          ::PostMessageW(hwnd_, kMsgLayeredPaint, 0, 100);
        }
      }
      return false;  // the window's own WM_CREATE handling follows
    // The non-layered path paints the client area straight into the window's DC.
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd_, &ps);
      RECT client = {};
      ::GetClientRect(hwnd_, &client);
      PaintContent(dc, client.right, client.bottom);
      ::EndPaint(hwnd_, &ps);
      *result = 0;
      return true;
    }
    // A w of 1 asks for a dirty-only repaint (as AddDirty posts it); any other w asks for a whole
    // one. l carries the opacity percent.
    case kMsgLayeredPaint:
      *result = LayeredRepaint(static_cast<int>(l), w == 1);
      return true;
    // l points to a RECT in window pixels. The result tells the sender whether the rectangle was
    // taken.
    case kMsgAddDirty:
      *result = AddDirty(*reinterpret_cast<const RECT*>(l));
      return true;
    default:
      return false;
  }
}

// Element changes repaint only their own rectangles, all changes since the
// last repaint in one: a whole-window repaint per change (the progress bar's
// step every 270 ms, every 100 ms step of a carousel fade, each hover) costs
// the UI thread 13 to 16 ms under Wine against 7.5 to 8.5 ms for a progress
// change's part, and one repaint per invalidation let a burst of changes
// queue that many whole repaints ahead of the user's input. Creation, size
// and opacity changes still repaint everything.
LRESULT CUpdateWindowBase::AddDirty(const RECT& rect) {
  if (!update_layered_) return 0;  // the element repaints the old way
  ::UnionRect(&dirty_, &dirty_, &rect);
  // Only one repaint is queued however many rectangles arrive before it runs: three hovers in one
  // burst merge into one rectangle and one post. If the post fails, the flag stays false and the
  // next AddDirty tries again.
  if (!repaint_posted_) repaint_posted_ = ::PostMessageW(hwnd_, kMsgLayeredPaint, 1, 100) != FALSE;
  return 1;
}

// Pushes the window's pixels at |percent| opacity. A whole repaint redraws the full surface,
// reusing it at an unchanged size and allocating a new one otherwise. A dirty-only repaint redraws
// just the merged rectangle and, where the system supports it, pushes only that part.
LRESULT CUpdateWindowBase::LayeredRepaint(int percent, bool dirty_only) {
  // Only dirty-only repaints were posted by AddDirty, so only they clear the flag. Any AddDirty
  // that runs during this paint then posts a fresh repaint.
  if (dirty_only) repaint_posted_ = false;
  // The merged rectangle is taken and reset on every repaint, whole ones included, because a whole
  // repaint covers it.
  RECT dirty = dirty_;
  dirty_ = {};
  // Layered painting is unavailable or the display is no longer 32-bit: the whole window is
  // invalidated for WM_PAINT instead.
  if (!update_layered_ || !DisplayIs32Bit()) {
    ::InvalidateRect(hwnd_, nullptr, TRUE);
    return 0;
  }
  RECT window = {};
  ::GetWindowRect(hwnd_, &window);
  // The surface takes the window rectangle's size, not the client area's, because
  // UpdateLayeredWindow replaces the whole window.
  SIZE size = {window.right - window.left, window.bottom - window.top};
  // A DIB section rather than a screen-compatible bitmap: its alpha channel
  // is defined, and `vyntool render` gets exactly these pixels. It is kept,
  // so an element's change repaints only its own rectangle.
  if (dirty_only && ::IsRectEmpty(&dirty)) return 0;
  // Reuse happens only for a dirty-only repaint onto a kept surface of the current size. A resize
  // between AddDirty and here turns the repaint into a whole one.
  const bool reuse = dirty_only && surface_ && surface_->width() == size.cx &&
                     surface_->height() == size.cy;
  if (!reuse && surface_ && surface_->width() == size.cx && surface_->height() == size.cy) {
    surface_->Clear();  // a whole repaint at the same size: the same surface
  } else if (!reuse) {
    // A failed allocation drops the surface and pushes nothing; the next repaint tries again.
    surface_ = std::make_unique<PaintSurface>(size.cx, size.cy);
    if (!surface_->valid()) {
      surface_.reset();
      return 0;
    }
  }
  PaintSurface& surface = *surface_;
  // Out-of-range values mean fully opaque. For example, 50 gives 50 * 255 / 100 = 127 by integer
  // division, and 100 gives 255.
  if (percent < 0 || percent > 100) percent = 100;
  blend_.SourceConstantAlpha = static_cast<BYTE>(percent * 255 / 100);
  if (reuse) {
    // The rectangle is clamped to the surface, only that part is cleared, and drawing is clipped
    // to it, so the rest of the kept pixels stay as they were.
    RECT bounds = {0, 0, size.cx, size.cy};
    ::IntersectRect(&dirty, &dirty, &bounds);
    surface.ClearRect(dirty);
    ::IntersectClipRect(surface.dc(), dirty.left, dirty.top, dirty.right, dirty.bottom);
    PaintContent(surface.dc(), size.cx, size.cy, &dirty);
    ::SelectClipRgn(surface.dc(), nullptr);
  } else {
    PaintContent(surface.dc(), size.cx, size.cy);
  }
  ::GdiFlush();
  // GDI batching was flushed above, so the DIB holds every pixel before the push. WS_EX_LAYERED is
  // added on the first push, because UpdateLayeredWindow needs a layered window.
  LONG ex = ::GetWindowLongW(hwnd_, GWL_EXSTYLE);
  if (!(ex & WS_EX_LAYERED)) ::SetWindowLongW(hwnd_, GWL_EXSTYLE, ex | WS_EX_LAYERED);
  ScopedWindowDc target(hwnd_);
  POINT dest = {window.left, window.top};
  POINT source = {0, 0};
  BOOL ok = FALSE;
  // prcDirty tells the system that only that part changed; a whole repaint never takes this path.
  if (reuse && update_layered_indirect_) {
    // Only the dirty part goes to the screen; the rest is unchanged.
    UPDATELAYEREDWINDOWINFO info = {};
    info.cbSize = sizeof(info);
    info.hdcDst = target.get();
    info.pptDst = &dest;
    info.psize = &size;
    info.hdcSrc = surface.dc();
    info.pptSrc = &source;
    info.pblend = &blend_;
    info.dwFlags = ULW_ALPHA;
    info.prcDirty = &dirty;
    ok = update_layered_indirect_(hwnd_, &info);
  }
  // A failed or unavailable indirect push falls back to pushing the whole surface.
  if (!ok)
    ok = update_layered_(hwnd_, target.get(), &dest, &size, surface.dc(), &source, 0, &blend_,
                         ULW_ALPHA);
  // Counted on every push attempt, dirty-only ones included, whether or not it succeeded.
  ++layered_paint_count_;
  return ok;
}

// ---------------------------------------------------------------------------
// CTransWindow

CTransWindow::CTransWindow()
    : CBaseElementCtl(nullptr, true),
      keyboard_(std::make_unique<KeyboardFocus>(&hwnd_, &children_)),
      accessibility_(std::make_unique<WindowAccessibility>(&hwnd_, &children_, keyboard_.get(), true)) {
  // Every focus change that keyboard_ reports is forwarded to accessibility_. This is wired here
  // because accessibility_ is constructed after keyboard_.
  keyboard_->SetFocusListener([this](CBaseElementCtl* e) { accessibility_->OnFocusChanged(e); });
}

// The children go before the tool tip, and both go before the base destructor destroys the window.
CTransWindow::~CTransWindow() {
  children_.Clear();
  if (tooltip_) ::DestroyWindow(tooltip_);
}

// The description is an "xml"-typed resource. Its bytes are copied using the resource's size, so
// the text need not be null-terminated.
bool CTransWindow::CreateFromResource(HMODULE module, const wchar_t* name, HWND parent) {
  HRSRC info = ::FindResourceW(module, name, L"xml");
  HGLOBAL loaded = info ? ::LoadResource(module, info) : nullptr;
  const char* bytes = loaded ? static_cast<const char*>(::LockResource(loaded)) : nullptr;
  if (!bytes) return false;
  return CreateFromUtf8(std::string(bytes, ::SizeofResource(module, info)), parent);
}

bool CTransWindow::CreateFromXml(const std::wstring& text, HWND parent) {
  return CreateFromUtf8(util::WideToUtf8(text), parent);
}

bool CTransWindow::CreateFromUtf8(const std::string& text, HWND parent) {
  // Deeper descriptions are refused before parsing.
  std::string parse_text;
  // A second creation is refused while a window exists.
  if (hwnd_ || !PrepareDescriptionText(text, &parse_text)) return false;
  app::CXmlHelper xml;
  if (!xml.LoadFromText(parse_text)) return false;
  TiXmlElement* root = xml.Root();
  if (!root || std::strcmp(root->Value(), "window") != 0) return false;
  // Attributes are loaded before the rectangle is computed, so the position, size, styles and
  // title come from the description.
  Load(root);
  // Made at the DPI it is most likely to get; WM_CREATE asks the window.
  SetDpi(DpiForWindow(nullptr));
  // left_ and top_ are used as given; only the size goes through Px at the guessed DPI.
  RECT rect = {left_, top_, left_ + Px(width_), top_ + Px(height_)};
  AdjustCreateRect(&rect);
  PreCreate();
  const wchar_t* window_class = RegisterWindowClass();
  if (!window_class) return false;
  DWORD ex_style = style_ex_;
  if (topmost_) ex_style |= WS_EX_TOPMOST;
  accessibility_->set_dialog(!is_main_window());
  // WM_CREATE runs inside CreateWindowExW, and OnCreate builds the children from this root. The
  // root belongs to xml, which dies on return, so the pointer is cleared right after the call.
  pending_xml_ = root;
  HWND window = ::CreateWindowExW(ex_style, window_class, title_.c_str(), style_, rect.left,
                                  rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
                                  nullptr, ::GetModuleHandleW(nullptr), static_cast<CUpdateWindowBase*>(this));
  pending_xml_ = nullptr;
  if (!window) return false;
  ::SetForegroundWindow(window);
  OnWindowCreated();
  return true;
}

void CTransWindow::Destroy() {
  if (hwnd_) ::DestroyWindow(hwnd_);
}

// "topmost" is read only for the main window and "roundcorner" only for other windows, so each
// keeps its default false on the other kind.
void CTransWindow::Load(const TiXmlElement* xml) {
  LoadCommonAttributes(xml);
  min_width_ = IntAttr(xml, "minWidth");
  min_height_ = IntAttr(xml, "minHeight");
  caption_height_ = IntAttr(xml, "titleHeight");
  icon_text_ = TextAttr(xml, "icon");
  frame_ = ImageAttr(xml, "frame");
  frame_corner_ = QuadAttr(xml, "frameCorner");
  frame_back_ = ImageAttr(xml, "frameBack");
  frame_back_corner_ = QuadAttr(xml, "frameBackCorner");
  frame_back_pos_ = QuadAttr(xml, "frameBackPos");
  centre_ = ExactFlagAttr(xml, "center");
  if (is_main_window()) topmost_ = FlagAttr(xml, "topmost");
  resize_image_ = ImageAttr(xml, "resize");
  title_image_ = ImageAttr(xml, "title");
  logo_ = ImageAttr(xml, "logo");
  if (!is_main_window()) round_corner_ = FlagAttr(xml, "roundcorner");
}

// Draws in this order: the frame nine-grid stretched over the whole area, the second frame at
// frame_back_pos_, the logo at (10,10), then the title in white. With a logo 32 wide the title box
// starts at Px(49), and without a logo at Px(18). Its bottom is Px(29) when caption_height_ is
// below 1.
void CTransWindow::PaintBackground(HDC dc, int width, int height) {
  auto& gdi = CGDIResource::Instance();
  if (frame_) {
    SIZE size = BitmapSize(frame_);
    gdi.NineGrid(dc, frame_, {0, 0, width, height}, {0, 0, size.cx, size.cy}, 255, frame_corner_);
  }
  if (frame_back_) {
    SIZE size = BitmapSize(frame_back_);
    RECT pos = {frame_back_pos_.left, frame_back_pos_.top, frame_back_pos_.right,
                frame_back_pos_.bottom};
    gdi.NineGrid(dc, frame_back_, pos, {0, 0, size.cx, size.cy}, 255, frame_back_corner_);
  }
  SIZE logo = BitmapSize(logo_);
  if (logo_) gdi.BlitWhole(dc, logo_, Px(10), Px(10), Px(logo.cx), Px(logo.cy), kBlitAlpha, 255);
  if (!title_.empty()) {
    RECT box = {Px(logo_ ? logo.cx + 17 : 18), Px(9), width - 1,
                Px(caption_height_ < 1 ? 29 : caption_height_)};
    gdi.GdiplusText(dc, title_, box, gdi.DefaultFont(), 0xFFFFFF, 0);
  }
}

// Drawing order: the background copy, the under-elements layer, the children, the keyboard focus
// mark, then the accessibility update.
void CTransWindow::PaintContent(HDC dc, int width, int height, const RECT* dirty) {
  CGDIResource::ScopedPaintDpi paint_dpi(dpi_);
  // The background (a stretched nine-grid over the whole window, the logo,
  // the caption text) is most of a whole paint's cost and changes only with
  // the size or the title: it is drawn once into a surface of its own and
  // copied from there. It is the bottom layer, so a copy gives the same
  // pixels as drawing the pieces onto the cleared surface.
  if (!BackgroundFits(background_, background_title_, width, height)) {
    // The other kept size (a screen the window goes back to, or one
    // prepared ahead) becomes the current one; the current one is kept.
    std::swap(background_, spare_background_);
    std::swap(background_title_, spare_background_title_);
    // If neither kept surface fits, a new one is drawn into the current slot, and the previous
    // current one stays as the spare. For example, with current 400x300 and spare 600x450, a paint
    // at 600x450 swaps and copies. A later paint at 500x400 draws a new surface, keeps 600x450 as
    // the spare and drops 400x300.
    if (!BackgroundFits(background_, background_title_, width, height)) {
      background_ = DrawBackground(width, height);
      background_title_ = title_;
    }
  }
  // DrawBackground always returns a surface, but valid() is false when allocation failed. The
  // pieces are then drawn straight onto dc on each paint.
  if (background_->valid()) {
    RECT part = {0, 0, width, height};
    // Only the dirty part is copied, so a small change does not copy the whole background.
    if (dirty) ::IntersectRect(&part, &part, dirty);
    if (!::IsRectEmpty(&part))
      ::BitBlt(dc, part.left, part.top, part.right - part.left, part.bottom - part.top,
               background_->dc(), part.left, part.top, SRCCOPY);
  } else {
    PaintBackground(dc, width, height);
  }
  // Drawn on every paint, not cached: the main window's picture area changes
  // with the session (carousel fades) while its size and title stay.
  PaintUnderElements(dc, width, height);
  children_.PaintAll(dc, dirty);
  keyboard_->Sync();
  keyboard_->DrawMark(dc);
  accessibility_->AfterPaint();
}

// A kept surface fits only at the exact size and with the title it was drawn with, because the
// caption text is baked into its pixels.
bool CTransWindow::BackgroundFits(const std::unique_ptr<PaintSurface>& surface,
                                  const std::wstring& title, int width, int height) const {
  return surface && surface->width() == width && surface->height() == height && title == title_;
}

std::unique_ptr<PaintSurface> CTransWindow::DrawBackground(int width, int height) {
  auto surface = std::make_unique<PaintSurface>(width, height);
  if (surface->valid()) {
    PaintBackground(surface->dc(), width, height);
    ::GdiFlush();
    // Counted only when a surface was actually drawn.
    ++background_paint_count_;
  }
  return surface;
}

// Does nothing for empty sizes or when either slot already fits. Otherwise it replaces only the
// spare slot and leaves the current background in place.
void CTransWindow::PrepareBackground(int width, int height) {
  if (width <= 0 || height <= 0 || BackgroundFits(background_, background_title_, width, height) ||
      BackgroundFits(spare_background_, spare_background_title_, width, height))
    return;
  spare_background_ = DrawBackground(width, height);
  spare_background_title_ = title_;
}

// LayeredPart comes first, so its WM_CREATE setup runs before OnCreate and WM_PAINT never reaches
// the children. Every message that gets past focus and accessibility is shown to each child before
// the window's own switch. The tool tip relay runs after the switch whether or not the switch
// handled the message.
LRESULT CTransWindow::HandleMessage(UINT message, WPARAM w, LPARAM l) {
  LRESULT result = 0;
  if (LayeredPart(message, w, l, &result)) return result;
  if (accessibility_->HandleMessage(message, w, l, &result)) return result;
  if (keyboard_->HandleMessage(message, w, l)) return 0;
  bool seen = false;
  for (size_t i = 0; i < children_.elements().size(); ++i)
    children_.elements()[i]->SeeWindowMessage(message, w, l, &seen);
  const bool handled = WindowHandlers(message, w, l, &result);
  RelayToTooltip(message, w, l);
  if (handled) return result;
  if (HandleExtraMessage(message, w, l, &result)) return result;
  return ::DefWindowProcW(hwnd_, message, w, l);
}

void CTransWindow::RelayToTooltip(UINT message, WPARAM w, LPARAM l) {
  // The tool tip sees the pointer only through this relay: every move, and
  // every button, whose press hides a tip that is up (a click on the
  // element starts what the element does; its tip would cover it). After
  // the window's own handling, so a move has switched the tip's text and
  // activation first. Caption-band input comes as non-client messages.
  const bool pointer = (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
                       (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
  if (!tooltip_ || !pointer) return;
  // The relayed MSG carries the screen position from GetMessagePos, because client and non-client
  // messages encode lParam differently.
  const DWORD at = ::GetMessagePos();
  MSG relay = {hwnd_, message, w, l, static_cast<DWORD>(::GetMessageTime()),
               {GET_X_LPARAM(at), GET_Y_LPARAM(at)}};
  ::SendMessageW(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
}

// Returns true when the message is finished. False lets HandleExtraMessage and then DefWindowProc
// see it. x and y are meaningful only for pointer messages: screen coordinates for WM_NCHITTEST
// and WM_MOUSEWHEEL, client coordinates for the rest.
bool CTransWindow::WindowHandlers(UINT message, WPARAM w, LPARAM l, LRESULT* result) {
  *result = 0;
  const int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
  switch (message) {
    case WM_CREATE:
      OnCreate();
      return true;
    // The tool tip is destroyed while its owner still exists, and the handle is cleared so the
    // destructor does not destroy it again.
    case WM_DESTROY:
      if (tooltip_) ::DestroyWindow(tooltip_);
      tooltip_ = nullptr;
      return true;
    case WM_MOVE:
      for (const auto& e : children_.elements())
        if (e->visible() && e->input_enabled()) e->OwnerMoved();
      return true;
    case WM_SIZE:
      OnSize(LOWORD(l), HIWORD(l));
      return true;
    case WM_DPICHANGED:
      OnDpiChanged(LOWORD(w), *reinterpret_cast<const RECT*>(l));
      return true;
    case WM_CLOSE:
      OnClose();
      return true;
    // The minimum tracking size is the description's minimum, scaled to the DPI. Maximizing fills
    // the primary monitor's work area.
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(l);
      RECT work = {};
      ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
      info->ptMinTrackSize = {Px(min_width_), Px(min_height_)};
      info->ptMaxSize = info->ptMaxTrackSize = {work.right - work.left, work.bottom - work.top};
      info->ptMaxPosition = {work.left, work.top};
      return true;
    }
    case WM_GETICON:
      // The system-menu, minimize and maximize styles are switched on before DefWindowProc
      // answers. WM_NCMOUSEMOVE strips WS_SYSMENU again over a window that is not maximized.
      SetStyleBits(WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0);
      return false;  // DefWindowProc answers
    case WM_NCHITTEST:
      *result = OnNcHitTest(x, y);
      return true;
    case WM_NCMOUSEMOVE:
      if (::IsZoomed(hwnd_))
        SetStyleBits(WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0);
      else
        SetStyleBits(0, WS_SYSMENU);
      return false;
    // The double-click is always consumed, so DefWindowProc's own caption double-click never runs.
    // The window toggles maximize only when max_on_double_click_ is set.
    case WM_NCLBUTTONDBLCLK:
      if (max_on_double_click_)
        ::SendMessageW(hwnd_, WM_SYSCOMMAND, ::IsZoomed(hwnd_) ? SC_RESTORE : SC_MAXIMIZE, 0);
      return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Children see system keys too, before DefWindowProc gets them.
      children_.KeyDown(static_cast<UINT>(w));
      return message == WM_KEYDOWN;  // Alt+F4 and the system menu keep working
    case WM_KEYUP:
    case WM_SYSKEYUP:
      children_.KeyUp(static_cast<UINT>(w));
      return message == WM_KEYUP;
    // Both are swallowed so DefWindowProc never sees them.
    case WM_COMMAND:
    case WM_RBUTTONDOWN:
      return true;
    case WM_TIMER:
      // Animation ticks go to every top-level element, whatever its visibility.
      if (w == kAnimationTimerId) {
        bool handled = false;
        for (size_t i = 0; i < children_.elements().size(); ++i)
          children_.elements()[i]->Timer(message, w, l, &handled);
      } else if (w == kCaretTimerId) {
        // Panels pass the tick on to their own caret-flagged children.
        for (const auto& e : children_.elements())
          if (e->visible() && (e->caret() || e->children())) e->CaretTick();
      }
      return true;
    case WM_MOUSEMOVE: {
      children_.MouseMove(hwnd_, message, x, y);
      // Leave tracking is requested once per entry. WM_MOUSELEAVE clears the flag, so the next
      // move asks again.
      if (!tracking_leave_) {
        TRACKMOUSEEVENT track = {};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = hwnd_;
        tracking_leave_ = ::TrackMouseEvent(&track) != FALSE;
      }
      return true;
    }
    case WM_MOUSELEAVE:
      tracking_leave_ = false;
      // A leave is passed on as a move to (0,0) carrying WM_MOUSELEAVE, so children can drop their
      // hover state.
      children_.MouseMove(hwnd_, message, 0, 0);
      return true;
    case WM_LBUTTONDOWN:
      children_.LButtonDown(message, x, y);
      return true;
    case WM_LBUTTONUP:
      children_.LButtonUp(message, x, y);
      return true;
    case WM_RBUTTONUP:
      children_.RButtonUp(message, x, y);
      return true;
    case WM_MOUSEWHEEL: {
      // Wheel coordinates arrive in screen pixels, unlike the other mouse messages handled here.
      POINT point = {x, y};
      ::ScreenToClient(hwnd_, &point);
      children_.MouseWheel(GET_KEYSTATE_WPARAM(w), GET_WHEEL_DELTA_WPARAM(w), point.x, point.y);
      return true;
    }
    case kMsgTip:
      if (tooltip_) {
        // A nonzero w sets the text that l points to before activating the tip. A w of zero only
        // deactivates it.
        if (w) {
          TOOLINFOW info = {}; info.cbSize = sizeof(info);
          info.hwnd = hwnd_;
          info.uId = reinterpret_cast<UINT_PTR>(hwnd_);
          info.lpszText = reinterpret_cast<wchar_t*>(l);
          ::SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
        }
        ::SendMessageW(tooltip_, TTM_ACTIVATE, w, 0);
      }
      return true;
    case kMsgCursor: {
      HCURSOR cursor = reinterpret_cast<HCURSOR>(w);
      // Only the hand and I-beam cursors are taken; anything else becomes the arrow. The class
      // cursor is shared by every window of this class.
      HCURSOR use = ::LoadCursorW(nullptr, IDC_ARROW);
      if (cursor == ::LoadCursorW(nullptr, IDC_HAND)) use = cursor;
      if (cursor == ::LoadCursorW(nullptr, IDC_IBEAM)) use = cursor;
      ::SetClassLongPtrW(hwnd_, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(use));
      return true;
    }
    case kMsgFocus:
      // Every top-level element hears which element now has the focus.
      for (const auto& e : children_.elements())
        e->FocusNotification(reinterpret_cast<CBaseElementCtl*>(w));
      return true;
    case kMsgClick:
    case kMsgRightClick: {
      // A notification whose element has gone since it was posted is dropped.
      auto* element = reinterpret_cast<CBaseElementCtl*>(w);
      if (children_.Contains(element)) {
        if (message == kMsgClick)
          element->FireClick();
        else
          element->FireRightClick();
      }
      return true;
    }
    case kMsgChanged:
    case kMsgEnter: {
      // Only the main installer window binds these (its agreement boxes and
      // path field); a dialog leaves them to DefWindowProc.
      if (!is_main_window()) return false;
      auto* element = reinterpret_cast<CBaseElementCtl*>(w);
      if (children_.Contains(element)) {
        if (message == kMsgChanged)
          element->FireChanged();
        else
          element->FireEnter();
      }
      return true;
    }
    default:
      return false;
  }
}

// Runs inside CreateWindowExW, while pending_xml_ holds the description root.
void CTransWindow::OnCreate() {
  owner_ = hwnd_;
  // If the monitor's DPI differs from the one guessed in CreateFromUtf8, the window is rescaled
  // before anything is laid out or centred.
  if (const int dpi = DpiForWindow(hwnd_); dpi != dpi_) {
    SetDpi(dpi);
    ::SetWindowPos(hwnd_, nullptr, 0, 0, Px(width_), Px(height_),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The window is centred on its owner when the owner is visible and not minimized, otherwise on
  // the monitor's work area, then clamped into the work area. For example, a 400-wide window over
  // an owner spanning x 1700 to 2100 on a work area of 0 to 1920 gets x 1700, clamped to 1520.
  if (centre_) {
    RECT rect = {};
    ::GetWindowRect(hwnd_, &rect);
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    HWND owner = ::GetWindow(hwnd_, GW_OWNER);
    RECT area = {};
    MONITORINFO monitor = {}; monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &monitor);
    area = monitor.rcWork;
    RECT around = area;
    if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) ::GetWindowRect(owner, &around);
    int x = around.left + (around.right - around.left - w) / 2;
    int y = around.top + (around.bottom - around.top - h) / 2;
    x = std::max<int>(area.left, std::min<int>(x, area.right - w));
    y = std::max<int>(area.top, std::min<int>(y, area.bottom - h));
    ::SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  LoadChildren(pending_xml_, kWindowChildren, hwnd_, layered_,
               [this](std::unique_ptr<CBaseElementCtl> e) { children_.Append(std::move(e)); });
  SetDpi(dpi_);  // the new elements draw at the window's DPI
  MakeTooltip();
  OnChildrenCreated();
  ::SetWindowTextW(hwnd_, AccessibleWindowTitle(title_, children_).c_str());
  if (HICON icon = AppIcon(true)) {
    ::SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    ::SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
}

// One tool covers the whole window, identified by its handle, and takes its text by callback. It
// starts inactive until kMsgTip activates it. Without TTF_SUBCLASS, the tip gets pointer input
// only through RelayToTooltip.
void CTransWindow::MakeTooltip() {
  // Common controls are initialized once per process, before the first tool tip is created.
  static bool common_controls = [] {
    INITCOMMONCONTROLSEX init = {sizeof(init), ICC_WIN95_CLASSES};
    return ::InitCommonControlsEx(&init) != FALSE;
  }();
  (void)common_controls;
  tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_,
                               nullptr, ::GetModuleHandleW(nullptr), nullptr);
  // A failed creation leaves tooltip_ null; the relay and kMsgTip check for that.
  if (!tooltip_) return;
  ::SendMessageW(tooltip_, TTM_ACTIVATE, FALSE, 0);
  TOOLINFOW info = {}; info.cbSize = sizeof(info);
  info.uFlags = TTF_IDISHWND;
  info.hwnd = hwnd_;
  info.uId = reinterpret_cast<UINT_PTR>(hwnd_);
  info.lpszText = LPSTR_TEXTCALLBACKW;
  ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  ScaleTooltip();
}

void CTransWindow::OnSize(int pixel_width, int pixel_height) {
  // Layout works in design units; the pixels come back to the size they
  // were made from (exact for every DPI of 96 and above).
  const int width = UnscaleFromDpi(pixel_width, dpi_), height = UnscaleFromDpi(pixel_height, dpi_);
  // Children relayout from the old design size to the new one, so width_ and height_ are updated
  // only afterwards.
  for (const auto& e : children_.elements()) e->Relayout(width_, height_, width, height);
  width_ = width;
  height_ = height;
  ApplyRegion();
}

void CTransWindow::ApplyRegion() {
  // Without rounded corners, any earlier region is removed.
  if (!round_corner_) {
    ::SetWindowRgn(hwnd_, nullptr, TRUE);
    return;
  }
  const SIZE size = pixel_size();
  const int radius = Px(5);
  // A round rectangle ORed with a plain rectangle running from the radius down keeps the bottom
  // corners square, so only the top two are rounded.
  HRGN rounded = ::CreateRoundRectRgn(0, 0, size.cx + 1, size.cy, radius, radius);
  HRGN lower = ::CreateRectRgn(0, radius, size.cx, size.cy);
  ::CombineRgn(rounded, rounded, lower, RGN_OR);
  ::DeleteObject(lower);
  ::SetWindowRgn(hwnd_, rounded, TRUE);  // the system owns the region now
}

// Any element under the point wins, and the point counts as client area. Otherwise the children
// are passed the pointer through MouseMove with message 0. Where Px(4) is 4 and Px(20) is 20,
// screen rows top+5 through top+20 are the caption. Outside that band, a window that is not
// resizable is plain client area.
LRESULT CTransWindow::OnNcHitTest(int screen_x, int screen_y) {
  POINT point = {screen_x, screen_y};
  ::ScreenToClient(hwnd_, &point);
  if (children_.AnyHit(point.x, point.y)) return HTCLIENT;
  children_.MouseMove(hwnd_, 0, point.x, point.y);
  RECT window = {};
  ::GetWindowRect(hwnd_, &window);
  const int border = Px(kBorder);
  if (screen_y > window.top + border && screen_y <= window.top + Px(caption_height_))
    return HTCAPTION;
  if (!resizable_) return HTCLIENT;
  const bool left = screen_x < window.left + border, right = screen_x >= window.right - border;
  const bool top = screen_y < window.top + border, bottom = screen_y >= window.bottom - border;
  // Corners are checked before edges, so a point that lies in two edge bands sizes diagonally.
  if (top && left) return HTTOPLEFT;
  if (top && right) return HTTOPRIGHT;
  if (bottom && left) return HTBOTTOMLEFT;
  if (bottom && right) return HTBOTTOMRIGHT;
  if (left) return HTLEFT;
  if (right) return HTRIGHT;
  if (top) return HTTOP;
  if (bottom) return HTBOTTOM;
  return HTCLIENT;
}

void CTransWindow::SetStyleBits(DWORD add, DWORD remove) {
  LONG style = ::GetWindowLongW(hwnd_, GWL_STYLE);
  // The style is written only when the bits change, which avoids a style write on every non-client
  // mouse move.
  LONG changed = (style | static_cast<LONG>(add)) & ~static_cast<LONG>(remove);
  if (changed != style) ::SetWindowLongW(hwnd_, GWL_STYLE, changed);
}

// A window that is not modal is only hidden, and its Win32 window stays. A modal one is also
// destroyed, and the top loop layer is quit, which makes RunModal return.
void CTransWindow::OnClose() {
  ::ShowWindow(hwnd_, SW_HIDE);
  children_.Clear();
  if (!modal_) return;
  // Cleared first, so this branch runs once per modal run.
  modal_ = false;
  ::DestroyWindow(hwnd_);
  if (base::MessageLoop::LayerLoop* layer = base::MessageLoop::TopLayer()) layer->pump()->Quit();
}

// Without a window, returns the last result at once. The owner is disabled for the run, then
// re-enabled and focused after the layer has been popped.
INT_PTR CTransWindow::RunModal() {
  if (!hwnd_) return result_;
  HWND owner = ::GetWindow(hwnd_, GW_OWNER);
  ::ShowWindow(hwnd_, SW_SHOWNORMAL);
  if (owner) ::EnableWindow(owner, FALSE);
  modal_ = true;
  {
    base::MessageLoop::LayerLoop layer;
    // The nested pump is linked to the UI thread's pump, so the UI thread's work keeps running
    // during the modal run.
    if (base::MessageLoop* ui = base::GetThreadLoop(base::THREAD_UI))
      layer.pump()->SetOuterPump(ui->ui_pump());
    // The layer is pushed before Run, so OnClose's TopLayer finds it, and it is popped after Run
    // returns.
    base::MessageLoop::PushLayer(&layer);
    layer.Run();
    base::MessageLoop::PopLayer();
  }
  if (owner) {
    ::EnableWindow(owner, TRUE);
    ::SetFocus(owner);
  }
  return result_;
}

void CTransWindow::EndModal(INT_PTR result) {
  result_ = result;
  // The close is posted rather than sent, so the window closes after the calling handler has
  // returned. Without a window, only the result is stored.
  if (hwnd_) ::PostMessageW(hwnd_, WM_CLOSE, 0, 0);
}

}  // namespace ui
