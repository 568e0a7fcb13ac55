// Decisions of the window host that need no window: where the window opens, how tall it may
// grow, how fast frames run, and what the simulated mouse of shot mode does on each frame.
#pragma once

#include <optional>
#include <vector>

#include "host_options.h"

namespace ui {

struct IRect {
  long left = 0, top = 0, right = 0, bottom = 0;
  long width() const { return right - left; }
  long height() const { return bottom - top; }
};

// The rectangle handed over by the program that started this one ("RAVEK_FROM",
// "left,top,right,bottom"); nothing when malformed or empty (left not below right).
std::optional<IRect> parse_start_rect(const char* text);

struct Placement {
  long x = 0, y = 0;
  bool has_from = false;
  float from_a[2] = {0, 0};  // the start rectangle in the new window's client coordinates
  float from_b[2] = {0, 0};
};

// A w x h window grown out of `from` (centred on it, clamped into the work area), or centred
// in the work area without one.
Placement place_window(long w, long h, const IRect& work, const std::optional<IRect>& from);

// The window's new top when its height becomes `h`: kept, unless the window would leave the
// work area. `h` itself is first clipped to the work area's height.
struct HeightChange {
  long top = 0, height = 0;
};
HeightChange change_height(long top, long h, const IRect& work);

// Frames per second to pace to; 0 means no pacing (vsync or as fast as possible).
// A morph into the bar and back presents nothing (its pictures go to a layer window), so
// nothing but this rate holds it to the display's: `display_hz` (0 unknown: 60).
struct PaceInputs {
  bool motion = false, shot = false, animating = false, focused = true;
  int fps_cap = 60;
  bool morphing = false;
  int display_hz = 0;
};
int frame_rate(const PaceInputs& in);

// The simulated mouse of one shot-mode frame, in pixels.
struct SimMouse {
  bool move = false;
  float x = 0, y = 0;
  int button = -1;  // -1 no change, 1 left button down, 0 left button up
};
SimMouse simulated_mouse(const HostOptions& opt, int frame, float scale);

// Handing the screen to another program of ours: the window that started it waits for the
// other program's window before it goes, so the user never sees both or neither. It waits
// while the other program runs without a window, for at most kHandOverSeconds (a slow start
// still gets the screen); a program that ended without showing one leaves us in place.
enum class HandOver { wait, leave, stay };
inline constexpr double kHandOverSeconds = 4;
HandOver hand_over_step(bool other_window_shown, bool other_running, double waited_seconds);

// How long the frames of a shot took to build and submit: the median, the 90th percentile
// and the longest, in the unit given (all 0 for no frames).
struct FrameTimes {
  double median = 0, p90 = 0, max = 0;
};
FrameTimes summarize_frames(std::vector<double> times);

}  // namespace ui
