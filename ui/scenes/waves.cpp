// Waves: horizontal lines flowing in slow sines. The cursor lifts the lines under it,
// clicks send ripples along them, and a glint runs along each line.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "draw.h"
#include "react.h"
#include "scenes.h"
#include "theme.h"

namespace ui::bg {

void WavesScene::clear() {
  lift.clear();
  pts.clear();
  glint.clear();
  lines = samples = 0;
}

void WavesScene::update(const Frame& f) {
  const Params p = Params::of(Bg::Waves);
  const float s = f.s;
  lines = std::clamp(static_cast<int>(std::lround(16 * p.count)), 1, 32);
  samples = static_cast<int>(std::floor((f.w + 20 * s) / (10 * s))) + 1;
  const auto total = static_cast<std::size_t>(lines) * static_cast<std::size_t>(samples);
  if (lift.size() != total) {
    lift.assign(total, 0.0f);
    pts.resize(total);
    glint.resize(total);
  }
  const Reactions& r = g_react;
  const bool cursor = look.react && look.react_cursor && r.cursor_valid();
  const bool ripples = look.react && r.count > 0;
  const float top = 30 * s * look.react_strength;
  const float rise = 1 - std::exp(-9 * f.dt), fall = 1 - std::exp(-1.5f * f.dt);
  const float sx = 85 * s * look.react_size, sy = 75 * s * look.react_size;
  const float band = 80 * s * look.react_size, wl = 46 * s;
  const float ts = f.time * p.speed;
  for (int i = 0; i < lines; ++i) {
    const float fi = static_cast<float>(i);
    const float y0 = (fi + 0.5f) * f.h / static_cast<float>(lines);
    const float amp = (10 + 8 * std::sin(1.7f * fi)) * s * p.size;
    for (int k = 0; k < samples; ++k) {
      const std::size_t at = static_cast<std::size_t>(i) * static_cast<std::size_t>(samples) + static_cast<std::size_t>(k);
      const float x = -10 * s + 10 * s * static_cast<float>(k);
      float y = y0 + amp * std::sin(0.7f * fi + 0.006f * x / s + 0.8f * ts) +
                6 * s * p.size * std::sin(0.017f * x / s - 1.3f * ts + fi);
      float b = 0;
      float& l = lift[at];
      if (cursor) {
        const float dx = (x - r.cur.x) / sx, dy = (y - r.cur.y) / sy;
        const float want = top * std::exp(-0.5f * (dx * dx + dy * dy));
        l += (want - l) * (want > l ? rise : fall);
      } else {
        l += (0 - l) * fall;
      }
      y -= l;
      b = 0.45f * l / top;
      if (ripples) {
        float sum = 0;
        for (int n = 0; n < r.count; ++n) {
          const Wave& w = r.waves[n];
          const float d = std::sqrt((x - w.pos.x) * (x - w.pos.x) + (y - w.pos.y) * (y - w.pos.y));
          const float u = d - 340 * s * look.react_size * w.t;
          if (std::fabs(u) > 2.5f * band) continue;
          sum += std::exp(-(u / band) * (u / band)) * std::sin(2 * std::numbers::pi_v<float> * u / wl) *
                 wave_fade(w) * w.strength;
        }
        y += sum * 9 * s * look.react_strength;
        b += 0.8f * std::fabs(sum) * look.react_strength;
      }
      pts[at] = {x, y};
      glint[at] = b;
    }
  }
}

void WavesScene::draw(const Frame& f, ImDrawList* list) const {
  const Params p = Params::of(Bg::Waves);
  const float s = f.s;
  const float k = std::min(1.0f, 0.45f * p.bright * p.intensity);
  for (int i = 0; i < lines; ++i) {
    const ImVec2* line = pts.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(samples);
    const float* b = glint.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(samples);
    list->AddPolyline(line, samples, white_f(std::min(1.0f, 0.1f * p.bright)), 0, 1);
    if (look.react)
      for (int n = 1; n < samples; ++n)
        if (b[n] > 0.02f) list->AddLine(line[n - 1], line[n], white_f(std::min(1.0f, 0.7f * b[n] * p.bright)), 1.6f * s);
    if (k < 0.01f) continue;
    const float hx = std::fmod(263 * static_cast<float>(i) * s + 70 * s * f.time * p.speed, f.w + 480 * s) - 240 * s;
    for (int n = 1; n < samples; ++n) {
      const float d = std::fabs(line[n].x - hx);
      if (d >= 240 * s) continue;
      const float u = 1 - d / (240 * s);
      list->AddLine(line[n - 1], line[n], white_f(k * u * u), 1.5f * s);
    }
  }
}

}  // namespace ui::bg
