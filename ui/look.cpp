// The background look's data and its settings keys.
#include "look.h"

#include <algorithm>
#include <string>

namespace ui {

Look look;

namespace {

constexpr std::array<FxRange, kFxCount> kFxRanges{{
    {0.3f, 1.7f, 1.0f},    // bright
    {0.0f, 2.0f, 1.0f},    // intensity
    {0.25f, 1.75f, 1.0f},  // count
    {0.25f, 1.75f, 1.0f},  // speed
    {0.5f, 1.5f, 1.0f},    // size
    {0.0f, 2.0f, 1.0f},    // glow
    {0.25f, 1.75f, 1.0f},  // tail
    {0.5f, 1.5f, 1.0f},    // reach
}};

std::string param_key(int bg, int fx) {
  return std::string("fx_") + kBgNames[bg] + "_" + kFxKeys[fx];
}

float read_clamped(const Settings& s, std::string_view key, float def, float lo, float hi) {
  auto it = s.values.find(key);
  if (it == s.values.end()) return def;
  return static_cast<float>(std::clamp(read_number(it->second), double{lo}, double{hi}));
}

// The reaction switches are on unless their value reads as 0.
bool read_switch(const Settings& s, std::string_view key) {
  auto it = s.values.find(key);
  return it == s.values.end() || read_number(it->second) != 0;
}

Bg bg_from_settings(const Settings& s) {
  const std::string name = s.str("fx", "");
  if (name.empty()) {
    // The older numeric key, from before the kinds had names and souls took slot 6.
    const int old = to_int(read_number(s.str("bg", "")));
    if (old >= 0 && old <= 4) return static_cast<Bg>(old);
    return old == 6 ? Bg::Souls : Bg::Grid;
  }
  for (int b = 0; b < kBgCount; ++b)
    if (name == kBgNames[b]) return static_cast<Bg>(b);
  return Bg::Grid;
}

}  // namespace

void Look::reset(Bg b) {
  for (int f = 0; f < kFxCount; ++f) fx[static_cast<int>(b)][f] = kFxRanges[f].def;
}

bool fx_has(Bg bg, Fx fx) {
  const int b = static_cast<int>(bg), f = static_cast<int>(fx);
  if (b < 0 || b >= kDrawableBgs || f < 0 || f >= kFxCount) return false;  // Off has none
  switch (fx) {
    case Fx::Reach:
      return bg == Bg::Grid;
    case Fx::Tail:
      return bg == Bg::Souls;
    case Fx::Glow:
      return bg == Bg::Grid || bg == Bg::Dust || bg == Bg::Snow || bg == Bg::Souls;
    default:
      return true;
  }
}

FxRange fx_range(Fx fx) {
  const int i = static_cast<int>(fx);
  return i >= 0 && i < kFxCount ? kFxRanges[i] : FxRange{0.0f, 2.0f, 1.0f};
}

const char* fx_key(Bg bg) {
  const int i = static_cast<int>(bg);
  return i >= 0 && i < kBgCount ? kBgNames[i] : kBgNames[0];
}

void load_look(const Settings& s) {
  look = Look{};
  look.bg = bg_from_settings(s);
  for (int b = 0; b < kDrawableBgs; ++b)
    for (int f = 0; f < kFxCount; ++f)
      look.fx[b][f] = read_clamped(s, param_key(b, f), kFxRanges[f].def, kFxRanges[f].min, kFxRanges[f].max);
  look.react = read_switch(s, "react");
  look.react_clicks = read_switch(s, "react_clicks");
  look.react_keys = read_switch(s, "react_keys");
  look.react_cursor = read_switch(s, "react_cursor");
  look.react_strength = read_clamped(s, "react_strength", 1.0f, 0.25f, 2.0f);
  look.react_size = read_clamped(s, "react_size", 1.0f, 0.5f, 1.5f);
}

void save_look(Settings& s) {
  s.set("fx", fx_key(look.bg));
  for (int b = 0; b < kDrawableBgs; ++b)
    for (int f = 0; f < kFxCount; ++f) s.set(param_key(b, f), format_number(look.fx[b][f]));
  s.set("react", format_number(look.react ? 1 : 0));
  s.set("react_clicks", format_number(look.react_clicks ? 1 : 0));
  s.set("react_keys", format_number(look.react_keys ? 1 : 0));
  s.set("react_cursor", format_number(look.react_cursor ? 1 : 0));
  s.set("react_strength", format_number(look.react_strength));
  s.set("react_size", format_number(look.react_size));
}

}  // namespace ui
