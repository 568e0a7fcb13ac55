// Any settings file loads into a state within every bound, and saving settles: what a
// save writes loads and saves again unchanged (the curve points may first fall back to a
// preset, when four significant digits merge two of them).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app.h"
#include "app_settings.h"
#include "look.h"
#include "settings.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

// The background look: a known kind and every value inside its range (never NaN).
void check_look(const ui::Look& l) {
  require(static_cast<int>(l.bg) >= 0 && static_cast<int>(l.bg) < ui::kBgCount);
  for (int b = 0; b < ui::kDrawableBgs; ++b)
    for (int f = 0; f < ui::kFxCount; ++f) {
      const ui::FxRange r = ui::fx_range(static_cast<ui::Fx>(f));
      require(l.fx[b][f] >= r.min && l.fx[b][f] <= r.max);
    }
  require(l.react_strength >= 0.25f && l.react_strength <= 2);
  require(l.react_size >= 0.5f && l.react_size <= 1.5f);
}

void check_bounds(const rvapp::App& a) {
  require(static_cast<int>(a.delivery) >= 0 && static_cast<int>(a.delivery) <= 2);
  require(a.curve_preset >= -1 && a.curve_preset <= 3);
  require(!a.curve.points.empty());
  require(a.curve.spread >= 0 && a.curve.spread <= 0.5);
  require(a.curve_len[0] >= 100 && a.curve_len[0] <= 5000);
  require(a.curve_len[1] >= 10 && a.curve_len[1] <= 2000);
  require(a.kps == a.kps);  // never NaN
  const int presets = rvapp::kBallBuiltins + static_cast<int>(a.ball_presets.size());
  require(a.ball_preset >= 0 && a.ball_preset < presets);
  for (const auto& p : a.ball_presets) {
    require(!p.angles.empty() && p.angles.size() <= rvapp::kBallMaxRays);
    for (int angle : p.angles) require(angle >= -90 && angle <= 90);
    require(p.name.find(';') == std::string::npos);
  }
  require(a.ball.delay_ms >= 0 && a.ball.delay_ms <= 200);
  require(a.ball.vmax >= 50 && a.ball.vmax <= 2000);
  require(a.overlay_items >= 0 && a.overlay_items <= 511);
  require(a.overlay_alpha >= 0.2f && a.overlay_alpha <= 1);
  require(a.sound_pack >= 0 && a.sound_pack <= 9);
  check_look(ui::look);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One App for the whole run: it owns an engine thread. Shot mode keeps saves in memory.
  static rvapp::App* app = [] {
    auto* a = new rvapp::App("/nonexistent/ravek-fuzz/settings.ini");
    a->shot_mode = true;
    return a;
  }();
  rvapp::g = app;

  app->settings.values.clear();
  ui::parse_settings(std::string_view(reinterpret_cast<const char*>(data), size), app->settings.values);
  rvapp::load_settings();
  check_bounds(*app);
  rvapp::save_settings();
  const auto first = app->settings.values;

  rvapp::load_settings();
  check_bounds(*app);
  rvapp::save_settings();
  const auto second = app->settings.values;
  for (const auto& [key, value] : first)
    require(key == "curve_pts" || second.at(key) == value);

  rvapp::load_settings();
  rvapp::save_settings();
  require(app->settings.values == second);
  return 0;
}
