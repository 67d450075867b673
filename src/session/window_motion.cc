#include "session/window_motion.h"

namespace session {

OpeningFrame OpeningFrameFor(int counter) {
  switch (counter) {
    case 10: return {-100, 35, false, false};
    case 9: return {-94, 40, false, false};
    case 8: return {-77, 45, false, false};
    case 7: return {-49, 55, false, false};
    case 6: return {-10, 60, false, false};
    case 5: return {40, 65, false, false};
    case 4: return {26, 70, true, false};
    case 3: return {14, 75, true, false};
    case 2: return {6, 80, true, false};
    case 1: return {2, 90, true, false};
    default: return {0, 100, true, true};
  }
}

int StepCarousel(CarouselState* state) {
  if (!state->fading) {
    state->fading = true;
    state->index = state->index % kCarouselPictures + 1;
    state->alpha = 20;
    return 100;
  }
  if (state->alpha >= 255) {
    state->fading = false;
    return 4000;
  }
  static const int kAlphas[][2] = {{20, 50}, {50, 100}, {100, 150}, {150, 180}, {180, 220}, {220, 255}};
  int next = 255;
  for (const auto& pair : kAlphas) {
    if (state->alpha == pair[0]) next = pair[1];
  }
  state->alpha = next;
  return 100;
}

Offset ShakeOffset(int step) {
  if (step <= 0 || step >= kShakeSteps) return {0, 0};
  // One direction per step, in turn: left, up, right, down. Each step moves
  // the window by 2 pixels from where the previous left it, so the window
  // circles around its place.
  static const Offset kCycle[4] = {{-2, 0}, {-2, -2}, {0, -2}, {0, 0}};
  return kCycle[(step - 1) % 4];
}

}  // namespace session
