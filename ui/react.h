// How the backgrounds answer the user: ripples sent out by clicks and keys, the smoothed
// cursor velocity that pushes things aside, and the held mouse that gathers the souls.
// One instance, g_react, shared by every scene; UI thread only.
//
// Lengths are pixels; `s` is the interface scale the last frame was drawn at.
#pragma once

#include <array>

#include "imgui.h"

namespace ui::bg {

inline constexpr int kMaxWaves = 16;
inline constexpr float kWaveLife = 1.6f;    // seconds
inline constexpr float kFarAway = -1e9f;    // cursor position when there is none

struct Wave {
  ImVec2 pos;
  float t;         // age, seconds
  float strength;
};

struct Reactions {
  std::array<Wave, kMaxWaves> waves{};  // oldest first
  int count = 0;
  ImVec2 cur{kFarAway, kFarAway};  // last cursor position
  ImVec2 cur_v{0, 0};              // smoothed cursor velocity, pixels per second
  bool hold = false;               // left button held (souls gather)
  bool release = false;            // the hold ended this frame
  ImVec2 hold_p{0, 0};
  // What the last frame was drawn at: where keys land and how far ripples merge.
  float s = 1;
  ImVec2 display{0, 0};

  void clear() { count = 0; }
  // Ages every ripple; those past their life go.
  void age(float dt);
  // A ripple at `pos`, merged into a fresh one close by; only with reactions on and a
  // background drawn.
  void add(ImVec2 pos, float strength);
  bool cursor_valid() const { return cur.x > kFarAway / 2; }
};

extern Reactions g_react;

// Radius of a ripple's front and its fade (1 at birth, 0 at the end of its life).
float wave_radius(const Wave& w);
float wave_fade(const Wave& w);

// Ripple intensity at `p`; with `dir`, also the summed push direction there.
float wave_at(ImVec2 p, ImVec2* dir = nullptr);
// Moves an entity's push vector by the ripples and the moving cursor; `a` is the frame's
// time step in seconds and `k` how strongly this entity answers.
void react_push(ImVec2 p, ImVec2& push, float a, float k);
// The ripples' rings, faint and wide under a thin bright line.
void draw_rings(ImDrawList* list, float alpha);

// Where a key sits on the drawn keyboard: column 0..15 and row -1..4.4.
ImVec2 key_place(int vk);

}  // namespace ui::bg
