// The six background scenes: a reactive grid, drifting wireframe cubes, flowing lines,
// dust, snow and souls (comets over a star field). Each keeps a list of entities that is
// resized toward its target count every frame, advanced with the frame's step, pushed by
// the reactions of react.h and drawn in white on the GUI's background layer.
//
// Scenes are split into update (state only, the one place that draws random numbers) and
// draw (reads the state, writes the draw list), so that tests drive them with a fake clock
// and a seeded generator and count what they hold. Lists only grow to their caps and are
// reused: after the first frames at a size nothing is allocated.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "imgui.h"
#include "look.h"
#include "react.h"

namespace ui::bg {

// One frame as the scenes see it.
struct Frame {
  float dt = 0;     // seconds, at most 0.05
  float step = 0;   // movement in 60 Hz steps, at most 4
  float time = 0;   // GUI clock, seconds
  float w = 0, h = 0;
  float s = 1;      // interface scale
};

// Uniform values in 0..1 from a fixed seed: the same frames give the same pictures.
class Rng {
 public:
  Rng() = default;
  explicit Rng(std::uint64_t seed) : x_(seed ? seed : 1) {}
  float next() {
    x_ ^= x_ >> 12;
    x_ ^= x_ << 25;
    x_ ^= x_ >> 27;
    return static_cast<float>((x_ * 0x2545F4914F6CDD1Dull) >> 40) * (1.0f / 16777216.0f);
  }

 private:
  std::uint64_t x_ = 0x9E3779B97F4A7C15ull;
};

// The current background's parameters, read from ui::look.
struct Params {
  float bright, intensity, count, speed, size, glow, tail, reach;
  static Params of(Bg bg);
};

// [SECTION] Grid
struct Spark {
  int col, row;
  float t, life, strength;
};
struct GridScene {
  std::vector<float> phase;  // one per cell
  int cols = 0, rows = 0;
  std::vector<Spark> sparks;
  void clear();
  void update(const Frame& f, Rng& rng);
  void draw(const Frame& f, ImDrawList* list) const;
  float cell() const { return cell_; }

 private:
  float cell_ = 46;
  void draw_cell(ImDrawList* list, const Frame& f, const Params& p, int i, int j) const;
};

// [SECTION] Cubes
struct Cube {
  ImVec2 pos, drift, push;
  float size, depth;
  float a1, a2, w1, w2;  // rotation angles and angular velocities
};
struct CubesScene {
  std::vector<Cube> cubes;
  void clear() { cubes.clear(); }
  void update(const Frame& f, Rng& rng);
  void draw(const Frame& f, ImDrawList* list) const;
  static int target(const Frame& f, float count);
};

// [SECTION] Waves
struct WavesScene {
  std::vector<float> lift;  // lines × samples
  std::vector<ImVec2> pts;  // this frame's sample points, same layout
  std::vector<float> glint; // this frame's reaction brightness per sample
  int lines = 0, samples = 0;
  void clear();
  void update(const Frame& f);
  void draw(const Frame& f, ImDrawList* list) const;
};

// [SECTION] Dust and snow
struct Particle {
  ImVec2 pos, vel, push;
  float size, alpha, phase, seed;
};
struct ParticleScene {
  std::vector<Particle> particles;
  void clear() { particles.clear(); }
  void update(const Frame& f, Rng& rng, bool snow);
  void draw(const Frame& f, ImDrawList* list, bool snow) const;
  static int target(float count, bool snow);
};
// The faint fixed grid under dust and snow.
void draw_faint_grid(const Frame& f, ImDrawList* list);

// [SECTION] Souls
inline constexpr int kTrailMax = 40;
struct Comet {
  ImVec2 pos, vel;
  float heading, cruise, radius, depth, ph1, ph2, fade, charge, orbit;
  std::array<ImVec2, kTrailMax> trail;  // newest first
  int trail_n;
  float trail_t;
};
struct Star {
  ImVec2 pos;
  float bright, phase;
};
struct SoulsScene {
  std::vector<Comet> comets;
  std::vector<Star> stars;
  void clear();
  void update(const Frame& f, Rng& rng);
  void draw(const Frame& f, ImDrawList* list) const;
  static int target(const Frame& f, float count);

 private:
  void steer(Comet& c, const Frame& f, const Params& p, Rng& rng) const;
  void respawn(Comet& c, const Frame& f, Rng& rng) const;
};
// A soft strip through `pts`, brightest along its centre, narrowing and fading to the end.
void ribbon(ImDrawList* list, const ImVec2* pts, int n, float width, float alpha);

// [SECTION] All of them
struct Scenes {
  GridScene grid;
  CubesScene cubes;
  WavesScene waves;
  ParticleScene particles;
  SoulsScene souls;
  void clear();
  // Advances the scene of kind `bg` by one frame and, with a list, draws it.
  void run(Bg bg, const Frame& f, Rng& rng, ImDrawList* list);
  // How many entities the scene holds now (cells and sparks, lines × samples, stars and souls).
  int entities(Bg bg) const;
};

// One frame's input to the whole background, as the window reports it.
struct Input {
  float delta = 0;  // seconds since the last frame
  float time = 0;
  ImVec2 display{0, 0};
  float s = 1;
  ImVec2 mouse{kFarAway, kFarAway};
  bool mouse_valid = false;
  bool left_down = false;
};

// Everything a background keeps between frames.
struct State {
  Scenes scenes;
  Rng rng;
  int scene_bg = 7;  // none yet: the first frame builds
  ImVec2 scene_size{0, 0};
};
extern State g_state;

// The common part of a frame (timing, rebuild on a change of kind or size, ripples'
// age, the held mouse and the cursor velocity), then the scene. `list` may be null.
void frame(const Input& in, ImDrawList* list);

}  // namespace ui::bg
