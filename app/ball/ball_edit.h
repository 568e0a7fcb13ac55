// The Ball page's editor of user presets, without the drawing: the dial's angle under the
// mouse, picking, adding, moving and removing rays, a new preset made from the selected
// one, and the name a rename keeps. The page (page_ball.cpp) draws and calls these.
#pragma once

#include <string>
#include <vector>

#include "ball_preset.h"

namespace rvapp {

inline constexpr int kDialSnapDeg = 4;  // within this of a snap angle the dial snaps to it
inline constexpr int kDialPickDeg = 8;  // a ray within this of the mouse is picked

// The dial in a box (pixels): its centre on the base line and its radius, leaving room for
// the angle labels beyond the arc.
struct Dial {
  float cx = 0, cy = 0, r = 0;
};
Dial dial_in(float x0, float y0, float x1, float y1, float scale);
// The point at `angle` on a circle of radius `r` around the dial's centre.
void dial_point(const Dial& d, int angle, float r, float& x, float& y);

// The dial's angle for a point (x, y) relative to its centre, y down: 0 straight up,
// negative to the left, bounded to -90..90, rounded, snapped to the five snap angles.
int dial_angle(float x, float y);
// The ray nearest to `angle` within kDialPickDeg, or -1.
int nearest_ray(const std::vector<int>& rays, int angle);
// Adds a ray unless there are 10 already or one has that angle; its index, or -1.
int add_ray(std::vector<int>& rays, int angle);
// Moves ray `i` to `angle` unless another ray is there already.
bool move_ray(std::vector<int>& rays, int i, int angle);
// Removes ray `i` while more than one remains.
bool remove_ray(std::vector<int>& rays, int i);
// What a rename keeps: ";", CR and LF dropped, trailing blanks removed.
std::string clean_preset_name(const std::string& name);
// A new user preset from the selected one: its rays without duplicates and its order, all
// at full strength; for a preset without rays ("Random"), the five snap angles taken at
// random. `name` is "Preset %d" in the current language.
BallPreset new_ball_preset(const BallPreset& from, const std::string& name);

}  // namespace rvapp
