/*
 * Loads, caches and draws pictures, fonts, shapes and texts on a device context through GDI and
 * GDI+. One process-wide CGDIResource, reached through Instance, is counted up by Start and down
 * by Stop; the last Stop empties every cache and shuts GDI+ down, so drawing belongs between a
 * Start and its Stop. Decoded bitmaps are kept by path or resource name, GDI+ fonts by HFONT, and
 * rendered texts on alpha surfaces keyed by text, font, colour, format and size, with
 * least-recently-used eviction. Bitmaps pass through UseImageAtPaintDpi and fonts through
 * FontForDpi with paint_dpi_ before they are drawn.
 */
#include "ui/drawing/gdi_resource.h"

#include <objidl.h>
#include <shlwapi.h>
// GDI+ needs min/max in scope; the build defines NOMINMAX.
#include <algorithm>
#include <cmath>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <memory>
#include <tuple>

#include "ui/description/dpi_scale.h"
#include "ui/drawing/paint_surface.h"
#include "ui/drawing/scoped_gdi.h"
#include "util/scoped_handle.h"

namespace ui {
namespace {

// Set by SetResourceModule; while null, ResourceModule falls back to the executable's own handle.
HMODULE g_resource_module = nullptr;

// Copies a resource's bytes into a movable global block, or null.
HGLOBAL ResourceToGlobal(HMODULE module, const wchar_t* name, const wchar_t* type) {
  HRSRC info = ::FindResourceW(module, name, type);
  if (!info) return nullptr;
  DWORD size = ::SizeofResource(module, info);
  HGLOBAL loaded = ::LoadResource(module, info);
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  // A missing, unloadable or empty resource all give null, so callers never decode zero bytes.
  if (!bytes || size == 0) return nullptr;
  // The bytes are copied because CreateStreamOnHGlobal needs a movable, non-discardable block from
  // GlobalAlloc, which a locked resource is not.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_NODISCARD, size);
  if (!block) return nullptr;
  void* dest = ::GlobalLock(block);
  if (!dest) {
    ::GlobalFree(block);
    return nullptr;
  }
  memcpy(dest, bytes, size);
  ::GlobalUnlock(block);
  return block;
}

// A stream over |block| that frees it when released.
IStream* StreamOnBlock(HGLOBAL block) {
  IStream* stream = nullptr;
  // TRUE hands the block to the stream, so after success only the stream's Release frees it; on
  // failure the block is freed here, so callers never free it themselves.
  if (FAILED(::CreateStreamOnHGlobal(block, TRUE, &stream))) {
    ::GlobalFree(block);
    return nullptr;
  }
  return stream;
}

HBITMAP BitmapToHandle(Gdiplus::Bitmap* bitmap) {
  HBITMAP handle = nullptr;
  // A bitmap whose construction failed reports a non-Ok status, and the handle then stays null.
  if (bitmap && bitmap->GetLastStatus() == Gdiplus::Ok)
    bitmap->GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &handle);  // transparent: keeps alpha
  return handle;
}

// A GDI+ font for |font| (or the DC's font) built from the wide LOGFONT: the
// HFONT constructor goes through the narrow LOGFONT and loses non-ASCII
// face names.
std::unique_ptr<Gdiplus::Font> MakeGdiplusFont(HDC dc, HFONT font) {
  if (!font) font = static_cast<HFONT>(::GetCurrentObject(dc, OBJ_FONT));
  LOGFONTW log = {};
  // When no LOGFONTW can be read, the GDI+ font is built from the DC alone.
  if (!font || ::GetObjectW(font, sizeof(log), &log) == 0)
    return std::make_unique<Gdiplus::Font>(dc);
  return std::make_unique<Gdiplus::Font>(dc, &log);
}

void Blend(HDC dc, HBITMAP bitmap, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh,
           BYTE alpha) {
  // Empty or inverted sizes on either side return before any memory DC is made; AlphaBlend with
  // AC_SRC_ALPHA expects a 32-bit bitmap with premultiplied alpha.
  if (!bitmap || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  ScopedMemDc mem(::CreateCompatibleDC(dc));
  if (!mem) return;
  ScopedSelect select(mem.get(), bitmap);
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
  ::AlphaBlend(dc, dx, dy, dw, dh, mem.get(), sx, sy, sw, sh, blend);
}

void KeyBlit(HDC dc, HBITMAP bitmap, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
             int sh) {
  // Pixels of pure magenta in the source are left out of the copy; the copy stretches when source
  // and destination sizes differ.
  if (!bitmap || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  ScopedMemDc mem(::CreateCompatibleDC(dc));
  if (!mem) return;
  ScopedSelect select(mem.get(), bitmap);
  ::TransparentBlt(dc, dx, dy, dw, dh, mem.get(), sx, sy, sw, sh, RGB(255, 0, 255));
}

Gdiplus::Color ArgbColour(COLORREF colour) { return Gdiplus::Color(ColourToArgb(colour)); }

// DrawText flags as a GDI+ string format.
void SetUpFormat(UINT format, Gdiplus::StringFormat* string_format) {
  // DT_CENTER wins over DT_RIGHT when both are set; any other format aligns near.
  if (format & DT_CENTER)
    string_format->SetAlignment(Gdiplus::StringAlignmentCenter);
  else if (format & DT_RIGHT)
    string_format->SetAlignment(Gdiplus::StringAlignmentFar);
  else
    string_format->SetAlignment(Gdiplus::StringAlignmentNear);
  string_format->SetLineAlignment((format & DT_VCENTER) ? Gdiplus::StringAlignmentCenter
                                                        : Gdiplus::StringAlignmentNear);
  // Without DT_SINGLELINE the string format wraps at the layout box's width.
  if (format & DT_SINGLELINE) string_format->SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
  if (format & DT_END_ELLIPSIS)
    string_format->SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
}

Gdiplus::RectF LayoutRect(const RECT& rect) {
  return Gdiplus::RectF(static_cast<Gdiplus::REAL>(rect.left), static_cast<Gdiplus::REAL>(rect.top),
                        static_cast<Gdiplus::REAL>(rect.right - rect.left),
                        static_cast<Gdiplus::REAL>(rect.bottom - rect.top));
}

// Cached texts stay small: a long scrolling page is drawn directly.
constexpr int64_t kMaxCachedTextPixels = 256 * 1024;
// Eviction in GdiplusText keeps the summed width times height of all cached surfaces at or below
// this.
constexpr int64_t kTextCacheBudgetPixels = 4 * 1024 * 1024;  // 16 MB of surfaces
// Each surface holds a DC and a bitmap: well inside the GDI handle limit.
constexpr size_t kMaxCachedTexts = 128;

}  // namespace

// Orders over all six fields, so the same text at another font, colour, format or size gets its
// own cache entry.
bool CGDIResource::TextKey::operator<(const TextKey& o) const {
  return std::tie(text, font, colour, format, width, height) <
         std::tie(o.text, o.font, o.colour, o.format, o.width, o.height);
}

CGDIResource::CGDIResource() = default;
CGDIResource::~CGDIResource() = default;

uint32_t ColourToArgb(COLORREF colour) {
  // Packs red, green and blue into ARGB order under a fixed alpha byte 0xFE: RGB(0x12, 0x34, 0x56)
  // becomes 0xFE123456.
  return 0xFE000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

HMODULE ResourceModule() { return g_resource_module ? g_resource_module : ::GetModuleHandleW(nullptr); }
void SetResourceModule(HMODULE module) { g_resource_module = module; }

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info = {};
  if (!bitmap || ::GetObjectW(bitmap, sizeof(info), &info) == 0) return {0, 0};
  // A top-down bitmap reports a negative height, so the absolute value is returned; a null or
  // unreadable bitmap gives 0 by 0.
  return {info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight};
}

CGDIResource& CGDIResource::Instance() {
  static CGDIResource* instance = new CGDIResource;  // lives to process exit
  return *instance;
}

// Each Start needs a matching Stop; only the first one starts GDI+, but every call replaces the
// base folder that BuildPath joins onto.
void CGDIResource::Start(const std::wstring& base_folder) {
  std::lock_guard<std::mutex> lock(start_lock_);
  base_folder_ = base_folder;
  if (start_count_ == 0) {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplus_token_, &input, nullptr);
  }
  ++start_count_;
}

void CGDIResource::Stop() {
  std::lock_guard<std::mutex> lock(start_lock_);
  if (start_count_ > 0) --start_count_;
  if (start_count_ > 0) return;
  // Extra Stop calls past zero change nothing; the caches go before GdiplusShutdown because the
  // cached GDI+ fonts must be deleted while GDI+ still runs.
  ReleaseAll();
  if (gdiplus_token_) Gdiplus::GdiplusShutdown(gdiplus_token_);
  gdiplus_token_ = 0;
}

bool CGDIResource::Started() {
  std::lock_guard<std::mutex> lock(start_lock_);
  return start_count_ > 0;
}

Gdiplus::Font* CGDIResource::GdiplusFontFor(HDC dc, HFONT font) {
  // Entries live until ReleaseAll; callers pass only shared fonts here, so the HFONT key stays the
  // font it was built from while the entry lives.
  auto it = gdiplus_fonts_.find(font);
  if (it != gdiplus_fonts_.end()) return it->second;
  Gdiplus::Font* made = MakeGdiplusFont(dc, font).release();
  gdiplus_fonts_[font] = made;
  return made;
}

void CGDIResource::ReleaseAll() {
  // Text surfaces go first, then the GDI+ fonts, then bitmaps and the shared HFONTs, so each GDI+
  // font is deleted before the HFONT it was made from.
  text_cache_.clear();
  text_cache_pixels_ = 0;
  for (auto& [handle, font] : gdiplus_fonts_) delete font;
  gdiplus_fonts_.clear();
  ReleaseScaledImages();
  // Entries holding null for an undecodable picture or unreadable file are skipped.
  for (auto& [name, bitmap] : cache_)
    if (bitmap) ::DeleteObject(bitmap);
  cache_.clear();
  for (HFONT& font : fonts_) {
    if (font) ::DeleteObject(font);
    font = nullptr;
  }
  ReleaseDpiFonts();
}

std::wstring CGDIResource::BuildPath(const std::wstring& relative) const {
  wchar_t path[MAX_PATH] = {};
  // A base folder that leaves no room in MAX_PATH, or a join that PathAppendW rejects, yields an
  // empty path.
  if (base_folder_.size() >= MAX_PATH) return {};
  wcscpy_s(path, base_folder_.c_str());
  if (!::PathAppendW(path, relative.c_str())) return {};
  return path;
}

void CGDIResource::NineGrid(HDC dc, HBITMAP bitmap, const RECT& d, const RECT& source, BYTE alpha,
                            const Quad& corner) {
  // An inverted destination (a negative size from a description) draws nothing.
  if (d.right < d.left || d.bottom < d.top) return;
  RECT s = source;
  Quad c = corner;
  UseImageAtPaintDpi(&bitmap, &s, &c);
  const int L = c.left, T = c.top, R = c.right, B = c.bottom;
  // L, T, R and B are the corner sizes after the DPI swap; dw, dh, sw and sh are the middle bands.
  // A destination 100 wide with L = R = 10 gives dw = 80; a source 30 wide gives sw = 10, so the
  // middle stretches eightfold.
  const int dw = d.right - R - d.left - L, dh = d.bottom - B - d.top - T;
  const int sw = s.right - R - s.left - L, sh = s.bottom - B - s.top - T;
  // Nine blends: corners copied one to one, edges stretched along one axis, the centre along both;
  // Blend skips any piece whose size is zero or negative, such as the middle of a destination
  // narrower than L + R.
  Blend(dc, bitmap, d.left, d.top, L, T, s.left, s.top, L, T, alpha);
  Blend(dc, bitmap, d.left + L, d.top, dw, T, s.left + L, s.top, sw, T, alpha);
  Blend(dc, bitmap, d.right - R, d.top, R, T, s.right - R, s.top, R, T, alpha);
  Blend(dc, bitmap, d.left, d.top + T, L, dh, s.left, s.top + T, L, sh, alpha);
  Blend(dc, bitmap, d.left + L, d.top + T, dw, dh, s.left + L, s.top + T, sw, sh, alpha);
  Blend(dc, bitmap, d.right - R, d.top + T, R, dh, s.right - R, s.top + T, R, sh, alpha);
  Blend(dc, bitmap, d.left, d.bottom - B, L, B, s.left, s.bottom - B, L, B, alpha);
  Blend(dc, bitmap, d.left + L, d.bottom - B, dw, B, s.left + L, s.bottom - B, sw, B, alpha);
  Blend(dc, bitmap, d.right - R, d.bottom - B, R, B, s.right - R, s.bottom - B, R, B, alpha);
}

void CGDIResource::BlitPart(HDC dc, HBITMAP bitmap, const RECT& d, const RECT& source, int mode) {
  RECT s = source;
  UseImageAtPaintDpi(&bitmap, &s, nullptr);
  // Any mode other than kBlitAlpha uses the magenta colour key; the alpha path blends at full
  // opacity.
  if (mode == kBlitAlpha)
    Blend(dc, bitmap, d.left, d.top, d.right - d.left, d.bottom - d.top, s.left, s.top,
          s.right - s.left, s.bottom - s.top, 255);
  else
    KeyBlit(dc, bitmap, d.left, d.top, d.right - d.left, d.bottom - d.top, s.left, s.top,
            s.right - s.left, s.bottom - s.top);
}

void CGDIResource::BlitWhole(HDC dc, HBITMAP bitmap, const RECT& r, int mode, int alpha) {
  BlitWhole(dc, bitmap, r.left, r.top, r.right - r.left, r.bottom - r.top, mode, alpha);
}

void CGDIResource::BlitWhole(HDC dc, HBITMAP bitmap, int x, int y, int width, int height, int mode,
                             int alpha) {
  UseImageAtPaintDpi(&bitmap, nullptr, nullptr);
  SIZE size = BitmapSize(bitmap);
  // The whole bitmap, after any DPI swap, is stretched to width by height; alpha is clamped to
  // 0..255, so 300 becomes 255.
  if (mode == kBlitAlpha)
    Blend(dc, bitmap, x, y, width, height, 0, 0, size.cx, size.cy,
          static_cast<BYTE>(std::clamp(alpha, 0, 255)));
  else
    KeyBlit(dc, bitmap, x, y, width, height, 0, 0, size.cx, size.cy);
}

void CGDIResource::DrawGdiplusImage(HDC dc, Gdiplus::Image* image, int x, int y, int width,
                                    int height, bool colour_key) {
  if (!image || width <= 0 || height <= 0) return;
  Gdiplus::Graphics graphics(dc);
  // With a colour key the whole image is stretched into the box with magenta made transparent;
  // without one it is tiled as a texture, not stretched.
  if (colour_key) {
    Gdiplus::ImageAttributes attributes;
    Gdiplus::Color magenta(0xFFFF00FF);
    attributes.SetColorKey(magenta, magenta);
    graphics.DrawImage(image, Gdiplus::Rect(x, y, width, height), 0, 0,
                       static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()),
                       Gdiplus::UnitPixel, &attributes);
  } else {
    Gdiplus::TextureBrush brush(image);
    // Moving the brush origin to (x, y) makes the tiling start at the box's corner instead of the
    // DC's origin.
    brush.TranslateTransform(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y));
    graphics.FillRectangle(&brush, x, y, width, height);
  }
}

void CGDIResource::DrawIcon(HDC dc, HICON icon, int x, int y) {
  if (icon) ::DrawIcon(dc, x, y, icon);
}
void CGDIResource::DrawIcon(HDC dc, HICON icon, int x, int y, int width, int height) {
  if (icon) ::DrawIconEx(dc, x, y, icon, width, height, 0, nullptr, DI_NORMAL);
}

namespace {
void PenLine(HDC dc, int style, int x1, int y1, int x2, int y2, COLORREF colour) {
  // Width 0 gives a one-pixel pen, the only width at which GDI honours PS_DOT; LineTo leaves out
  // the end point itself.
  ScopedGdiObject pen(::CreatePen(style, 0, colour));
  ScopedSelect select(dc, pen.get());
  ::MoveToEx(dc, x1, y1, nullptr);
  ::LineTo(dc, x2, y2);
}
}  // namespace

void CGDIResource::Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
  PenLine(dc, PS_SOLID, x1, y1, x2, y2, colour);
}
void CGDIResource::DottedLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
  PenLine(dc, PS_DOT, x1, y1, x2, y2, colour);
}
void CGDIResource::GdiplusLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
  Gdiplus::Graphics graphics(dc);
  Gdiplus::Pen pen(ArgbColour(colour), 1);
  graphics.DrawLine(&pen, x1, y1, x2, y2);
}

void CGDIResource::FillRectangle(HDC dc, const RECT& rect, COLORREF colour) {
  ScopedGdiObject brush(::CreateSolidBrush(colour));
  ::FillRect(dc, &rect, static_cast<HBRUSH>(brush.get()));
}

// Rectangle outlines with the pen and fills with the brush, covering left to right - 1 and top to
// bottom - 1.
void CGDIResource::GdiFramedRect(HDC dc, const RECT& r, COLORREF border, COLORREF fill) {
  ScopedGdiObject pen(::CreatePen(PS_SOLID, 1, border));
  ScopedGdiObject brush(::CreateSolidBrush(fill));
  ScopedSelect select_pen(dc, pen.get());
  ScopedSelect select_brush(dc, brush.get());
  ::Rectangle(dc, r.left, r.top, r.right, r.bottom);
}

void CGDIResource::GdiRoundRect(HDC dc, const RECT& r, COLORREF border, COLORREF fill) {
  ScopedGdiObject pen(::CreatePen(PS_SOLID, 1, border));
  ScopedGdiObject brush(::CreateSolidBrush(fill));
  ScopedSelect select_pen(dc, pen.get());
  ScopedSelect select_brush(dc, brush.get());
  ::RoundRect(dc, r.left, r.top, r.right, r.bottom, 3, 3);
}

void CGDIResource::GdiplusFramedRect(HDC dc, const RECT& r, COLORREF border, COLORREF fill) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  Gdiplus::Graphics graphics(dc);
  Gdiplus::SolidBrush brush(ArgbColour(fill));
  graphics.FillRectangle(&brush, r.left, r.top, w, h);
  Gdiplus::Pen pen(ArgbColour(border), 1);
  // GDI+ DrawRectangle covers width + 1 pixels, so w - 1 keeps the frame on the same pixels the
  // fill covers: a 10 by 10 box frames columns 0 to 9.
  graphics.DrawRectangle(&pen, r.left, r.top, w - 1, h - 1);
}

void CGDIResource::GdiplusFocusRect(HDC dc, const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  // A box one pixel wide or high has no room for w - 1; a solid black frame is drawn first and a
  // dotted white one over it, so the dots alternate black and white.
  if (w <= 1 || h <= 1) return;
  Gdiplus::Graphics graphics(dc);
  Gdiplus::Pen black(Gdiplus::Color(255, 0, 0, 0), 1);
  graphics.DrawRectangle(&black, r.left, r.top, w - 1, h - 1);
  Gdiplus::Pen white(Gdiplus::Color(255, 255, 255, 255), 1);
  white.SetDashStyle(Gdiplus::DashStyleDot);
  graphics.DrawRectangle(&white, r.left, r.top, w - 1, h - 1);
}

void CGDIResource::GdiplusRoundRect(HDC dc, const RECT& r, COLORREF border, COLORREF fill) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Boxes under 4 pixels either way, the arc diameter, draw nothing.
  if (w < 4 || h < 4) return;
  // The outline runs on the last column and row inside the rectangle.
  const int right = r.right - 1, bottom = r.bottom - 1, d = 4;
  Gdiplus::GraphicsPath path;
  // Arcs run clockwise from the top-right corner, each d by d in its corner; GDI+ joins
  // consecutive arcs with straight edges.
  path.AddArc(right - d, r.top, d, d, 270, 90);
  path.AddArc(right - d, bottom - d, d, d, 0, 90);
  path.AddArc(r.left, bottom - d, d, d, 90, 90);
  path.AddArc(r.left, r.top, d, d, 180, 90);
  path.CloseFigure();  // the top edge
  Gdiplus::Graphics graphics(dc);
  Gdiplus::SolidBrush brush(ArgbColour(fill));
  graphics.FillPath(&brush, &path);
  Gdiplus::Pen pen(ArgbColour(border), 1);
  graphics.DrawPath(&pen, &path);
}

void CGDIResource::GdiText(HDC dc, const std::wstring& text, const RECT& rect, HFONT font,
                           COLORREF colour, UINT format) {
  // FontForDpi picks the font for paint_dpi_ before selection; the RECT is copied because
  // DrawTextW may write to it.
  font = FontForDpi(font, paint_dpi_);
  RECT box = rect;
  ::SetBkMode(dc, TRANSPARENT);
  ScopedSelect select(dc, font);
  ::SetTextColor(dc, colour);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format);
}

void CGDIResource::GdiText(HDC dc, const std::wstring& text, const RECT& rect, UINT format) {
  // Colour 0 is black.
  GdiText(dc, text, rect, DefaultFont(), 0, format);
}

Gdiplus::Font* CGDIResource::FontForText(HDC dc, HFONT font, std::unique_ptr<Gdiplus::Font>* own) {
  // Shared fonts reuse the cached GDI+ font; any other font gets a fresh one owned through *own,
  // which the caller keeps alive while the returned pointer is used.
  if (IsSharedFont(font)) return GdiplusFontFor(dc, font);
  *own = MakeGdiplusFont(dc, font);
  return own->get();
}

// Linear search over the base-DPI fonts and the per-DPI fonts; null is never shared.
bool CGDIResource::IsSharedFont(HFONT font) const {
  if (!font) return false;
  for (HFONT f : fonts_)
    if (f == font) return true;
  for (const auto& [key, f] : dpi_fonts_)
    if (f == font) return true;
  return false;
}

void CGDIResource::DrawGdiplusText(HDC dc, const std::wstring& text, const RECT& rect, HFONT font,
                                   COLORREF colour, UINT format) {
  Gdiplus::Graphics graphics(dc);
  // ClearType suits drawing straight onto the target DC; cached surfaces use grey-scale
  // antialiasing instead.
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  DrawGdiplusText(graphics, dc, text, rect, font, colour, format);
}

// GDI+ lays a text out between side margins (a sixth of the em each) and
// wraps what does not fit between them, or on one line drops the last
// letters (Wine) or clips them (Windows), so a label whose glyphs fit its box
// broke onto a second line or lost a letter; its box was made for one line
// of it. Such a text is drawn on one line, its layout box widened on the far
// side by what the margins lack, so it starts where any other text starts.
UINT CGDIResource::OneLineWhenItFits(Gdiplus::Graphics& graphics, HDC dc, const std::wstring& text,
                                     HFONT font, int width, UINT format, int* widen) {
  if (widen) *widen = 0;
  // Trimmed texts and texts with explicit line breaks keep their format and get no widening.
  if ((format & DT_END_ELLIPSIS) || text.find_first_of(L"\r\n") != std::wstring::npos) return format;
  std::unique_ptr<Gdiplus::Font> own_font;
  Gdiplus::Font* gdiplus_font = FontForText(dc, font, &own_font);
  if (!gdiplus_font) return format;
  // The typographic measure gives the glyphs' width without side margins; the default format below
  // gives it with them.
  Gdiplus::StringFormat typographic(Gdiplus::StringFormat::GenericTypographic());
  typographic.SetFormatFlags(typographic.GetFormatFlags() | Gdiplus::StringFormatFlagsNoWrap);
  Gdiplus::StringFormat padded;
  padded.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
  Gdiplus::RectF glyphs, with_margins;
  const Gdiplus::PointF origin(0, 0);
  if (graphics.MeasureString(text.c_str(), -1, gdiplus_font, origin, &typographic, &glyphs) !=
          Gdiplus::Ok ||
      graphics.MeasureString(text.c_str(), -1, gdiplus_font, origin, &padded, &with_margins) !=
          Gdiplus::Ok ||
      glyphs.Width > static_cast<Gdiplus::REAL>(width))
    return format;
  // With a box 100 wide, glyphs 96 wide and 103.2 with margins, the text fits, goes on one line
  // and widen = ceil(3.2) + 1 = 5.
  if (widen && with_margins.Width > width)
    *widen = static_cast<int>(std::ceil(with_margins.Width - width)) + 1;
  return format | DT_SINGLELINE;
}

void CGDIResource::DrawGdiplusText(Gdiplus::Graphics& graphics, HDC dc, const std::wstring& text,
                                   const RECT& rect, HFONT font, COLORREF colour, UINT format) {
  int widen = 0;
  format = OneLineWhenItFits(graphics, dc, text, font, rect.right - rect.left, format, &widen);
  RECT layout = rect;
  // Widening goes where it keeps the text's start in place: split for centred text (5 gives 2
  // left, 3 right), all to the left for right-aligned, all to the right otherwise.
  if (format & DT_CENTER) {
    layout.left -= widen / 2;
    layout.right += widen - widen / 2;
  } else if (format & DT_RIGHT) {
    layout.left -= widen;
  } else {
    layout.right += widen;
  }
  Gdiplus::SolidBrush brush(ArgbColour(colour));
  std::unique_ptr<Gdiplus::Font> own_font;
  Gdiplus::Font* gdiplus_font = FontForText(dc, font, &own_font);
  Gdiplus::StringFormat string_format;
  SetUpFormat(format, &string_format);
  graphics.DrawString(text.c_str(), -1, gdiplus_font, LayoutRect(layout), &string_format, &brush);
}

void CGDIResource::GdiplusText(HDC dc, const std::wstring& text, const RECT& rect, HFONT font,
                               COLORREF colour, UINT format) {
  if (text.empty()) return;
  font = FontForDpi(font, paint_dpi_);
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  // Only shared fonts, non-empty boxes and boxes up to kMaxCachedTextPixels use the cache: a 600
  // by 500 box is 300,000 pixels, over 262,144, and is drawn directly.
  if (!IsSharedFont(font) || w <= 0 || h <= 0 ||
      static_cast<int64_t>(w) * h > kMaxCachedTextPixels) {
    DrawGdiplusText(dc, text, rect, font, colour, format);
    return;
  }
  // The key holds the DPI-adjusted font, so the same text at another DPI gets its own surface.
  TextKey key{text, font, colour, format, w, h};
  auto it = text_cache_.find(key);
  if (it == text_cache_.end()) {
    std::unique_ptr<PaintSurface> surface;
    const RECT box = {0, 0, w, h};
    // Measured without a height limit (a limited measure leaves out the
    // lines that overflow), and without a width limit for a single line
    // that is not trimmed.
    Gdiplus::Graphics graphics(dc);
    Gdiplus::StringFormat measure_format;
    // The text is drawn with |format| (widened there as it needs); its
    // surface is sized by the layout it gets.
    const UINT layout_format = OneLineWhenItFits(graphics, dc, text, font, w, format, nullptr);
    // A one-line text with an ellipsis is cut at its box when drawn, so its untrimmed width never
    // enlarges the surface.
    const bool trimmed = (layout_format & DT_SINGLELINE) && (layout_format & DT_END_ELLIPSIS);
    if (layout_format & DT_SINGLELINE) measure_format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    const Gdiplus::REAL unlimited = 1e6f;
    Gdiplus::RectF layout(0, 0, (layout_format & DT_SINGLELINE) ? unlimited : static_cast<Gdiplus::REAL>(w),
                          unlimited);
    Gdiplus::RectF bounds;
    graphics.MeasureString(text.c_str(), -1, GdiplusFontFor(dc, font), layout, &measure_format,
                           &bounds);
    // A text that runs past the right or bottom of its box is cached on a
    // larger surface when it starts at the box's left or top; otherwise it
    // is drawn directly.
    int surface_w = w, surface_h = h;
    const bool wide = !trimmed && bounds.Width > w + 0.5f, tall = bounds.Height > h + 0.5f;
    // Overflow of centred, right-aligned or vertically centred text sets that side to 0 and leaves
    // the text without a surface; a left-aligned text measured 130.4 wide in a 100 box gets a
    // 132-wide surface.
    if (wide) surface_w = (layout_format & (DT_CENTER | DT_RIGHT)) ? 0 : static_cast<int>(bounds.Width) + 2;
    if (tall) surface_h = (layout_format & DT_VCENTER) ? 0 : static_cast<int>(bounds.Height) + 2;
    if (surface_w > 0 && surface_h > 0 &&
        static_cast<int64_t>(surface_w) * surface_h <= kMaxCachedTextPixels) {
      surface = std::make_unique<PaintSurface>(surface_w, surface_h);
      if (surface->valid()) {
        // Drawn through a premultiplied-ARGB bitmap over the surface's bits,
        // so the text's coverage becomes its alpha, and grey-scale
        // antialiased: ClearType needs an opaque background to blend with.
        ::GdiFlush();
        // The Bitmap wraps the surface's pixels at a stride of width times 4; GdiFlush first
        // finishes pending GDI work on them before GDI+ writes.
        Gdiplus::Bitmap pixels(surface_w, surface_h, surface_w * 4, PixelFormat32bppPARGB,
                               const_cast<BYTE*>(surface->bits()));
        Gdiplus::Graphics on_pixels(&pixels);
        on_pixels.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
        // Drawn at the box's origin with the caller's format, so widening and alignment match a
        // direct draw.
        DrawGdiplusText(on_pixels, dc, text, box, font, colour, format);
        // A synchronous flush puts every glyph into the surface's bits before it is blended.
        on_pixels.Flush(Gdiplus::FlushIntentionSync);
      } else {
        // A surface that cannot be made leaves a null entry, so this text is drawn directly from
        // then on without another attempt.
        surface.reset();
      }
    }
    // Texts that change all the time (a percentage) push out the ones
    // least recently drawn.
    const int64_t pixels =
        surface ? static_cast<int64_t>(surface->width()) * surface->height() : 0;
    // Evicts until the entry count is under kMaxCachedTexts and the pixel budget has room, each
    // time removing the smallest last_use found by a linear scan; a null-surface entry counts
    // toward entries but not pixels.
    while (!text_cache_.empty() && (text_cache_.size() >= kMaxCachedTexts ||
                                    text_cache_pixels_ + pixels > kTextCacheBudgetPixels)) {
      auto oldest = text_cache_.begin();
      for (auto i = text_cache_.begin(); i != text_cache_.end(); ++i)
        if (i->second.last_use < oldest->second.last_use) oldest = i;
      if (oldest->second.surface)
        text_cache_pixels_ -= static_cast<int64_t>(oldest->second.surface->width()) *
                              oldest->second.surface->height();
      text_cache_.erase(oldest);
    }
    text_cache_pixels_ += pixels;
    it = text_cache_.emplace(std::move(key), CachedText{std::move(surface), 0}).first;
  }
  // The counter only grows, so the most recently drawn entry holds the largest value.
  it->second.last_use = ++text_uses_;
  const PaintSurface* cached = it->second.surface.get();
  if (!cached) {
    DrawGdiplusText(dc, text, rect, font, colour, format);
    return;
  }
  // The surface is blended one to one at the box's top-left; an enlarged surface reaches past the
  // box's right or bottom edge, where the text ran over.
  const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::AlphaBlend(dc, rect.left, rect.top, cached->width(), cached->height(), cached->dc(), 0, 0,
               cached->width(), cached->height(), blend);
}

void CGDIResource::GdiplusText(HDC dc, const std::wstring& text, const RECT& rect, UINT format) {
  GdiplusText(dc, text, rect, DefaultFont(), 0, format);
}

HBITMAP CGDIResource::ImageFromFileCached(const std::wstring& path) {
  if (path.empty()) return nullptr;
  auto it = cache_.find(path);
  if (it != cache_.end()) return it->second;
  HBITMAP bitmap = ImageFromFile(path);
  ++decode_count_;
  // A failed load is cached as null too, so the same path is not read again.
  cache_[path] = bitmap;
  return bitmap;
}

HBITMAP CGDIResource::DecodeResource(HMODULE module, const wchar_t* name, const wchar_t* type) {
  HGLOBAL block = ResourceToGlobal(module, name, type);
  if (!block) return nullptr;
  IStream* stream = StreamOnBlock(block);
  // StreamOnBlock has already freed the block on failure.
  if (!stream) return nullptr;
  HBITMAP handle = nullptr;
  {
    // Scoped so the Bitmap is destroyed before the stream it reads from is released.
    Gdiplus::Bitmap bitmap(stream);
    handle = BitmapToHandle(&bitmap);
  }
  stream->Release();
  return handle;
}

HBITMAP CGDIResource::CachedResource(HMODULE module, const wchar_t* name, const wchar_t* type) {
  if (!name || !*name) return nullptr;
  auto it = cache_.find(name);
  if (it != cache_.end()) return it->second;
  // The cache key is the name string alone, in the same map as file paths; a missing resource is
  // not cached and is looked up again on each call.
  if (!::FindResourceW(module, name, type)) return nullptr;  // nothing cached when missing
  HBITMAP bitmap = DecodeResource(module, name, type);
  ++decode_count_;
  cache_[name] = bitmap;  // also an undecodable one: it is not tried again
  if (bitmap) RememberSource(bitmap, module, name, type);
  return bitmap;
}

HBITMAP CGDIResource::ImageFromResourceCached(HMODULE module, const wchar_t* name,
                                              const wchar_t* type) {
  return CachedResource(module, name, type);
}

HBITMAP CGDIResource::ImageFromResourceCached(HMODULE module, const wchar_t* name, WORD type) {
  return CachedResource(module, name, MAKEINTRESOURCEW(type));
}

std::wstring CGDIResource::ResourceToTempFile(HMODULE module, const wchar_t* name,
                                              const wchar_t* type) {
  HRSRC info = ::FindResourceW(module, name, type);
  if (!info) return {};
  HGLOBAL loaded = ::LoadResource(module, info);
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  DWORD size = ::SizeofResource(module, info);
  if (!bytes) return {};
  wchar_t folder[MAX_PATH] = {}, path[MAX_PATH] = {};
  // GetTempFileNameW with 0 creates an empty uniquely named file, which CREATE_ALWAYS then
  // overwrites; the returned path is left for the caller.
  if (!::GetTempPathW(MAX_PATH, folder) || !::GetTempFileNameW(folder, L"VYN_", 0, path)) return {};
  util::ScopedFileHandle file(::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file) {
    DWORD written = 0;
    ::WriteFile(file.get(), bytes, size, &written, nullptr);
  }
  return path;
}

Gdiplus::Image* CGDIResource::GifFromResource(HMODULE module, const wchar_t* name,
                                              const wchar_t* type) {
  HGLOBAL block = ResourceToGlobal(module, name, type);
  if (!block) return nullptr;
  IStream* stream = StreamOnBlock(block);
  if (!stream) return nullptr;
  auto* image = new Gdiplus::Image(stream);
  stream->Release();
  // The caller owns and deletes the returned Image; null stands for a missing resource or a failed
  // decode.
  if (image->GetLastStatus() != Gdiplus::Ok) {
    delete image;
    return nullptr;
  }
  return image;
}

HBITMAP CGDIResource::ImageFromFile(const std::wstring& path) {
  // A missing or unreadable file leaves the Bitmap in a failed status, so the result is null.
  Gdiplus::Bitmap bitmap(path.c_str());
  return BitmapToHandle(&bitmap);
}

HBITMAP CGDIResource::ImageFromResource(HMODULE module, const wchar_t* name, const wchar_t* type) {
  return DecodeResource(module, name, type);
}

HFONT CGDIResource::Font(FontKind kind) {
  // Indexed by the enum's value and created once at the base DPI; ReleaseAll deletes them.
  int index = static_cast<int>(kind);
  if (fonts_[index]) return fonts_[index];
  fonts_[index] = CreateSharedFont(kind, kBaseDpi);
  return fonts_[index];
}

HICON CGDIResource::IconById(int id) {
  // Loads from the executable rather than from ResourceModule, at the system's default icon size.
  return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                         IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
}
HICON CGDIResource::IconFromFile(const std::wstring& path, int width, int height) {
  return static_cast<HICON>(
      ::LoadImageW(nullptr, path.c_str(), IMAGE_ICON, width, height, LR_LOADFROMFILE));
}
HICON CGDIResource::IconFromFile(const std::wstring& path) {
  return static_cast<HICON>(
      ::LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
}

}  // namespace ui
