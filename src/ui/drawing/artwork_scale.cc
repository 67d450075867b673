/*
 * Maps a window's DPI to the artwork scale it draws from, lists the scales worth loading for it,
 * and derives a scale's resource name; ArtworkScalesToTry builds on ArtworkScaleForDpi's choice.
 */
#include "ui/drawing/artwork_scale.h"

#include <iterator>

#include "ui/description/dpi_scale.h"

namespace ui {

int ArtworkScaleForDpi(int dpi) {
  dpi = NormalDpi(dpi);
  for (int percent : kArtworkScales)
    if (dpi * 100 <= kBaseDpi * percent) return percent;
  // Above the largest scale, the largest one is used and scaled up.
  return kArtworkScales[std::size(kArtworkScales) - 1];
}

std::vector<int> ArtworkScalesToTry(int dpi) {
  std::vector<int> scales;
  const int chosen = ArtworkScaleForDpi(dpi);
  if (chosen == kArtworkScales[0]) return scales;
  for (int percent : kArtworkScales)
    if (percent >= chosen) scales.push_back(percent);
  return scales;
}

std::wstring ArtworkScaledName(const std::wstring& name, int percent) {
  if (percent == kArtworkScales[0]) return name;
  return name + L"." + std::to_wstring(percent);
}

}  // namespace ui
