// CGifAnim: a GIF animation from a "GIF" resource. The resource goes to a
// temporary file when loaded; the first paint decodes it and starts window
// timer 101 at the first frame's delay (100 ms when that is 0); every tick
// advances one frame. The file is deleted when the element goes.
//
// In a window above 96 DPI it draws the animation's 150 % or 200 % drawing
// ("NAME.150", "NAME.200"; ui/artwork_scale.h) when the resources hold one
// with the same frames, decoded at the first paint at that DPI; the timing
// stays the 100 % one's.
#ifndef VYN_UI_CONTROLS_GIF_ANIM_H_
#define VYN_UI_CONTROLS_GIF_ANIM_H_

#include <string>
#include <vector>

#include "ui/controls/static_ctl.h"

namespace Gdiplus {
class Image;
}

namespace ui {

class CGifAnim : public CStaticCtl {
 public:
  CGifAnim(HWND owner, bool layered) : CStaticCtl(owner, layered) {}
  ~CGifAnim() override;
  const char* kind() const override { return "GifAnim"; }

  void Load(const TiXmlElement* xml) override;
  void Paint(HDC dc) override;
  LRESULT Timer(UINT message, UINT_PTR id, LPARAM l, bool* handled) override;

  int frame_count() const { return frame_count_; }
  int current_frame() const { return current_frame_; }
  // The timer interval chosen at the first paint (0 before it).
  int interval_ms() const { return interval_ms_; }
  // Delay table (hundredths of a second) -> timer interval in ms.
  static int IntervalForFirstDelay(const std::vector<uint32_t>& delays);

 private:
  void Decode();
  // The drawing for |dpi|: the scaled one where it exists, else image_.
  Gdiplus::Image* ImageForDpi(int dpi);

  std::wstring name_;
  std::wstring temp_path_;
  // The scaled drawing in use and the DPI it was chosen for (0: none yet).
  Gdiplus::Image* scaled_image_ = nullptr;
  int scaled_dpi_ = 0;
  Gdiplus::Image* image_ = nullptr;
  bool decoded_ = false;
  int frame_count_ = 0;
  std::vector<uint32_t> delays_;
  int current_frame_ = 0;
  int interval_ms_ = 0;
  HBITMAP still_ = nullptr;  // the type-6000 image of the same name; kept, not drawn
};

}  // namespace ui

#endif  // VYN_UI_CONTROLS_GIF_ANIM_H_
