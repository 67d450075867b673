// The artwork's scaled drawings: a resource image at a window's DPI, made
// from its 150 % or 200 % drawing rather than stretched from 100 %.
#include <vector>

#include "ui/drawing/artwork_scale.h"
#include "ui/description/dpi_scale.h"
#include "ui/drawing/gdi_resource.h"
#include "ui/drawing/image_resample.h"
#include "ui/drawing/paint_surface.h"
#include "ui/drawing/scoped_gdi.h"

namespace ui {
namespace {

// The pixels of |bitmap| as top-down 32-bit words; empty on failure.
std::vector<uint32_t> Pixels(HBITMAP bitmap, SIZE size) {
  // One 32-bit word per pixel; the counts are multiplied as size_t so large sizes don't overflow
  // int. A partial read (fewer than cy lines) counts as failure and yields an empty vector.
  std::vector<uint32_t> pixels(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy));
  BITMAPINFO info = TopDown32BitInfo(size.cx, size.cy);
  ScopedMemDc dc(::CreateCompatibleDC(nullptr));
  if (!dc || ::GetDIBits(dc.get(), bitmap, 0, static_cast<UINT>(size.cy), pixels.data(), &info,
                         DIB_RGB_COLORS) != size.cy)
    return {};
  return pixels;
}

// A 32-bit top-down DIB section holding |pixels|, or null.
HBITMAP BitmapFromPixels(const std::vector<uint32_t>& pixels, int width, int height) {
  // |pixels| must hold width * height words, since that many are copied into the section.
  BITMAPINFO info = TopDown32BitInfo(width, height);
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) return bitmap;
  memcpy(bits, pixels.data(), pixels.size() * sizeof(uint32_t));
  return bitmap;
}

// Scales each edge rather than the width and height. Example: {10, 0, 20, 20} at 144 DPI becomes
// {15, 0, 30, 30}.
RECT ScaledRect(const RECT& r, int dpi) {
  const EdgeRect e = ScaleEdges({r.left, r.top, r.right, r.bottom}, dpi);
  return {e.left, e.top, e.right, e.bottom};
}

}  // namespace

void CGDIResource::RememberSource(HBITMAP image, HMODULE module, const wchar_t* name,
                                  const wchar_t* type) {
  ImageSource source;
  source.module = module;
  source.name = name;
  // A numeric type is kept as its WORD so ImageAtDpi can rebuild it with MAKEINTRESOURCEW; a named
  // type is copied into a string.
  if (IS_INTRESOURCE(type))
    source.type_id = static_cast<WORD>(reinterpret_cast<uintptr_t>(type));
  else
    source.type_name = type;
  image_sources_[image] = std::move(source);
}

HBITMAP CGDIResource::ImageAtDpi(HBITMAP image, int dpi) {
  // Results are cached per normalised DPI.
  dpi = NormalDpi(dpi);
  if (!image || dpi <= kBaseDpi) return nullptr;
  const auto key = std::make_pair(image, dpi);
  if (auto it = images_at_dpi_.find(key); it != images_at_dpi_.end()) return it->second;
  HBITMAP made = nullptr;
  if (auto source = image_sources_.find(image); source != image_sources_.end()) {
    const ImageSource& from = source->second;
    const wchar_t* type =
        from.type_name.empty() ? MAKEINTRESOURCEW(from.type_id) : from.type_name.c_str();
    const SIZE base = BitmapSize(image);
    // The target is the 100 % size scaled to the DPI: a 20 x 20 image at 144 DPI becomes 30 x 30.
    const int width = ScaleToDpi(base.cx, dpi), height = ScaleToDpi(base.cy, dpi);
    // The first scale whose resource exists and decodes to a non-empty bitmap is used; the others
    // are skipped.
    for (int percent : ArtworkScalesToTry(dpi)) {
      const std::wstring name = ArtworkScaledName(from.name, percent);
      if (!::FindResourceW(from.module, name.c_str(), type)) continue;
      HBITMAP drawn = DecodeResource(from.module, name.c_str(), type);
      const SIZE size = BitmapSize(drawn);
      if (!drawn || size.cx <= 0 || size.cy <= 0) {
        if (drawn) ::DeleteObject(drawn);
        continue;
      }
      // A drawing already at the target size is kept as decoded, with no resampling.
      if (size.cx == width && size.cy == height) {
        made = drawn;  // drawn at this very size (150 % at 144 DPI)
      } else {
        // Otherwise it is resampled and the decoded drawing freed; a failed resample leaves null
        // and still ends the search.
        const std::vector<uint32_t> resized =
            ResampleImage(Pixels(drawn, size), size.cx, size.cy, width, height);
        ::DeleteObject(drawn);
        if (!resized.empty()) made = BitmapFromPixels(resized, width, height);
      }
      break;
    }
  }
  // A null result is stored too, so an image without scaled drawings isn't searched on every
  // paint.
  images_at_dpi_[key] = made;  // also none: not looked for again
  return made;
}

void CGDIResource::UseImageAtPaintDpi(HBITMAP* image, RECT* src, Quad* corner) {
  if (paint_dpi_ <= kBaseDpi) return;
  HBITMAP at_dpi = ImageAtDpi(*image, paint_dpi_);
  if (!at_dpi) return;
  *image = at_dpi;
  // The rectangle and corners are scaled only when the scaled image replaces the original, so they
  // match its pixels: a corner of 2 becomes 3 at 144 DPI.
  if (src) *src = ScaledRect(*src, paint_dpi_);
  if (corner)
    *corner = {ScaleToDpi(corner->left, paint_dpi_), ScaleToDpi(corner->top, paint_dpi_),
               ScaleToDpi(corner->right, paint_dpi_), ScaleToDpi(corner->bottom, paint_dpi_)};
}

void CGDIResource::ReleaseScaledImages() {
  // Only the DPI bitmaps are deleted here; the bitmaps keying image_sources_ are the cache's own.
  for (auto& [key, bitmap] : images_at_dpi_)
    if (bitmap) ::DeleteObject(bitmap);
  images_at_dpi_.clear();
  image_sources_.clear();
}

}  // namespace ui
