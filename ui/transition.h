// The window's show/hide transitions, without the window: how long each runs, where the
// window's image stands at a given progress (rectangle, opacity, the Old TV flash and the
// launch glow), the morph between the overlay bar and the window, and the state machine the
// frame loop drives with its clock. host_win32.cpp turns the results into window calls and
// draws; everything here is tested natively with a fake clock.
#pragma once

#include <optional>

namespace ui {

// How a change of visibility is animated.
enum class Anim { plain = 0, launch = 1, leave = 2, emerge = 3 };

// The styles of `plain` (ui::hide_anim).
enum HideStyle { kFade = 0, kZoom = 1, kSlide = 2, kOldTv = 3 };

// How the window turns into the overlay bar and back (the overlay's anim and pace options).
struct EmergeLook {
  int anim = 1;  // 0 Morph, 1 Island
  int pace = 1;  // 0 Very smooth, 1 Smooth, 2 Fast (clamped)
};

// Seconds an animation of `mode` runs; `showing` and `look` matter only to `emerge`.
float anim_seconds(Anim mode, bool showing, const EmergeLook& look);

// The ease every transition but the Island morph uses: 1 - (1 - p)^3.
float ease_out(float p);

struct FRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float w() const { return x1 - x0; }
  float h() const { return y1 - y0; }
};

// Where the window's image is drawn in one frame of `plain`, `launch` or `leave`, in client
// pixels, and how: alpha 0..1 for the image; `flash` (Old TV) a white wash over it with
// halos; `glow` (launch) a white outline with inner rings.
struct Placed {
  FRect rect;
  float alpha = 1;
  float radius = 0;
  float flash = 0;
  float glow = 0;
};

// `p` progress 0..1, `w` x `h` the client size, `s` the interface scale, `from` the start
// rectangle handed over by another program (client coordinates), if any.
Placed place_image(Anim mode, int hide_style, float p, float w, float h, float s, const std::optional<FRect>& from);

// One frame of the morph between the bar (`bar`) and the main window (`main`), both in the
// effect surface's coordinates.
struct Morph {
  FRect rect;
  float radius = 0;
  float window_alpha = 0;  // the window's image
  float bar_factor = 0;    // the bar's image, times the bar's opacity
  float fill_alpha = 0;    // the dark plate under both
  float outline_alpha = 0; // 0..1, a one-pixel white outline
  bool bar_top = false;    // the bar's image sits at the top (Island), else centred
};
// `round` and `bar_alpha` are the bar's roundness and opacity 0..1.
Morph morph(const EmergeLook& look, bool showing, float p, const FRect& bar, const FRect& main, float round,
            float bar_alpha, float s);

// The smallest rectangle that holds every frame of the morph between `bar` and `main`, in
// either direction and turned round anywhere (the Island spring overshoots the window's
// place), with a pixel to spare for the outline. The effect surface needs no more.
FRect morph_bounds(const EmergeLook& look, const FRect& bar, const FRect& main, float round, float s);

// What the window must do when a transition starts.
struct StartStep {
  bool show_window = false;   // show it (restore when minimised) and bring it to the front
  bool hide_window = false;   // hide it at once, no animation
  bool destroy_window = false;
  bool border_off = false;    // the system border would frame the image's empty edges
};

// What the window must do when a frame's progress has run out.
enum class AnimEnd { none, shown, hidden, destroy };

// The transition state of the main window: its target (`show`), its progress (`vis`, 1 fully
// shown, 0 gone) and the animation under way. A new start while one runs turns it round from
// the current progress. Times are seconds on the caller's clock.
class Transition {
 public:
  // A frame longer than this counts as this long: a stall slows the animation down rather
  // than skipping it.
  static constexpr double kMaxStep = 0.05;

  StartStep start(bool show, Anim mode, double now, bool window_visible, bool minimized);
  // Advances the progress to `now` and reports the end of the animation.
  AnimEnd step(double now);
  float seconds() const { return anim_seconds(mode_, show_, look); }

  bool show() const { return show_; }
  float vis() const { return vis_; }
  bool animating() const { return animating_; }
  Anim mode() const { return mode_; }
  // Before the first show (the launch starts from nothing), or by the bar morph.
  void set_vis(float v) { vis_ = v; }

  EmergeLook look;  // read by `emerge` durations

 private:
  bool show_ = true;
  float vis_ = 1;
  bool animating_ = false;
  Anim mode_ = Anim::plain;
  double t_ = 0;
};

}  // namespace ui
