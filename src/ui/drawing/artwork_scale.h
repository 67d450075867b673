// Which drawing of a picture a window at a given DPI uses. Pure rules, no
// Windows headers.
//
// The artwork exists at 100 % (the resource a description names) and at
// 150 % and 200 % under derived names ("APP" -> "APP.150", "APP.200"). A
// window takes the smallest scale at or above its own and scales that down
// to its exact size: 120 and 144 DPI draw from 150 %, 168 and 192 DPI from
// 200 %. Only above 200 % is a picture scaled up (from 200 %); a 100 %
// picture is never scaled up while a larger one exists.
#ifndef VYN_UI_DRAWING_ARTWORK_SCALE_H_
#define VYN_UI_DRAWING_ARTWORK_SCALE_H_

#include <string>
#include <vector>

namespace ui {

// The scales the artwork is drawn at, in percent, smallest first.
inline constexpr int kArtworkScales[] = {100, 150, 200};

// The scale (percent) a window at |dpi| draws its pictures from: 100 at 96
// DPI and below (and for a failed query, 0).
int ArtworkScaleForDpi(int dpi);

// The scales to look for at |dpi|, best first: the chosen one, then the
// larger ones (a missing 150 % is better drawn from 200 % than stretched
// from 100 %). Empty at 96 DPI and below: the 100 % picture is drawn as it is.
std::vector<int> ArtworkScalesToTry(int dpi);

// The resource name of |name| drawn at |percent|: |name| itself at 100.
std::wstring ArtworkScaledName(const std::wstring& name, int percent);

}  // namespace ui

#endif  // VYN_UI_DRAWING_ARTWORK_SCALE_H_
