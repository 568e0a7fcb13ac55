// The look of the animated background: which background runs, its tunable parameters and
// the reaction switches, and how they are kept in the settings store. One instance,
// ui::look, is read at start-up and written back when the Look page changes it. Drawing
// is elsewhere; this is data only.
//
// Keys: "fx" holds the background's name; each parameter is "fx_<background>_<parameter>"
// (for example fx_grid_speed), written for all six drawable backgrounds whether it applies
// or not; "react", "react_clicks", "react_keys", "react_cursor", "react_strength" and
// "react_size" hold the reactions. Numbers are "%g"; values are clamped on load.
#pragma once

#include <array>

#include "settings.h"

namespace ui {

// Background kind; its name is also its settings value.
enum class Bg : int { Grid = 0, Cubes = 1, Waves = 2, Dust = 3, Snow = 4, Souls = 5, Off = 6 };
// Per-background parameter.
enum class Fx : int {
  Bright = 0, Intensity = 1, Count = 2, Speed = 3, Size = 4, Glow = 5, Tail = 6, Reach = 7
};

inline constexpr int kBgCount = 7;        // with Off
inline constexpr int kDrawableBgs = 6;    // Grid .. Souls
inline constexpr int kFxCount = 8;

// Settings names, indexed by Bg and by Fx.
inline constexpr std::array<const char*, kBgCount> kBgNames{"grid", "cubes", "waves", "dust",
                                                            "snow", "souls", "off"};
inline constexpr std::array<const char*, kFxCount> kFxKeys{"bright", "intensity", "count", "speed",
                                                           "size",   "glow",      "tail",  "reach"};

struct FxRange {
  float min, max, def;
};

struct Look {
  using Params = std::array<std::array<float, kFxCount>, kBgCount>;

  Bg bg = Bg::Grid;
  Params fx = all_default();  // [bg][fx]; every parameter defaults to 1.0
  bool react = true;
  bool react_clicks = true;
  bool react_keys = true;
  bool react_cursor = true;
  float react_strength = 1.0f;  // 0.25 .. 2
  float react_size = 1.0f;      // 0.5 .. 1.5

  // Sets that background's parameters back to their defaults.
  void reset(Bg b);

  float& param(Bg b, Fx f) { return fx[static_cast<int>(b)][static_cast<int>(f)]; }
  float param(Bg b, Fx f) const { return fx[static_cast<int>(b)][static_cast<int>(f)]; }

 private:
  static constexpr Params all_default() {
    Params p{};
    for (auto& row : p)
      for (float& v : row) v = 1.0f;
    return p;
  }
};

extern Look look;

// Whether a parameter means anything for a background (Off has none).
bool fx_has(Bg bg, Fx fx);
// Range and default of a parameter; a value outside the table gives (0, 2, 1).
FxRange fx_range(Fx fx);
// The background's settings name; "grid" for a value outside the table.
const char* fx_key(Bg bg);

// Reads ui::look from the store, starting from the defaults. An empty "fx" falls back to
// the older numeric "bg" key (0-4 keep their kind, 6 is souls, anything else grid).
void load_look(const Settings& s);
// Writes every key of ui::look into the store; the caller saves the file.
void save_look(Settings& s);

}  // namespace ui
