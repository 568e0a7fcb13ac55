// Souls: glowing heads with soft trails, cruising and wandering over a still star field.
// The cursor pushes them aside; holding the left button gathers them into orbits around
// it, charging those close by, and letting go flings each one straight away.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "draw.h"
#include "imgui_internal.h"
#include "react.h"
#include "scenes.h"
#include "theme.h"

namespace ui::bg {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float wrap_angle(float a) {
  a = std::fmod(a + kPi, 2 * kPi);
  if (a < 0) a += 2 * kPi;
  return a - kPi;
}

void new_comet(Comet& c, const Frame& f, Rng& rng) {
  c = Comet{};
  c.pos = {rng.next() * f.w, rng.next() * f.h};
  c.heading = rng.next() * 6.28f;
  c.cruise = 80 + 80 * rng.next();
  c.radius = 2 + 1.8f * rng.next();
  c.depth = 0.4f + 0.6f * rng.next();
  c.ph1 = rng.next() * 6.28f;
  c.ph2 = rng.next() * 6.28f;
  c.orbit = rng.next() * 6.28f;
}

// Damps the part of the velocity leaving through one edge and pulls it back in; `out` is
// +1 when the edge lies in the positive direction of the axis.
void edge_pull(float& v, float frac, float out, float s, float dt) {
  if (frac <= 0) return;
  if (v * out > 0) v *= std::exp(-(20 * frac + 7) * dt);
  v -= out * 1100 * s * frac * frac * dt;
}

bool trail_gone(const Comet& c, const Frame& f) {
  const float m = 30 * f.s;
  for (int i = 0; i < c.trail_n; ++i) {
    const ImVec2 p = c.trail[static_cast<std::size_t>(i)];
    if (p.x > -m && p.x < f.w + m && p.y > -m && p.y < f.h + m) return false;
  }
  return true;
}

}  // namespace

int SoulsScene::target(const Frame& f, float count) {
  const float base = f.w * f.h / (130000 * f.s * f.s) + 12;
  return std::clamp(static_cast<int>(std::lround(base * count)), 1, 40);
}

void SoulsScene::clear() {
  comets.clear();
  stars.clear();
}

void SoulsScene::respawn(Comet& c, const Frame& f, Rng& rng) const {
  const int side = std::min(3, static_cast<int>(rng.next() * 4));
  const float along = rng.next(), out = 40 * f.s;
  switch (side) {
    case 0: c.pos = {-out, along * f.h}; break;
    case 1: c.pos = {f.w + out, along * f.h}; break;
    case 2: c.pos = {along * f.w, -out}; break;
    default: c.pos = {along * f.w, f.h + out}; break;
  }
  c.heading = std::atan2(f.h / 2 - c.pos.y, f.w / 2 - c.pos.x) + (rng.next() - 0.5f) * 1.4f;
  c.vel = {0, 0};
  c.trail_n = 0;
  c.charge = 0;
}

// Wander and the reactions: ripples, the held mouse, the cursor, the release burst.
void SoulsScene::steer(Comet& c, const Frame& f, const Params& p, Rng& rng) const {
  const Reactions& r = g_react;
  const float dt = f.dt, s = f.s;
  c.heading += (0.32f * std::sin(c.ph1 + 0.21f * f.time) + 0.18f * std::sin(c.ph2 + 0.57f * f.time)) * dt * p.speed;
  if (look.react) {
    ImVec2 dir;
    if (r.count > 0 && wave_at(c.pos, &dir) > 0.001f) {
      const float k = 2200 * s * look.react_strength * dt;
      c.vel.x += dir.x * k;
      c.vel.y += dir.y * k;
    }
    if (r.hold) {
      c.orbit += (2 + 1.5f * c.depth) * dt;
      const ImVec2 to{r.hold_p.x - c.pos.x, r.hold_p.y - c.pos.y};
      const float close = std::max(0.0f, 1 - std::sqrt(to.x * to.x + to.y * to.y) / (500 * s));
      c.charge = std::min(1.0f, c.charge + (0.6f + 2.4f * close) * dt * std::min(1.5f, look.react_strength));
      const float rad = (14 + 34 * (1 - c.depth)) * s * look.react_size;
      const ImVec2 op{r.hold_p.x + rad * std::cos(c.orbit), r.hold_p.y + rad * std::sin(c.orbit)};
      const float k = 1 - std::exp(-(6 * c.charge + 1.2f) * dt);
      c.vel.x += k * (5.5f * (op.x - c.pos.x) - c.vel.x);
      c.vel.y += k * (5.5f * (op.y - c.pos.y) - c.vel.y);
    } else if (look.react_cursor && r.cursor_valid()) {
      const ImVec2 v{c.pos.x - r.cur.x, c.pos.y - r.cur.y};
      const float d = std::sqrt(v.x * v.x + v.y * v.y) + 0.001f, reach = 130 * s * look.react_size;
      if (d < reach) {
        const float u = 1 - d / reach, k = u * u * 900 * s * look.react_strength * dt / d;
        c.vel.x += k * v.x;
        c.vel.y += k * v.y;
      }
    }
    if (r.release && c.charge > 0.02f) {
      const ImVec2 v{c.pos.x - r.hold_p.x, c.pos.y - r.hold_p.y};
      const float d = std::sqrt(v.x * v.x + v.y * v.y);
      const ImVec2 dir1 = d < 1 ? ImVec2{std::cos(c.orbit), std::sin(c.orbit)} : ImVec2{v.x / d, v.y / d};
      const float sp = (650 + 650 * rng.next()) * s * look.react_strength * std::sqrt(c.charge);
      c.vel = {dir1.x * sp, dir1.y * sp};
      c.heading = std::atan2(dir1.y, dir1.x);
      c.charge = 0;
    }
  }
}

void SoulsScene::update(const Frame& f, Rng& rng) {
  const Params p = Params::of(Bg::Souls);
  const float s = f.s, dt = f.dt;
  if (stars.empty()) {
    const int n = std::min(160, static_cast<int>(std::floor(f.w * f.h / (9000 * s * s))));
    for (int i = 0; i < n; ++i)
      stars.push_back({{rng.next() * f.w, rng.next() * f.h}, 0.05f + 0.17f * rng.next(), rng.next() * 6.28f});
  }
  const auto want = static_cast<std::size_t>(target(f, p.count));
  if (comets.size() != want) {
    if (comets.size() > want) comets.resize(want);
    while (comets.size() < want) {
      comets.emplace_back();
      new_comet(comets.back(), f, rng);
    }
    std::stable_sort(comets.begin(), comets.end(), [](const Comet& a, const Comet& b) { return a.depth < b.depth; });
  }
  const Reactions& r = g_react;
  const float m = 0.12f * std::min(f.w, f.h) + 20 * s;
  for (Comet& c : comets) {
    steer(c, f, p, rng);
    float k = 1;
    if (!r.hold) {
      c.charge = std::max(0.0f, c.charge - 3 * dt);
      const float fl = (m - c.pos.x) / m, fr = (c.pos.x - f.w + m) / m;
      const float ft = (m - c.pos.y) / m, fb = (c.pos.y - f.h + m) / m;
      edge_pull(c.vel.x, fl, -1, s, dt);
      edge_pull(c.vel.x, fr, 1, s, dt);
      edge_pull(c.vel.y, ft, -1, s, dt);
      edge_pull(c.vel.y, fb, 1, s, dt);
      const float big = std::max({fl, fr, ft, fb});
      if (big > 0) {
        const float aim = std::atan2(f.h / 2 - c.pos.y, f.w / 2 - c.pos.x) + 0.6f * std::sin(c.ph1);
        c.heading += (1 - std::exp(-(5 * big + 1.2f) * dt)) * wrap_angle(aim - c.heading);
      }
      k = std::exp(-1.7f * dt);
    }
    const float lim = 2400 * s;
    c.vel.x = std::clamp(k * c.vel.x, -lim, lim);
    c.vel.y = std::clamp(k * c.vel.y, -lim, lim);
    const float cruise = (1 - c.charge) * c.cruise * c.depth * p.speed * s * dt;
    c.pos.x += std::cos(c.heading) * cruise + c.vel.x * dt;
    c.pos.y += std::sin(c.heading) * cruise + c.vel.y * dt;

    c.trail_t += dt;
    if (c.trail_t >= 1.7f * p.tail / kTrailMax) {
      c.trail_t = 0;
      const int n = std::min(c.trail_n, kTrailMax - 1);
      std::move_backward(c.trail.begin(), c.trail.begin() + n, c.trail.begin() + n + 1);
      c.trail[0] = c.pos;
      c.trail_n = n + 1;
    }
    const float out = 30 * s;
    const bool outside = c.pos.x < -out || c.pos.x > f.w + out || c.pos.y < -out || c.pos.y > f.h + out;
    if (!r.hold && outside && trail_gone(c, f)) respawn(c, f, rng);
    c.fade = std::min(1.0f, c.fade + dt / 1.2f);
  }
}

void ribbon(ImDrawList* list, const ImVec2* pts, int n, float width, float alpha) {
  if (n < 2 || alpha < 0.004f) return;
  const ImVec2 uv = list->_Data->TexUvWhitePixel;
  list->PrimReserve((n - 1) * 12, n * 3);
  const unsigned base = list->_VtxCurrentIdx;
  for (int j = 0; j < n - 1; ++j) {
    // Per point: left edge, right edge, centre.
    const unsigned l0 = base + 3 * static_cast<unsigned>(j), r0 = l0 + 1, c0 = l0 + 2;
    const unsigned l1 = l0 + 3, r1 = l1 + 1, c1 = l1 + 2;
    const unsigned tri[12] = {l0, l1, c1, l0, c1, c0, r0, c0, c1, r0, c1, r1};
    for (unsigned i : tri) list->PrimWriteIdx(static_cast<ImDrawIdx>(i));
  }
  const ImU32 edge = white(0);
  for (int j = 0; j < n; ++j) {
    const float b = 1 - static_cast<float>(j) / static_cast<float>(n - 1);
    const ImVec2 a = pts[std::min(j + 1, n - 1)], z = pts[std::max(j - 1, 0)];
    const ImVec2 t{a.x - z.x, a.y - z.y};
    const float tl = std::sqrt(t.x * t.x + t.y * t.y);
    const ImVec2 nrm = tl < 0.0001f ? ImVec2{0, 1} : ImVec2{-t.y / tl, t.x / tl};
    const float hw = width / 2 * std::pow(b, 0.7f);
    const ImVec2 p = pts[j];
    list->PrimWriteVtx({p.x + hw * nrm.x, p.y + hw * nrm.y}, uv, edge);
    list->PrimWriteVtx({p.x - hw * nrm.x, p.y - hw * nrm.y}, uv, edge);
    list->PrimWriteVtx(p, uv, white_f(alpha * b * b));
  }
}

void SoulsScene::draw(const Frame& f, ImDrawList* list) const {
  const Params p = Params::of(Bg::Souls);
  const float s = f.s;
  for (const Star& st : stars)
    list->AddCircleFilled(st.pos, 0.8f * s,
                          white_f(st.bright * p.bright * (0.75f + 0.25f * std::sin(st.phase + 0.9f * f.time))), 6);
  std::array<ImVec2, kTrailMax + 1> pts;
  for (const Comet& c : comets) {
    const float n = std::min(1.0f, (0.5f + 0.5f * c.depth) * p.bright + 0.3f * c.charge) * c.fade * c.fade;
    const float rho = (1 + 0.3f * c.charge) * c.radius * c.depth * p.size * s;
    const float a = 0.55f * p.intensity * n;
    pts[0] = c.pos;
    std::copy(c.trail.begin(), c.trail.begin() + c.trail_n, pts.begin() + 1);
    ribbon(list, pts.data(), c.trail_n + 1, 7 * rho, 0.35f * a);
    ribbon(list, pts.data(), c.trail_n + 1, 2.4f * rho, a);
    if (p.glow > 0.01f) radial(list, c.pos, (4 + 6 * p.glow) * rho, white_f(0.2f * n * std::min(1.5f, p.glow)), 24);
    radial(list, c.pos, 2.6f * rho, white_f(0.6f * n), 20);
    list->AddCircleFilled(c.pos, rho, white_f(std::min(1.0f, 0.7f * n + 0.3f)), 14);
    list->AddCircleFilled(c.pos, rho / 2, white_f(std::min(1.0f, n + 0.5f)), 10);
  }
}

}  // namespace ui::bg
