// What the scenes share: their parameters, the ripples' rings, and the dispatch by kind.
#include "scenes.h"

#include <algorithm>

#include "draw.h"
#include "react.h"
#include "theme.h"

namespace ui::bg {

Params Params::of(Bg bg) {
  const auto& v = look.fx[static_cast<int>(bg)];
  return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
}

void draw_rings(ImDrawList* list, float alpha) {
  const Reactions& r = g_react;
  for (int i = 0; i < r.count; ++i) {
    const Wave& w = r.waves[i];
    const float c = std::min(1.0f, w.strength * wave_fade(w) * look.react_strength) * std::min(1.0f, alpha);
    const float rad = wave_radius(w);
    if (c < 0.01f || rad < 2) continue;
    list->AddCircle(w.pos, rad, white_f(c * 0.035f), 96, 14 * r.s * look.react_size);
    list->AddCircle(w.pos, rad, white_f(c * 0.14f), 96, 1.2f * r.s);
  }
}

void Scenes::clear() {
  grid.clear();
  cubes.clear();
  waves.clear();
  particles.clear();
  souls.clear();
}

void Scenes::run(Bg bg, const Frame& f, Rng& rng, ImDrawList* list) {
  switch (bg) {
    case Bg::Grid:
      grid.update(f, rng);
      if (list) grid.draw(f, list);
      return;
    case Bg::Cubes:
      cubes.update(f, rng);
      if (list) cubes.draw(f, list);
      return;
    case Bg::Waves:
      waves.update(f);
      if (list) waves.draw(f, list);
      return;
    case Bg::Dust:
    case Bg::Snow: {
      const bool snow = bg == Bg::Snow;
      particles.update(f, rng, snow);
      if (list) particles.draw(f, list, snow);
      return;
    }
    case Bg::Souls:
      souls.update(f, rng);
      if (list) souls.draw(f, list);
      return;
    case Bg::Off:
      return;
  }
}

int Scenes::entities(Bg bg) const {
  switch (bg) {
    case Bg::Grid: return static_cast<int>(grid.phase.size() + grid.sparks.size());
    case Bg::Cubes: return static_cast<int>(cubes.cubes.size());
    case Bg::Waves: return waves.lines * waves.samples;
    case Bg::Dust:
    case Bg::Snow: return static_cast<int>(particles.particles.size());
    case Bg::Souls: return static_cast<int>(souls.comets.size() + souls.stars.size());
    case Bg::Off: return 0;
  }
  return 0;
}

}  // namespace ui::bg
