// CWebGameWindowEx: the opening animation, the picture area and its
// carousel.
#include "session/web_game_window.h"

#include "app/install_settings.h"
#include "base/log_assist.h"
#include "session/ui_responsiveness.h"
#include "ui/drawing/gdi_resource.h"
#include "ui/drawing/paint_surface.h"
#include "ui/window/window_dpi.h"

namespace session {
namespace {

RECT Inflated(const RECT& rect, int size) {
  // |size| pixels more (or fewer) in width and height, half on each side.
  return {rect.left - size / 2, rect.top - size / 2, rect.right + size - size / 2,
          rect.bottom + size - size / 2};
}

}  // namespace

// --- Opening animation ---------------------------------------------------------

void CWebGameWindowEx::StartOpeningAnimation() {
  RECT rect = {};
  ::GetWindowRect(hwnd(), &rect);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // The minimum is in design units, like the window's own size; Windows'
  // "show animations" off shows the window at once.
  if (options_.skip_opening_animation || width < Px(kOpeningMinWidth) ||
      height < Px(kOpeningMinHeight) || !layered_painting() || !ui::ClientAreaAnimationsOn()) {
    FinishOpeningAnimation();
    return;
  }
  opening_rect_ = rect;
  // The finished picture, drawn once; the frames are scaled copies of it.
  ui::PaintSurface picture(width, height);
  if (picture.valid()) {
    PaintContent(picture.dc(), width, height);
    HDC screen = ::GetDC(nullptr);
    HDC copy_dc = ::CreateCompatibleDC(screen);
    BITMAPINFO info = ui::TopDown32BitInfo(width, height);
    void* bits = nullptr;
    opening_picture_ = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (opening_picture_) {
      HGDIOBJ old = ::SelectObject(copy_dc, opening_picture_);
      ::BitBlt(copy_dc, 0, 0, width, height, picture.dc(), 0, 0, SRCCOPY);
      ::SelectObject(copy_dc, old);
    }
    ::DeleteDC(copy_dc);
    ::ReleaseDC(nullptr, screen);
  }
  opening_counter_ = kOpeningCounterStart;
  DrawOpeningFrame(OpeningFrameFor(opening_counter_));
  ::SetTimer(hwnd(), kOpeningTimerId, kOpeningTickMs, nullptr);
}

void CWebGameWindowEx::OpeningTick() {
  if (opening_counter_ <= 0) {
    // The tick after the last frame ends the animation.
    ::KillTimer(hwnd(), kOpeningTimerId);
    FinishOpeningAnimation();
    return;
  }
  --opening_counter_;
  DrawOpeningFrame(OpeningFrameFor(opening_counter_));
}

void CWebGameWindowEx::DrawOpeningFrame(const OpeningFrame& frame) {
  const int width = opening_rect_.right - opening_rect_.left;
  const int height = opening_rect_.bottom - opening_rect_.top;
  // Before the second timer the enlarged frame holds the growing picture;
  // from then on the window itself is moved and sized around its place.
  // The sizes are design units: the motion looks the same at every DPI.
  const RECT window = frame.in_window ? Inflated(opening_rect_, Px(frame.size))
                                      : Inflated(opening_rect_, Px(kOpeningFrameGrowth));
  const int frame_w = window.right - window.left, frame_h = window.bottom - window.top;
  const int pic_w = frame.in_window ? frame_w : width + Px(frame.size);
  const int pic_h = frame.in_window ? frame_h : height + Px(frame.size);
  if (!opening_picture_ || !update_layered_ || settings_.silent || pic_w <= 0 || pic_h <= 0) return;
  ui::PaintSurface surface(frame_w, frame_h);
  if (!surface.valid()) return;
  HDC source = ::CreateCompatibleDC(surface.dc());
  HGDIOBJ old = ::SelectObject(source, opening_picture_);
  BLENDFUNCTION copy = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::AlphaBlend(surface.dc(), (frame_w - pic_w) / 2, (frame_h - pic_h) / 2, pic_w, pic_h, source, 0,
               0, width, height, copy);
  ::SelectObject(source, old);
  ::DeleteDC(source);
  POINT position = {window.left, window.top};
  SIZE size = {frame_w, frame_h};
  POINT origin = {0, 0};
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(OpacityToAlpha(frame.opacity)),
                         AC_SRC_ALPHA};
  HDC screen = ::GetDC(nullptr);
  update_layered_(hwnd(), screen, &position, &size, surface.dc(), &origin, 0, &blend, ULW_ALPHA);
  ::ReleaseDC(nullptr, screen);
  TheUiResponsiveness().FirstPaint();
}

void CWebGameWindowEx::FinishOpeningAnimation() {
  if (opening_done_) return;
  opening_done_ = true;
  if (opening_picture_) {
    ::DeleteObject(opening_picture_);
    opening_picture_ = nullptr;
  }
  if (opening_rect_.right > opening_rect_.left)
    ::SetWindowPos(hwnd(), nullptr, opening_rect_.left, opening_rect_.top,
                   opening_rect_.right - opening_rect_.left,
                   opening_rect_.bottom - opening_rect_.top, SWP_NOZORDER | SWP_NOACTIVATE);
  if (layered_painting()) {
    // Repaints asked for during the animation were held back; this one
    // covers them all, and later changes post their own again.
    repaint_posted_ = false;
    dirty_ = {};
    LayeredRepaint(100);
    if (!settings_.silent) TheUiResponsiveness().FirstPaint();
  }
  OnWindowCreated();
}

bool CWebGameWindowEx::OpeningAnimationRunning() const {
  return created_ && !opening_done_ && opening_counter_ > 0;
}

// --- Picture area and carousel ------------------------------------------------------

void CWebGameWindowEx::PaintUnderElements(HDC dc, int, int) {
  HMODULE module = options_.resource_module ? options_.resource_module : ::GetModuleHandleW(nullptr);
  auto& gdi = ui::CGDIResource::Instance();
  if (state_.stage == 1 || state_.stage == 5) {
    if (HBITMAP backup = gdi.ImageFromResourceCached(module, L"INSTALL_BACKUP", ui::kImageResourceType))
      gdi.BlitWhole(dc, backup, ToPixels({6, 6, 646, 262}), ui::kBlitAlpha, 255);
    return;
  }
  const RECT area = ToPixels({6, 6, 646, 366});
  const int index = settings_.rotating_animation ? carousel_.index : 1;
  HBITMAP current = InstallingPicture(index);
  if (!carousel_.fading || !settings_.rotating_animation) {
    if (current) gdi.BlitWhole(dc, current, area, ui::kBlitAlpha, 255);
    return;
  }
  const int previous_index = index == 1 ? kCarouselPictures : index - 1;
  if (HBITMAP previous = InstallingPicture(previous_index))
    gdi.BlitWhole(dc, previous, area, ui::kBlitAlpha, 255);
  if (current) gdi.BlitWhole(dc, current, area, ui::kBlitAlpha, carousel_.alpha);
}

namespace {
const wchar_t* const kInstallingPictures[kCarouselPictures] = {L"APP", L"APP1", L"APP2", L"APP3"};
}  // namespace

HBITMAP CWebGameWindowEx::InstallingPicture(int index) {
  if (index < 1 || index > kCarouselPictures) return nullptr;
  {
    std::lock_guard<std::mutex> hold(pictures_lock_);
    if (HBITMAP preloaded = installing_pictures_[index - 1]) return preloaded;
  }
  HMODULE module = options_.resource_module ? options_.resource_module : ::GetModuleHandleW(nullptr);
  return ui::CGDIResource::Instance().ImageFromResourceCached(module, kInstallingPictures[index - 1],
                                                              ui::kImageResourceType);
}

void CWebGameWindowEx::PreloadInstallingPictures() {
  HMODULE module = options_.resource_module ? options_.resource_module : ::GetModuleHandleW(nullptr);
  const int count = settings_.rotating_animation ? kCarouselPictures : 1;
  for (int i = 0; i < count; ++i) {
    {
      std::lock_guard<std::mutex> hold(pictures_lock_);
      if (installing_pictures_[i]) continue;
    }
    // The uncached decode keeps no state of the toolkit's (GDI+ itself is
    // safe across threads), so it may run here; the handle is the window's.
    HBITMAP picture = ui::CGDIResource::Instance().ImageFromResource(
        module, kInstallingPictures[i], MAKEINTRESOURCEW(ui::kImageResourceType));
    if (!picture) continue;
    std::lock_guard<std::mutex> hold(pictures_lock_);
    if (installing_pictures_[i]) {
      ::DeleteObject(picture);
    } else {
      installing_pictures_[i] = picture;
    }
  }
}

void CWebGameWindowEx::CarouselStep() {
  if (closing_ || state_.stage == 5 || !hwnd()) return;
  const int delay_ms = StepCarousel(&carousel_);
  // Only the picture area changes: a dirty-part repaint, not the whole window.
  if (!OpeningAnimationRunning()) (void)AddDirty(ToPixels({6, 6, 646, 366}));
  PostToUi([this]() { CarouselStep(); }, delay_ms);
}

}  // namespace session
