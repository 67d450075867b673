// CWebGameWindowEx: the progress bar, its animation and the silent status.
#include "session/web_game_window.h"

#include "app/install_settings.h"
#include "session/progress_steps.h"
#include "ui/controls/progress_ctl.h"

namespace session {

void CWebGameWindowEx::SetProgress(double fraction) {
  if (!IsShownFraction(fraction)) return;
  progress_ = fraction;
  if (auto* bar = dynamic_cast<ui::CProgressCtl*>(Element(L"id_progress_download")))
    bar->SetValue(static_cast<float>(fraction));
  if (settings_.silent) silent_status_.WriteProgress(fraction);
}

void CWebGameWindowEx::AnimateProgress(double fraction) {
  // One animation at a time: the auto, silent and interactive paths each
  // start it once, and a second start while it runs is no new animation.
  if (animating_ || payload_extracted_ || closing_) return;
  animating_ = true;
  AnimateStep(fraction);
}

void CWebGameWindowEx::AnimateStep(double fraction) {
  // The animation runs on past the extraction, through the disk image and
  // until the engine installer's own progress (from 0.82) takes the bar
  // over: it then finds the bar ahead of it and stops, so it never moves
  // the bar back. It ends at 0.80 by itself, and when the session closes.
  if (!animating_ || closing_ || progress_ > fraction + 1e-9) {
    animating_ = false;
    return;
  }
  SetProgress(fraction);
  const ProgressStep step = NextProgressStep(fraction);
  if (step.stop) {
    animating_ = false;
    return;
  }
  const double next = step.next;
  PostToUi([this, next]() { AnimateStep(next); }, step.delay_ms);
}

void CWebGameWindowEx::WriteSilentStatus(const std::string& text) {
  silent_status_.WriteStatus(text);
}

}  // namespace session
