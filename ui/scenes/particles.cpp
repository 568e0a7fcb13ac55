// Dust and snow over a faint fixed grid: dust drifts in slowly turning directions and
// twinkles, snow falls and sways in the wind. Both are pushed by the cursor and ripples
// and light up while pushed.
#include <algorithm>
#include <cmath>

#include "draw.h"
#include "react.h"
#include "scenes.h"
#include "theme.h"

namespace ui::bg {

namespace {

void new_particle(Particle& q, const Frame& f, Rng& rng, bool snow) {
  const float r = 0.25f + 0.75f * rng.next();
  q.pos = {rng.next() * f.w, rng.next() * f.h};
  q.push = {0, 0};
  if (snow) {
    const float vx = (rng.next() - 0.5f) * 0.2f;
    q.vel = {vx, (0.8f + 0.3f * rng.next()) * r + 0.3f};
    q.size = 0.7f + 2.3f * r;
    q.alpha = 0.18f + 0.67f * r;
  } else {
    const float sp = 0.06f + 0.16f * r, dir = rng.next() * 6.28f;
    q.vel = {sp * std::cos(dir), sp * std::sin(dir)};
    q.size = 0.5f + 1.4f * r;
    q.alpha = 0.22f + 0.6f * r;
  }
  q.phase = rng.next() * 6.28f;
  q.seed = r;
}

float wrap(float v, float lo, float hi) {
  if (v < lo) return hi - (lo - v);
  if (v > hi) return lo + (v - hi);
  return v;
}

}  // namespace

int ParticleScene::target(float count, bool snow) {
  return std::clamp(static_cast<int>(std::lround((snow ? 170.0f : 130.0f) * count)), 1, snow ? 380 : 300);
}

void draw_faint_grid(const Frame& f, ImDrawList* list) {
  const float c = 46 * f.s, in = 0.076f * c;
  const int cols = static_cast<int>(std::floor(f.w / c)), rows = static_cast<int>(std::floor(f.h / c));
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= cols; ++i) {
      const ImVec2 a{static_cast<float>(i) * c + in, static_cast<float>(j) * c + in};
      list->AddRect(a, {a.x + c - 2 * in, a.y + c - 2 * in}, white(10), 0, 0, 1);
    }
}

void ParticleScene::update(const Frame& f, Rng& rng, bool snow) {
  const Params p = Params::of(snow ? Bg::Snow : Bg::Dust);
  const auto want = static_cast<std::size_t>(target(p.count, snow));
  if (particles.size() > want) particles.resize(want);
  while (particles.size() < want) {
    particles.emplace_back();
    new_particle(particles.back(), f, rng, snow);
  }
  for (Particle& q : particles) {
    if (look.react) react_push(q.pos, q.push, f.dt, 0.8f * q.seed + 0.4f);
    q.phase += 0.01f * p.speed * f.step;
    ImVec2 sway{0, 0};
    if (snow) {
      sway.x = 0.3f * p.intensity * q.seed * std::sin(q.phase);
    } else {
      const float turn = 0.006f * p.intensity * f.step * std::sin(0.7f * q.phase + 11 * q.seed);
      const float c = std::cos(turn), s = std::sin(turn);
      q.vel = {q.vel.x * c - q.vel.y * s, q.vel.x * s + q.vel.y * c};
    }
    const float move = p.speed * f.step * f.s;
    q.pos.x = wrap(q.pos.x + (q.vel.x + sway.x) * move + q.push.x * f.dt, -5, f.w + 5);
    q.pos.y = wrap(q.pos.y + (q.vel.y + sway.y) * move + q.push.y * f.dt, -5, f.h + 5);
  }
}

void ParticleScene::draw(const Frame& f, ImDrawList* list, bool snow) const {
  const Params p = Params::of(snow ? Bg::Snow : Bg::Dust);
  draw_faint_grid(f, list);
  if (look.react) draw_rings(list, p.bright);
  const bool ripples = look.react && g_react.count > 0;
  for (const Particle& q : particles) {
    const float twinkle = snow ? 1 : 1 - 0.5f * p.intensity * (0.5f - 0.5f * std::sin(3 * q.phase));
    const float pushed = std::sqrt(q.push.x * q.push.x + q.push.y * q.push.y);
    const float g = std::min(1.0f, 0.6f * pushed / (500 * f.s) + (ripples ? wave_at(q.pos) * look.react_strength : 0));
    const float a = std::min(1.0f, p.bright * (twinkle * q.alpha + 0.9f * g));
    const float rho = (1 + 0.6f * g) * q.size * f.s * p.size;
    if (p.glow > 0.01f) radial(list, q.pos, (3 + 3 * p.glow) * rho, white_f(0.22f * a * std::min(1.0f, p.glow)), 12);
    list->AddCircleFilled(q.pos, rho, white_f(a), 10);
  }
}

}  // namespace ui::bg
