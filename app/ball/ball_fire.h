// Which way the next ball curve goes: the built-in and user presets by index, the choice of
// a ray from the selected one, and ball_fire, which the ball key calls on the input
// monitor thread. The shot itself is ravek::BallCurve's (engine/ball_curve.h).
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "ball_preset.h"

namespace rvapp {

// The built-in preset of index 0..11 (the default one, 7, for any other index).
BallPreset builtin_ball_preset(int index);
// The built-in or user preset of an index (user presets from kBallBuiltins); the default
// preset for an index that names none. Reads g->ball_presets: the UI thread, or a caller
// holding ball_mutex.
BallPreset ball_preset(int index);

struct BallAim {
  int angle = 0;
  int strength = 100;
};
// The next shot of a preset: a random angle from -90 to 90 when it has no rays, else a
// random ray (random order) or ray `turn` modulo their count (in turn; `turn` advances).
BallAim ball_pick(const BallPreset& p, uint64_t& turn, std::mt19937& rng);

// Fires the selected preset once, unless a shot is pending or running.
void ball_fire();

// "Left", "Up-left", "Up", "Up-right", "Right" for the five snap angles, else "30°".
std::string ball_angle_name(int angle);
// The name shown for a preset index: the built-in's name, or the user preset's own.
std::string ball_preset_name(int index);

inline constexpr int kBallAngles[5] = {-90, -45, 0, 45, 90};

}  // namespace rvapp
