// The background look: its table of parameters and its settings keys.
#include "look.h"

#include <gtest/gtest.h>

#include <string>

namespace ui {
namespace {

Settings store(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  Settings s("");
  for (auto [k, v] : pairs) s.set(k, v);
  return s;
}

TEST(Look, EmptyStoreGivesDefaults) {
  look.bg = Bg::Snow;
  look.react = false;
  load_look(store({}));
  EXPECT_EQ(look.bg, Bg::Grid);
  for (const auto& row : look.fx)
    for (float v : row) EXPECT_EQ(v, 1.0f);
  EXPECT_TRUE(look.react && look.react_clicks && look.react_keys && look.react_cursor);
  EXPECT_EQ(look.react_strength, 1.0f);
  EXPECT_EQ(look.react_size, 1.0f);
}

TEST(Look, BackgroundName) {
  const struct {
    const char* what;
    Settings s;
    Bg expected;
  } cases[] = {
      {"a name", store({{"fx", "snow"}}), Bg::Snow},
      {"off", store({{"fx", "off"}}), Bg::Off},
      {"an unknown name", store({{"fx", "Snow"}}), Bg::Grid},
      {"the name wins over the old key", store({{"fx", "dust"}, {"bg", "6"}}), Bg::Dust},
      {"old key 0-4 keep their kind", store({{"bg", "3"}}), Bg::Dust},
      {"old key 6 was souls", store({{"bg", "6"}}), Bg::Souls},
      {"old key 5 is grid", store({{"bg", "5"}}), Bg::Grid},
      {"an empty name reads the old key", store({{"fx", ""}, {"bg", "1"}}), Bg::Cubes},
  };
  for (const auto& c : cases) {
    load_look(c.s);
    EXPECT_EQ(look.bg, c.expected) << c.what;
  }
}

TEST(Look, ValuesAreClampedOnLoad) {
  load_look(store({{"fx", "snow"},
                   {"fx_snow_count", "9"},
                   {"fx_grid_bright", "0"},
                   {"fx_souls_tail", "abc"},
                   {"react", "0"},
                   {"react_keys", ""},
                   {"react_cursor", "yes"},
                   {"react_strength", "5"},
                   {"react_size", "0.1"}}));
  EXPECT_EQ(look.param(Bg::Snow, Fx::Count), 1.75f);
  EXPECT_EQ(look.param(Bg::Grid, Fx::Bright), 0.3f);
  EXPECT_EQ(look.param(Bg::Souls, Fx::Tail), 0.25f);  // not a number reads 0, then bounded
  EXPECT_FALSE(look.react);
  EXPECT_FALSE(look.react_keys);    // present but empty reads 0
  EXPECT_FALSE(look.react_cursor);  // "yes" is not a number
  EXPECT_TRUE(look.react_clicks);   // absent
  EXPECT_EQ(look.react_strength, 2.0f);
  EXPECT_EQ(look.react_size, 0.5f);
}

TEST(Look, SaveWritesEveryKeyAndReadsBack) {
  look = Look{};
  look.bg = Bg::Souls;
  look.param(Bg::Souls, Fx::Tail) = 1.5f;
  look.param(Bg::Waves, Fx::Speed) = 0.25f;
  look.react_clicks = false;
  look.react_size = 1.25f;
  Settings s("");
  save_look(s);
  EXPECT_EQ(s.values.size(), 1u + 6u * 8u + 6u);
  EXPECT_EQ(s.str("fx", ""), "souls");
  EXPECT_EQ(s.str("fx_souls_tail", ""), "1.5");
  EXPECT_EQ(s.str("fx_grid_tail", ""), "1");  // written whether it applies or not
  EXPECT_EQ(s.str("react_clicks", ""), "0");

  const Look saved = look;
  look = Look{};
  load_look(s);
  EXPECT_EQ(look.bg, saved.bg);
  EXPECT_EQ(look.fx, saved.fx);
  EXPECT_EQ(look.react_clicks, saved.react_clicks);
  EXPECT_EQ(look.react_size, saved.react_size);

  look.bg = Bg::Off;
  save_look(s);
  EXPECT_EQ(s.str("fx", ""), "off");
}

TEST(Look, ResetTouchesOneBackground) {
  look = Look{};
  look.param(Bg::Dust, Fx::Glow) = 2;
  look.param(Bg::Grid, Fx::Glow) = 2;
  look.reset(Bg::Dust);
  EXPECT_EQ(look.param(Bg::Dust, Fx::Glow), 1.0f);
  EXPECT_EQ(look.param(Bg::Grid, Fx::Glow), 2.0f);
}

TEST(Look, ParameterTable) {
  // Which parameters mean something where.
  EXPECT_TRUE(fx_has(Bg::Grid, Fx::Reach));
  EXPECT_FALSE(fx_has(Bg::Souls, Fx::Reach));
  EXPECT_TRUE(fx_has(Bg::Souls, Fx::Tail));
  EXPECT_FALSE(fx_has(Bg::Grid, Fx::Tail));
  for (Bg b : {Bg::Grid, Bg::Dust, Bg::Snow, Bg::Souls}) EXPECT_TRUE(fx_has(b, Fx::Glow));
  for (Bg b : {Bg::Cubes, Bg::Waves}) EXPECT_FALSE(fx_has(b, Fx::Glow));
  for (Bg b : {Bg::Grid, Bg::Cubes, Bg::Waves, Bg::Dust, Bg::Snow, Bg::Souls})
    for (Fx f : {Fx::Bright, Fx::Intensity, Fx::Count, Fx::Speed, Fx::Size}) EXPECT_TRUE(fx_has(b, f));
  for (int f = 0; f < kFxCount; ++f) EXPECT_FALSE(fx_has(Bg::Off, static_cast<Fx>(f)));

  const FxRange bright = fx_range(Fx::Bright);
  EXPECT_EQ(bright.min, 0.3f);
  EXPECT_EQ(bright.max, 1.7f);
  const FxRange outside = fx_range(static_cast<Fx>(12));
  EXPECT_EQ(outside.min, 0.0f);
  EXPECT_EQ(outside.max, 2.0f);
  EXPECT_EQ(outside.def, 1.0f);

  EXPECT_STREQ(fx_key(Bg::Waves), "waves");
  EXPECT_STREQ(fx_key(Bg::Off), "off");
}

}  // namespace
}  // namespace ui
