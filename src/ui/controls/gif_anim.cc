/*
 * Plays a GIF resource by letting GDI+ decode a temporary copy at the first visible paint, then
 * stepping a shared frame index on each tick of the owner's animation timer and repainting. Paint
 * selects that frame in whichever drawing ImageForDpi returns, so a scaled drawing is only
 * accepted when its frame count matches the base one. The destructor stops the timer, frees both
 * images and deletes the temporary file.
 */
#include "ui/controls/gif_anim.h"

#include <objidl.h>
#include <tinyxml.h>

#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <memory>

#include "ui/drawing/artwork_scale.h"
#include "ui/drawing/gdi_resource.h"
#include "ui/controls/xml_attr.h"

namespace ui {

CGifAnim::~CGifAnim() {
  // Only a decoded animation can have started the timer.
  if (owner_ && decoded_) ::KillTimer(owner_, kAnimationTimerId);
  delete image_;
  delete scaled_image_;
  if (!temp_path_.empty()) ::DeleteFileW(temp_path_.c_str());
}

void CGifAnim::Load(const TiXmlElement* xml) {
  LoadCommonAttributes(xml);
  std::wstring name = TextAttr(xml, "image");
  if (!name.empty()) {
    name_ = name;
    temp_path_ = CGDIResource::Instance().ResourceToTempFile(ResourceModule(), name.c_str(), L"GIF");
    still_ = ImageAttr(xml, "image");
  }
  LoadTextAttributes(xml, false);
}

int CGifAnim::IntervalForFirstDelay(const std::vector<uint32_t>& delays) {
  // Delays are in hundredths of a second: a first delay of 5 gives 50 ms, a missing table or a 0
  // delay gives 100 ms, and values above 100000 are clamped before the conversion to int.
  if (delays.empty() || delays[0] == 0) return 100;
  return static_cast<int>(std::min<uint32_t>(delays[0], 100000)) * 10;
}

void CGifAnim::Decode() {
  // Set first so a failed decode is not retried at every paint; each early return below leaves
  // image_ null and Paint then draws nothing.
  decoded_ = true;
  if (temp_path_.empty()) return;
  auto image = std::make_unique<Gdiplus::Image>(temp_path_.c_str());
  if (image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0) return;
  UINT dimensions = image->GetFrameDimensionsCount();
  if (dimensions == 0) return;
  std::vector<GUID> ids(dimensions);
  image->GetFrameDimensionsList(ids.data(), dimensions);
  frame_count_ = static_cast<int>(image->GetFrameCount(&ids[0]));
  UINT size = image->GetPropertyItemSize(PropertyTagFrameDelay);
  if (size >= sizeof(Gdiplus::PropertyItem)) {
    std::vector<char> buffer(size);
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
    if (image->GetPropertyItem(PropertyTagFrameDelay, size, item) == Gdiplus::Ok && item->value) {
      auto* values = static_cast<const uint32_t*>(item->value);
      // The property value is an array of 32-bit delays, so the byte length divided by four gives
      // the number of entries.
      delays_.assign(values, values + item->length / sizeof(uint32_t));
    }
  }
  image_ = image.release();
  interval_ms_ = IntervalForFirstDelay(delays_);
  if (owner_) ::SetTimer(owner_, kAnimationTimerId, static_cast<UINT>(interval_ms_), nullptr);
}

void CGifAnim::Paint(HDC dc) {
  if (!visible_) return;
  if (!decoded_) Decode();
  if (!image_) return;
  // The current frame is chosen before drawing: a repaint of only part of
  // the animation (another element's change beside it) then shows the same
  // frame as the rest of it.
  auto& gdi = CGDIResource::Instance();
  Gdiplus::Image* image = ImageForDpi(gdi.paint_dpi());
  if (frame_count_ > 1)
    image->SelectActiveFrame(&Gdiplus::FrameDimensionTime, static_cast<UINT>(current_frame_));
  const RECT r = GetRect();
  gdi.DrawGdiplusImage(dc, image, r.left, r.top, r.right - r.left, r.bottom - r.top, true);
}

Gdiplus::Image* CGifAnim::ImageForDpi(int dpi) {
  // At the base artwork scale the decoded image is drawn directly and no scaled copy is looked up.
  if (ArtworkScaleForDpi(dpi) == kArtworkScales[0]) return image_;
  // The lookup runs once per DPI change; a failed lookup is remembered too, leaving scaled_image_
  // null so the base image is drawn.
  if (dpi != scaled_dpi_) {
    scaled_dpi_ = dpi;
    delete scaled_image_;
    scaled_image_ = nullptr;
    for (int percent : ArtworkScalesToTry(dpi)) {
      const std::wstring name = ArtworkScaledName(name_, percent);
      std::unique_ptr<Gdiplus::Image> drawn(
          CGDIResource::Instance().GifFromResource(ResourceModule(), name.c_str(), L"GIF"));
      if (!drawn) continue;
      // Another frame count would not follow the timer's frames.
      UINT count = 1;
      if (UINT dimensions = drawn->GetFrameDimensionsCount(); dimensions > 0) {
        std::vector<GUID> ids(dimensions);
        drawn->GetFrameDimensionsList(ids.data(), dimensions);
        count = drawn->GetFrameCount(&ids[0]);
      }
      // The max with 1 treats a base frame count of 0 as one frame, matching the count of 1
      // assumed for a drawing without frame dimensions.
      if (static_cast<int>(count) != std::max(frame_count_, 1)) continue;
      scaled_image_ = drawn.release();
      break;
    }
  }
  return scaled_image_ ? scaled_image_ : image_;
}

LRESULT CGifAnim::Timer(UINT, UINT_PTR id, LPARAM, bool*) {
  if (id != kAnimationTimerId || frame_count_ <= 0) return 0;
  // Wraps to frame 0 after the last frame; before a successful decode frame_count_ is 0 and the
  // check above keeps the modulo from dividing by zero.
  current_frame_ = (current_frame_ + 1) % frame_count_;
  Invalidate();
  return 0;
}

}  // namespace ui
