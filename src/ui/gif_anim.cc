/*
 * Shows an animated GIF element. Load copies the named resource to a temporary file, and the first
 * Paint decodes it with GDI+ and starts the owner window's timer. Each Timer tick advances
 * current_frame_ and invalidates, and Paint draws the selected frame. The destructor stops the
 * timer, frees the image and deletes the temporary file.
 */
#include "ui/gif_anim.h"

#include <objidl.h>
#include <tinyxml.h>

#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <memory>

#include "ui/gdi_resource.h"
#include "ui/xml_attr.h"

namespace ui {

CGifAnim::~CGifAnim() {
  if (owner_ && decoded_) ::KillTimer(owner_, kAnimationTimerId);
  delete image_;
  if (!temp_path_.empty()) ::DeleteFileW(temp_path_.c_str());
}

void CGifAnim::Load(const TiXmlElement* xml) {
  LoadCommonAttributes(xml);
  std::wstring name = TextAttr(xml, "image");
  if (!name.empty()) {
    temp_path_ = CGDIResource::Instance().ResourceToTempFile(ResourceModule(), name.c_str(), L"GIF");
    still_ = ImageAttr(xml, "image");
  }
  LoadTextAttributes(xml, false);
}

// GIF delays are in hundredths of a second, so a first delay of 5 gives 50 ms, and a missing or
// zero delay gives 100 ms. The cap of 100000 keeps the product within int.
int CGifAnim::IntervalForFirstDelay(const std::vector<uint32_t>& delays) {
  if (delays.empty() || delays[0] == 0) return 100;
  return static_cast<int>(std::min<uint32_t>(delays[0], 100000)) * 10;
}

void CGifAnim::Decode() {
  // This is set first so that a file which fails to decode is not tried again on every paint.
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
      // The property holds one 32-bit delay per frame.
      delays_.assign(values, values + item->length / sizeof(uint32_t));
    }
  }
  image_ = image.release();
  interval_ms_ = IntervalForFirstDelay(delays_);
  if (owner_) ::SetTimer(owner_, kAnimationTimerId, static_cast<UINT>(interval_ms_), nullptr);
}

void CGifAnim::Paint(HDC dc) {
  if (!visible_) return;
  // Decoding waits until the first paint of a visible element.
  if (!decoded_) Decode();
  if (!image_) return;
  // The current frame is chosen before drawing: a repaint of only part of
  // the animation (another element's change beside it) then shows the same
  // frame as the rest of it.
  if (frame_count_ > 1)
    image_->SelectActiveFrame(&Gdiplus::FrameDimensionTime, static_cast<UINT>(current_frame_));
  const RECT r = GetRect();
  CGDIResource::Instance().DrawGdiplusImage(dc, image_, r.left, r.top, r.right - r.left,
                                            r.bottom - r.top, true);
}

LRESULT CGifAnim::Timer(UINT, UINT_PTR id, LPARAM, bool*) {
  // The guard also keeps the modulo below from dividing by zero; an image with a single frame
  // stays at frame 0.
  if (id != kAnimationTimerId || frame_count_ <= 0) return 0;
  current_frame_ = (current_frame_ + 1) % frame_count_;
  Invalidate();
  return 0;
}

}  // namespace ui
