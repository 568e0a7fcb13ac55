// Cubes: wireframe cubes drifting upward and turning slowly; pushes from the cursor and
// ripples shove them and make them spin and brighten for a moment.
#include <algorithm>
#include <cmath>

#include "draw.h"
#include "react.h"
#include "scenes.h"
#include "theme.h"

namespace ui::bg {

namespace {

void new_cube(Cube& c, const Frame& f, Rng& rng) {
  c.pos = {rng.next() * f.w, rng.next() * f.h};
  c.drift = {0, -0.1f - 0.2f * rng.next()};
  c.push = {0, 0};
  c.size = 14 + 38 * rng.next();
  c.depth = 0.3f + 0.7f * rng.next();
  c.a1 = rng.next() * 6.28f;
  c.a2 = rng.next() * 6.28f;
  c.w1 = (rng.next() - 0.5f) * 0.01f;
  c.w2 = (rng.next() - 0.5f) * 0.012f;
}

float agitation(const Cube& c, float s) {
  return std::min(3.0f, std::sqrt(c.push.x * c.push.x + c.push.y * c.push.y) / (220 * s));
}

float wrap(float v, float lo, float hi) {
  if (v < lo) return hi - (lo - v);
  if (v > hi) return lo + (v - hi);
  return v;
}

}  // namespace

int CubesScene::target(const Frame& f, float count) {
  const float base = f.w * f.h / (52000 * f.s * f.s) + 8;
  return std::clamp(static_cast<int>(std::lround(base * count)), 1, 60);
}

void CubesScene::update(const Frame& f, Rng& rng) {
  const Params p = Params::of(Bg::Cubes);
  const auto want = static_cast<std::size_t>(target(f, p.count));
  if (cubes.size() != want) {
    if (cubes.size() > want) cubes.resize(want);
    while (cubes.size() < want) {
      cubes.emplace_back();
      new_cube(cubes.back(), f, rng);
    }
    std::stable_sort(cubes.begin(), cubes.end(), [](const Cube& a, const Cube& b) { return a.depth < b.depth; });
  }
  const float margin = 60 * f.s * p.size;
  for (Cube& c : cubes) {
    if (look.react) react_push(c.pos, c.push, f.dt, 1);
    const float a = agitation(c, f.s);
    const float move = c.depth * p.speed * f.step * f.s;
    c.pos.x += c.drift.x * move + c.push.x * f.dt;
    c.pos.y += c.drift.y * move + c.push.y * f.dt;
    const float spin = f.step * a * 5 + p.intensity * p.speed * f.step;
    c.a1 += c.w1 * spin;
    c.a2 += c.w2 * spin;
    c.pos.x = wrap(c.pos.x, -margin, f.w + margin);
    c.pos.y = wrap(c.pos.y, -margin, f.h + margin);
  }
}

void CubesScene::draw(const Frame& f, ImDrawList* list) const {
  const Params p = Params::of(Bg::Cubes);
  if (look.react) draw_rings(list, p.bright);
  static constexpr int kEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                        {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  const bool ripples = look.react && g_react.count > 0;
  for (const Cube& c : cubes) {
    const float hs = c.size * f.s * p.size * c.depth;
    const float c1 = std::cos(c.a1), s1 = std::sin(c.a1), c2 = std::cos(c.a2), s2 = std::sin(c.a2);
    ImVec2 pt[8];
    for (int i = 0; i < 8; ++i) {
      const float x = (i & 1 ? 1.0f : -1.0f) * hs, y = (i & 2 ? 1.0f : -1.0f) * hs, z = (i & 4 ? 1.0f : -1.0f) * hs;
      // Around the x axis by a1, then around the y axis by a2; seen straight on.
      const float y1 = y * c1 - z * s1, z1 = y * s1 + z * c1;
      const float x2 = x * c2 + z1 * s2;
      pt[i] = {c.pos.x + x2, c.pos.y + y1};
    }
    const float ripple = ripples ? wave_at(c.pos) * look.react_strength : 0;
    const float a = agitation(c, f.s);
    const ImU32 col =
        white_f(std::min(0.95f, p.bright * (0.35f * std::min(1.0f, 0.15f * a + ripple) + 0.22f * c.depth + 0.08f)));
    for (const auto& e : kEdges) list->AddLine(pt[e[0]], pt[e[1]], col, 1);
  }
}

}  // namespace ui::bg
