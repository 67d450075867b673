// The main window's motions as plain arithmetic: the frames of the opening
// animation, the picture carousel's steps and the shake that refuses a close
// while installing. The window (web_game_window) runs them on its timers.
//
// Pure: no system calls; any thread.
#ifndef VYN_SESSION_WINDOW_MOTION_H_
#define VYN_SESSION_WINDOW_MOTION_H_

namespace session {

// --- Opening animation -----------------------------------------------------

inline constexpr int kOpeningTickMs = 30;
inline constexpr int kOpeningCounterStart = 10;
// The frame is enlarged by this many pixels (half on each side) while the
// picture grows inside it.
inline constexpr int kOpeningFrameGrowth = 40;
// Windows smaller than this are shown without the animation.
inline constexpr int kOpeningMinWidth = 150;
inline constexpr int kOpeningMinHeight = 110;

struct OpeningFrame {
  int size;        // pixels added to (negative: taken from) width and height
  int opacity;     // percent
  bool in_window;  // false: the picture inside the enlarged frame; true: the window itself resized
  bool last;       // the window is back at its own rectangle at full opacity
};

// The frame drawn when the counter has the value |counter| (10 at the start,
// then 9 down to 0 on the ticks).
OpeningFrame OpeningFrameFor(int counter);

// Alpha byte of |percent| opacity (percent x 2.55).
constexpr int OpacityToAlpha(int percent) { return percent * 255 / 100; }

// --- Picture carousel ------------------------------------------------------

inline constexpr int kCarouselPictures = 4;  // "APP", "APP1", "APP2", "APP3"

struct CarouselState {
  int index = 1;       // 1..4
  bool fading = false;
  int alpha = 20;
};

// One step of the carousel; returns the delay in milliseconds before the
// next step.
int StepCarousel(CarouselState* state);

// --- Shake --------------------------------------------------------------------

inline constexpr int kShakeTickMs = 45;
inline constexpr int kShakeSteps = 11;

struct Offset {
  int dx, dy;
};

// The window's offset from its place after shake step |step| (1..11): 2
// pixels left, up, right, down in turn; after the last step it is back.
Offset ShakeOffset(int step);

}  // namespace session

#endif  // VYN_SESSION_WINDOW_MOTION_H_
