// CUIAgreement: the agreement window ("UIAGREEMENT"): the licence title over
// a frame drawn at constant alpha 210, hosting CUIContents ("UICONTENT"), a
// frameless window placed at the agreement window's left + 20, top + 47 whose
// "id_static_tip2" shows the whole agreement text through its viewport.
//
// The text scrolls by itself: 600 ms after the contents window exists
// (timer 257) it moves up one pixel per 100 ms (timer 258) until it has
// moved by the limit (240 pixels; 6800 for the international edition); the
// wheel moves it 7 pixels a notch between 0 and the limit. Any left click in
// either window closes the agreement window and ends its modal run.
//
// UI thread only. CUIAgreement owns its CUIContents; the contents window is
// owned (Win32) by the agreement window and goes with it.
#ifndef VYN_UI_DIALOGS_UI_AGREEMENT_H_
#define VYN_UI_DIALOGS_UI_AGREEMENT_H_

#include <memory>

#include "ui/dialogs/dialog_logic.h"
#include "ui/dialogs/session_dialogs.h"
#include "ui/window/trans_window.h"

namespace ui {

class CUIAgreement;

class CUIContents : public CTransWindow {
 public:
  static constexpr UINT_PTR kStartTimerId = 257;
  static constexpr UINT_PTR kStepTimerId = 258;
  static constexpr int kOffsetX = 20, kOffsetY = 47;

  CUIContents(HWND agreement, bool international)
      : agreement_(agreement), scroll_(international) {}

  const AgreementScroll& scroll() const { return scroll_; }
  // The offset the text is shown at (the last position applied).
  int shown_offset() const { return shown_offset_; }
  bool step_timer_running() const { return step_timer_running_; }

 protected:
  void OnChildrenCreated() override;
  void OnWindowCreated() override;
  LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l) override;

 private:
  void ShowPosition();

  HWND agreement_;
  AgreementScroll scroll_;
  int shown_offset_ = 0;
  bool step_timer_running_ = false;
};

class CUIAgreement : public CTransWindow {
 public:
  explicit CUIAgreement(DialogContext context);
  ~CUIAgreement() override;

  // False when the agreement window could not be made; a missing contents
  // description only leaves the text out.
  [[nodiscard]] bool Create(HWND parent);
  // Null until created, or when the contents window could not be made.
  CUIContents* contents() const { return contents_.get(); }

  void Load(const TiXmlElement* xml) override;
  // The frame at constant alpha 210, then the elements.
  void PaintContent(HDC dc, int width, int height, const RECT* dirty = nullptr) override;

 protected:
  void OnChildrenCreated() override;
  void OnWindowCreated() override;
  LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l) override;

 private:
  static constexpr BYTE kFrameAlpha = 210;

  DialogContext context_;
  std::unique_ptr<CUIContents> contents_;
  HBITMAP frame_image_ = nullptr;  // shared, owned by the drawing resources
  Quad frame_corner_;
};

}  // namespace ui

#endif  // VYN_UI_DIALOGS_UI_AGREEMENT_H_
