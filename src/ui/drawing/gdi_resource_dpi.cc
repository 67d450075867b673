// The shared fonts at a window's DPI, and the paint DPI the text
// primitives draw them at.
#include <iterator>
#include <utility>

#include "app/install_settings.h"
#include "ui/description/dpi_scale.h"
#include "ui/drawing/gdi_resource.h"
#include "util/windows_version.h"

namespace ui {
namespace {

constexpr int kThaiLanguageType = 11;

}  // namespace

HFONT CGDIResource::CreateSharedFont(FontKind kind, int dpi) {
  static const bool chinese = ::GetSystemDefaultLangID() == 2052;
  static const bool newer = util::GetWindowsVersionCode() >= util::kWindowsVista;
  // The language is chosen from the command line before any window exists.
  const bool thai = app::GetInstallSettings().language_type == kThaiLanguageType;
  FontSpec spec = FontSpecFor(kind, chinese, newer, thai);
  // The table's heights are pixels at 96 DPI, like every design unit.
  return ::CreateFontW(ScaleToDpi(spec.height, dpi), 0, 0, 0, spec.weight, FALSE, spec.underline,
                       FALSE, static_cast<DWORD>(spec.charset), OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       spec.face.c_str());
}

HFONT CGDIResource::FontAt(FontKind kind, int dpi) {
  dpi = NormalDpi(dpi);
  if (dpi == kBaseDpi) return Font(kind);
  const auto key = std::make_pair(static_cast<int>(kind), dpi);
  auto it = dpi_fonts_.find(key);
  if (it != dpi_fonts_.end()) return it->second;
  HFONT font = CreateSharedFont(kind, dpi);
  if (font) dpi_fonts_[key] = font;  // a failed creation is tried again next time
  return font;
}

HFONT CGDIResource::FontForDpi(HFONT font, int dpi) {
  if (!font || NormalDpi(dpi) == kBaseDpi) return font;
  for (int kind = 0; kind < static_cast<int>(std::size(fonts_)); ++kind)
    if (fonts_[kind] == font) return FontAt(static_cast<FontKind>(kind), dpi);
  return font;  // not a shared font, or already one at a DPI
}

void CGDIResource::ReleaseDpiFonts() {
  for (auto& [key, font] : dpi_fonts_) ::DeleteObject(font);
  dpi_fonts_.clear();
}

CGDIResource::ScopedPaintDpi::ScopedPaintDpi(int dpi)
    : previous_(CGDIResource::Instance().paint_dpi_) {
  CGDIResource::Instance().paint_dpi_ = NormalDpi(dpi);
}

CGDIResource::ScopedPaintDpi::~ScopedPaintDpi() { CGDIResource::Instance().paint_dpi_ = previous_; }

}  // namespace ui
