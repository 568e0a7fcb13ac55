// The grid: a field of square cells. The cursor is a lamp that lights and lifts the cells
// under it, clicks spring them apart, and a few sparks light single cells by themselves.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "draw.h"
#include "easing.h"
#include "react.h"
#include "scenes.h"
#include "theme.h"

namespace ui::bg {

namespace {

constexpr float kInset = 0.076f;
constexpr float kPi = std::numbers::pi_v<float>;

void new_spark(Spark& sp, const GridScene& g, Rng& rng) {
  sp.col = std::min(g.cols - 1, static_cast<int>(rng.next() * static_cast<float>(g.cols)));
  sp.row = std::min(g.rows - 1, static_cast<int>(rng.next() * static_cast<float>(g.rows)));
  sp.t = -2.5f * rng.next();
  sp.life = 2.2f + 2.6f * rng.next();
  sp.strength = 0.6f + 0.4f * rng.next();
}

float spark_light(const Spark& sp, const Params& p) {
  if (sp.t < 0) return 0;
  const float sn = std::sin(kPi * sp.t / sp.life);
  return std::min(0.9f, sn * sn * sp.strength * 0.5f * p.intensity * p.bright);
}

}  // namespace

void GridScene::clear() {
  phase.clear();
  sparks.clear();
  cols = rows = 0;
}

void GridScene::update(const Frame& f, Rng& rng) {
  const Params p = Params::of(Bg::Grid);
  cell_ = 46 * f.s * p.size;
  const int c = static_cast<int>(std::floor(f.w / cell_)) + 1;
  const int r = static_cast<int>(std::floor(f.h / cell_)) + 1;
  if (c != cols || r != rows) {
    cols = c;
    rows = r;
    phase.resize(static_cast<std::size_t>(c) * static_cast<std::size_t>(r));
    for (float& ph : phase) ph = rng.next();
  }
  const auto target = static_cast<std::size_t>(std::clamp(static_cast<int>(std::lround(7 * p.count)), 1, 40));
  if (sparks.size() > target) sparks.resize(target);
  while (sparks.size() < target) {
    sparks.emplace_back();
    new_spark(sparks.back(), *this, rng);
  }
  for (Spark& sp : sparks) {
    sp.t += p.speed * f.dt;
    if (sp.t >= sp.life || sp.col >= cols || sp.row >= rows) new_spark(sp, *this, rng);
  }
}

void GridScene::draw_cell(ImDrawList* list, const Frame& f, const Params& p, int i, int j) const {
  const Reactions& r = g_react;
  const float c = cell_, in = kInset * c;
  ImVec2 centre{(static_cast<float>(i) + 0.5f) * c, (static_cast<float>(j) + 0.5f) * c};
  float h = 0, q = 0;
  ImVec2 dir{0, 0};
  const bool cursor = look.react && look.react_cursor && r.cursor_valid();
  if (cursor && p.glow > 0.01f) {
    const float reach = 210 * f.s * p.reach;
    const ImVec2 v{centre.x - r.cur.x, centre.y - r.cur.y};
    const float d = std::sqrt(v.x * v.x + v.y * v.y);
    if (d < reach) {
      const float fl = smoothstep(1 - d / reach);
      const float ph = phase[static_cast<std::size_t>(j) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(i)];
      h = p.glow * fl;
      q = (0.5f + 0.5f * std::sin((0.9f * ph + 1.4f) * f.time + 6.28f * ph)) * fl * std::min(1.0f, p.glow);
      if (d > 0) dir = {q * v.x / d, q * v.y / d};
    }
  }
  if (look.react && r.count > 0) {
    const float spread = 170 * f.s * look.react_size;
    ImVec2 wob{0, 0};
    for (int k = 0; k < r.count; ++k) {
      const Wave& w = r.waves[k];
      const ImVec2 v{centre.x - w.pos.x, centre.y - w.pos.y};
      const float d = std::sqrt(v.x * v.x + v.y * v.y);
      if (d <= 0) continue;
      const float e = d / spread;
      const float m = w.strength * 12 * f.s * look.react_strength * std::exp(-e * e) * std::exp(-4.5f * w.t) *
                      std::sin(15 * w.t);
      wob.x += m * v.x / d;
      wob.y += m * v.y / d;
    }
    ImVec2 wdir;
    const float wv = std::min(1.0f, wave_at(centre, &wdir) * look.react_strength);
    centre.x += wob.x;
    centre.y += wob.y;
    if (wv > 0.01f) {
      const float n = std::sqrt(wdir.x * wdir.x + wdir.y * wdir.y);
      if (n > 0) dir = {dir.x + wv * wdir.x / n, dir.y + wv * wdir.y / n};
      h = std::max(h, 0.7f * wv);
      q = std::max(q, wv);
    }
  }
  const float half = c / 2 - in;
  const ImVec2 a{centre.x - half, centre.y - half}, b{centre.x + half, centre.y + half};
  if (h < 0.01f && q < 0.01f) {
    list->AddRect(a, b, white_f(0.04f * p.bright), 0, 0, 1);
    return;
  }
  const float g = std::min(1.0f, q), k = std::min(1.0f, 0.8f * p.bright);
  const ImVec2 mc{centre.x + 7 * f.s * dir.x, centre.y + 7 * f.s * dir.y};
  const float mh = half * (1 + 0.09f * g);
  const ImVec2 ma{mc.x - mh, mc.y - mh}, mb{mc.x + mh, mc.y + mh};
  if (g > 0.03f) {
    list->AddRect(a, b, white_f(0.8f * 0.04f * p.bright), 0, 0, 1);
    const ImU32 edge = white_f((0.2f * g + 0.04f) * k);
    list->AddLine(a, ma, edge);
    list->AddLine({b.x, a.y}, {mb.x, ma.y}, edge);
    list->AddLine(b, mb, edge);
    list->AddLine({a.x, b.y}, {ma.x, mb.y}, edge);
  }
  list->AddRectFilled(ma, mb, white_f(std::min(0.34f, k * (0.2f * h + 0.06f * g))));
  list->AddRect(ma, mb, white_f(std::min(1.0f, k * (0.75f * h + 0.3f * g) + 0.04f * p.bright)), 0, 0, 1);
}

void GridScene::draw(const Frame& f, ImDrawList* list) const {
  const Params p = Params::of(Bg::Grid);
  const Reactions& r = g_react;
  if (look.react && look.react_cursor && r.cursor_valid() && p.glow > 0.01f) {
    const float reach = 210 * f.s * p.reach;
    radial(list, r.cur, 1.2f * reach, white_f(std::min(0.14f, 0.075f * p.glow)), 48);
    radial(list, r.cur, 0.45f * reach, white_f(std::min(0.12f, 0.06f * p.glow)), 32);
  }
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i) draw_cell(list, f, p, i, j);
  const float c = cell_, in = kInset * c;
  auto cell_rect = [&](int i, int j, ImVec2& a, ImVec2& b) {
    a = {static_cast<float>(i) * c + in, static_cast<float>(j) * c + in};
    b = {static_cast<float>(i + 1) * c - in, static_cast<float>(j + 1) * c - in};
  };
  for (const Spark& sp : sparks) {
    const float fl = spark_light(sp, p);
    if (fl < 0.01f) continue;
    ImVec2 a, b;
    cell_rect(sp.col, sp.row, a, b);
    list->AddRectFilled(a, b, white_f(0.22f * fl));
    list->AddRect(a, b, white_f(0.04f * p.bright + fl), 0, 0, 1);
    const int nb[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& d : nb) {
      cell_rect(sp.col + d[0], sp.row + d[1], a, b);
      list->AddRect(a, b, white_f(0.25f * fl + 0.04f * p.bright), 0, 0, 1);
    }
  }
}

}  // namespace ui::bg
