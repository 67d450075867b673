// CGDIResource: the toolkit's one drawing-resource object. Every element
// paints through it: alpha and colour-keyed blits, the nine-grid that draws
// frames and button backgrounds, rectangles, lines, icons, GDI and GDI+
// text. It also owns the shared fonts, the image cache and GDI+'s lifetime.
//
// Threads: Instance() and Start()/Stop() may be called from any thread (the
// GDI+ start count is locked); everything else is UI-thread only and not
// locked. Ownership: bitmaps and fonts handed out stay owned by the object
// until the final Stop(); callers never free them. The uncached loaders and
// the GIF loader hand ownership to the caller.
//
// Images are decoded once per process and cached by name only (not by
// resource type): the first image loaded under a name answers every later
// request for that name. A missing resource is not cached.
//
// High DPI: callers keep the 100 % image and its 100 % source rectangles and
// nine-grid corners. While a window at more than 96 DPI paints (the paint
// DPI), the blits draw a resource image from its 150 % or 200 % drawing
// ("NAME.150", "NAME.200"; ui/artwork_scale.h) made the window's exact size
// (gdi_resource_art.cc): source rectangles and nine-grid corners are scaled
// with the DPI, so corners are drawn pixel for pixel. An image without those
// drawings is stretched from 100 % as before.
#ifndef VYN_UI_DRAWING_GDI_RESOURCE_H_
#define VYN_UI_DRAWING_GDI_RESOURCE_H_

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "ui/description/attribute_parse.h"
#include "ui/drawing/font_choice.h"

namespace Gdiplus {
class Font;
class Graphics;
class Image;
}  // namespace Gdiplus

namespace ui {

class PaintSurface;

// Numeric resource type of the toolkit's PNG images.
constexpr WORD kImageResourceType = 6000;
// Blit modes: kBlitAlpha blends with per-pixel alpha; any other mode uses
// magenta (0xFF00FF) as a transparent colour key.
constexpr int kBlitAlpha = 2;
constexpr int kBlitColourKey = 1;

// The module whose resources the toolkit's loaders search (images, GIFs,
// window descriptions). Default: the executable. UI thread.
HMODULE ResourceModule();
void SetResourceModule(HMODULE module);

// Width and height of a bitmap; {0, 0} for none.
SIZE BitmapSize(HBITMAP bitmap);

class CGDIResource {
 public:
  static CGDIResource& Instance();

  // Sets the base folder and starts GDI+ on the first call; every Start is
  // paired with one Stop. The final Stop frees every cached bitmap and font
  // and shuts GDI+ down.
  void Start(const std::wstring& base_folder);
  void Stop();
  // True between the first Start and the final Stop: GDI+ is up.
  bool Started();
  std::wstring BuildPath(const std::wstring& relative) const;

  // --- blits (none of them reports errors) ---
  // Nine blends of |bitmap|'s source rectangle |src| into |dst| with corner
  // widths |corner|: corners keep their size, edges stretch one way, the
  // centre both ways.
  void NineGrid(HDC dc, HBITMAP bitmap, const RECT& dst, const RECT& src, BYTE alpha,
                const Quad& corner);
  // kBlitAlpha: blend |src| stretched to |dst| at constant alpha 255; other
  // modes: TransparentBlt with the magenta key.
  void BlitPart(HDC dc, HBITMAP bitmap, const RECT& dst, const RECT& src, int mode);
  void BlitWhole(HDC dc, HBITMAP bitmap, const RECT& rect, int mode, int alpha);
  void BlitWhole(HDC dc, HBITMAP bitmap, int x, int y, int width, int height, int mode, int alpha);
  // |colour_key|: stretch with magenta transparent; else tile from (x, y).
  void DrawGdiplusImage(HDC dc, Gdiplus::Image* image, int x, int y, int width, int height,
                        bool colour_key);
  void DrawIcon(HDC dc, HICON icon, int x, int y);
  void DrawIcon(HDC dc, HICON icon, int x, int y, int width, int height);

  // --- lines, rectangles ---
  void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour);
  void DottedLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour);
  void GdiplusLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour);
  void FillRectangle(HDC dc, const RECT& rect, COLORREF colour);
  void GdiFramedRect(HDC dc, const RECT& rect, COLORREF border, COLORREF fill);
  void GdiplusFramedRect(HDC dc, const RECT& rect, COLORREF border, COLORREF fill);
  // The keyboard focus mark: a 1-pixel outline, white dots over black, seen
  // on any background; opaque on a per-pixel-alpha surface.
  void GdiplusFocusRect(HDC dc, const RECT& rect);
  void GdiRoundRect(HDC dc, const RECT& rect, COLORREF border, COLORREF fill);
  void GdiplusRoundRect(HDC dc, const RECT& rect, COLORREF border, COLORREF fill);

  // --- text; |format| is DrawText flags ---
  // GDI: transparent background, DrawTextW. |font| null keeps the DC's font.
  void GdiText(HDC dc, const std::wstring& text, const RECT& rect, HFONT font, COLORREF colour,
               UINT format);
  void GdiText(HDC dc, const std::wstring& text, const RECT& rect, UINT format);
  // GDI+: DT_CENTER/DT_RIGHT -> horizontal, DT_VCENTER -> vertical (DT_BOTTOM
  // is not translated), DT_SINGLELINE -> no wrap, DT_END_ELLIPSIS ->
  // ellipsis; colour at alpha 254; antialiased. A text without line breaks
  // whose glyphs fit the box's width is drawn whole on one line (GDI+'s own
  // side margins would wrap or cut it). |font| null: the DC's font.
  void GdiplusText(HDC dc, const std::wstring& text, const RECT& rect, HFONT font,
                   COLORREF colour, UINT format);
  void GdiplusText(HDC dc, const std::wstring& text, const RECT& rect, UINT format);

  // --- images ---
  HBITMAP ImageFromFileCached(const std::wstring& path);
  HBITMAP ImageFromResourceCached(HMODULE module, const wchar_t* name, const wchar_t* type);
  HBITMAP ImageFromResourceCached(HMODULE module, const wchar_t* name, WORD type);
  // Writes the resource to a new "VYN" temporary file; the path, or empty
  // text when the resource is missing. The caller deletes the file.
  std::wstring ResourceToTempFile(HMODULE module, const wchar_t* name, const wchar_t* type);
  // Decoded from the resource bytes; not cached; the caller deletes it.
  Gdiplus::Image* GifFromResource(HMODULE module, const wchar_t* name, const wchar_t* type);
  HBITMAP ImageFromFile(const std::wstring& path);                               // caller owns
  HBITMAP ImageFromResource(HMODULE module, const wchar_t* name, const wchar_t* type);  // caller owns

  // --- fonts (created on first request; null when creation fails) ---
  // The faces follow the system (font_choice.h) and the install settings'
  // language type as it is at a font's first request.
  HFONT Font(FontKind kind);
  HFONT DefaultFont() { return Font(FontKind::kDefault); }
  // High DPI (gdi_resource_dpi.cc). Elements hold the 96-DPI shared fonts;
  // the text primitives draw a shared font at the paint DPI (the DPI of the
  // window being painted) with its height scaled, so no element needs to
  // know which fonts exist at which DPI.
  HFONT FontAt(FontKind kind, int dpi);
  // |font| at |dpi| when it is a shared font; any other font as it is.
  HFONT FontForDpi(HFONT font, int dpi);
  int paint_dpi() const { return paint_dpi_; }
  // Sets the paint DPI for the life of the object (a window's paint).
  class ScopedPaintDpi {
   public:
    explicit ScopedPaintDpi(int dpi);
    ~ScopedPaintDpi();
    ScopedPaintDpi(const ScopedPaintDpi&) = delete;
    ScopedPaintDpi& operator=(const ScopedPaintDpi&) = delete;

   private:
    int previous_;
  };

  // --- icons ---
  HICON IconById(int id);
  HICON IconFromFile(const std::wstring& path, int width, int height);
  HICON IconFromFile(const std::wstring& path);

  // How many images were decoded into the cache (tests check "decoded once").
  int decode_count_for_testing() const { return decode_count_; }

  // |image| (a cached resource image) as drawn at |dpi|: its drawing at the
  // chosen scale, resized to the 100 % size scaled to |dpi|. Null at 96 DPI
  // and below, and for an image without scaled drawings. Owned by the cache.
  HBITMAP ImageAtDpi(HBITMAP image, int dpi);

 private:
  CGDIResource();
  ~CGDIResource();
  void ReleaseAll();
  HBITMAP DecodeResource(HMODULE module, const wchar_t* name, const wchar_t* type);
  HBITMAP CachedResource(HMODULE module, const wchar_t* name, const wchar_t* type);

  // Scaled artwork (gdi_resource_art.cc). Where each cached resource image
  // came from, so its scaled drawings can be found.
  struct ImageSource {
    HMODULE module = nullptr;
    std::wstring name;
    std::wstring type_name;  // empty for a numeric type
    WORD type_id = 0;
  };
  void RememberSource(HBITMAP image, HMODULE module, const wchar_t* name, const wchar_t* type);
  // At the paint DPI: swaps |*image| for its drawing at that DPI and scales
  // |*src| and |*corner| (either may be null) to it; changes nothing when
  // the image has no scaled drawing.
  void UseImageAtPaintDpi(HBITMAP* image, RECT* src, Quad* corner);
  void ReleaseScaledImages();
  std::map<HBITMAP, ImageSource> image_sources_;
  std::map<std::pair<HBITMAP, int>, HBITMAP> images_at_dpi_;  // null: none at that DPI

  // GDI+ fonts made from the shared fonts, kept as long as those: creating
  // one per text costs more than drawing the text.
  Gdiplus::Font* GdiplusFontFor(HDC dc, HFONT font);
  // The GDI+ font for drawing one text in |font|: the cached one for a
  // shared font; any other font (or the DC's own) is made for this text and
  // kept alive by |own|. Null when GDI+ cannot make it.
  Gdiplus::Font* FontForText(HDC dc, HFONT font, std::unique_ptr<Gdiplus::Font>* own);

  // GDI+ text into |dc| without the text cache.
  void DrawGdiplusText(HDC dc, const std::wstring& text, const RECT& rect, HFONT font,
                       COLORREF colour, UINT format);
  // The same on |graphics|; |dc| makes the GDI+ font.
  void DrawGdiplusText(Gdiplus::Graphics& graphics, HDC dc, const std::wstring& text,
                       const RECT& rect, HFONT font, COLORREF colour, UINT format);
  // |format| with DT_SINGLELINE added when |text| is not trimmed, has no
  // line break and its glyphs' advance fits |width| on one line; |widen|
  // (optional) gets the pixels GDI+'s margins need beyond |width|.
  UINT OneLineWhenItFits(Gdiplus::Graphics& graphics, HDC dc, const std::wstring& text,
                         HFONT font, int width, UINT format, int* widen);
  bool IsSharedFont(HFONT font) const;

  std::map<HFONT, Gdiplus::Font*> gdiplus_fonts_;
  // Texts in the shared fonts, drawn once onto transparent surfaces and
  // blended from there: Wine's GDI+ rasterises every glyph on every draw,
  // and the same texts are drawn on every repaint. Null for a text that
  // does not fit its box (drawn directly, so nothing is cut off).
  struct TextKey {
    std::wstring text;
    HFONT font;
    COLORREF colour;
    UINT format;
    int width, height;
    bool operator<(const TextKey& o) const;
  };
  struct CachedText {
    std::unique_ptr<PaintSurface> surface;
    uint64_t last_use = 0;
  };
  std::map<TextKey, CachedText> text_cache_;
  int64_t text_cache_pixels_ = 0;
  uint64_t text_uses_ = 0;
  std::mutex start_lock_;
  int start_count_ = 0;
  ULONG_PTR gdiplus_token_ = 0;
  std::wstring base_folder_;
  std::map<std::wstring, HBITMAP> cache_;
  HFONT fonts_[7] = {};
  // The shared fonts at other DPIs, by (kind, dpi).
  std::map<std::pair<int, int>, HFONT> dpi_fonts_;
  int paint_dpi_ = 96;
  HFONT CreateSharedFont(FontKind kind, int dpi);
  void ReleaseDpiFonts();
  int decode_count_ = 0;
};

// Windows colour value -> GDI+ ARGB with alpha 254.
uint32_t ColourToArgb(COLORREF colour);

}  // namespace ui

#endif  // VYN_UI_DRAWING_GDI_RESOURCE_H_
