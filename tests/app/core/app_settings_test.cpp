// load_settings and save_settings over fixture files: defaults, bounds, migrations, the
// legacy keys, and what a save writes.
#include "app_settings.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <filesystem>
#include <climits>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "look.h"
#include "tunables.h"

namespace rvapp {
namespace {

using testing::AppTest;
namespace fs = std::filesystem;
using Settings = AppTest;

// Every key load_settings reads and save_settings writes (the look keys aside).
const std::vector<std::string> kAppKeys = {
    "start", "spam", "mode", "kps", "max_kps", "overdrive", "delivery", "smart_ramp", "core_iso",
    "curve_on", "curve_preset", "curve_pts", "curve_axis", "curve_end", "curve_spread", "curve_len_ms",
    "curve_len_n", "ball_on", "ball_key", "ball_hit", "ball_click", "ball_presets", "ball_sel",
    "ball_delay", "ball_vmax", "hide_key", "lock_key", "lock_on", "only_roblox", "stream_proof",
    "topmost", "hide_anim", "fps", "lang", "cards_3d", "discord_rpc", "overlay", "overlay_hide",
    "overlay_items", "overlay_v2", "overlay_round", "overlay_alpha", "overlay_anim", "overlay_pace",
    "sounds", "macro_sounds", "key_sounds", "macro_sound_mode", "sound_pack", "sound_vol"};

std::set<std::string> keys_of(const ui::Settings& s) {
  std::set<std::string> keys;
  for (const auto& [k, v] : s.values) keys.insert(k);
  return keys;
}

// Sets every field away from its default, so that a load has to put each one back.
void scramble(App& a) {
  a.start_key = 1, a.spam_key = 2, a.toggle_mode = true, a.kps = 3, a.max_kps = 4, a.overdrive = true;
  a.delivery = ravek::Delivery::FrameSync, a.smart_ramp = true, a.isolation = true, a.curve.enabled = true;
  a.curve_preset = 2, a.curve.axis = ravek::CurveAxis::Presses, a.curve.end = ravek::CurveEnd::Stop;
  a.curve.spread = 0.3, a.curve_len = {200, 20}, a.ball_on = true, a.ball_key = 9, a.ball.hit_key = 9;
  a.ball.hit = false, a.ball_presets = {{"x", {1}, false, {}}}, a.ball_preset = 1, a.ball.delay_ms = 9;
  a.ball.vmax = 99, a.hide_key = 9, a.lock_key = 9, a.lock_on = false, a.only_roblox = false;
  a.stream_proof = true, a.topmost = true, a.discord_rpc = false, a.overlay = false, a.overlay_hide = true;
  a.overlay_items = 1, a.overlay_round = 0.5f, a.overlay_alpha = 0.5f, a.overlay_anim = 0, a.overlay_pace = 0;
  a.sounds = false, a.macro_sounds = false, a.key_sounds = true, a.macro_sound_mode = 1, a.sound_pack = 3;
  a.sound_vol = 0.1f;
  ui::hide_anim = 2, ui::fps_cap = 5, ui::lang = 1, ui::volume = false, ui::look.bg = ui::Bg::Snow;
}

TEST_F(Settings, EmptyFileGivesTheDefaults) {
  use_fixture("empty.ini");
  App& a = app();
  scramble(a);
  load_settings();
  EXPECT_EQ(a.start_key, 0x45);
  EXPECT_EQ(a.spam_key, 0x46);
  EXPECT_FALSE(a.toggle_mode);
  EXPECT_EQ(a.kps, 100.0f);
  EXPECT_EQ(a.max_kps, 0);
  EXPECT_FALSE(a.overdrive || a.smart_ramp || a.isolation || a.curve.enabled);
  EXPECT_EQ(a.delivery, ravek::Delivery::Classic);
  EXPECT_EQ(a.curve_preset, 0);
  EXPECT_EQ(a.curve.points.size(), ravek::curve_preset(ravek::CurvePreset::Smooth).size());
  EXPECT_EQ(a.curve.axis, ravek::CurveAxis::Time);
  EXPECT_EQ(a.curve.end, ravek::CurveEnd::Hold);
  EXPECT_EQ(a.curve.spread, 0.0);
  EXPECT_EQ(a.curve_len, (std::array<float, 2>{1500, 300}));
  EXPECT_FALSE(a.ball_on);
  EXPECT_EQ(a.ball_key, 0x43);
  EXPECT_EQ(a.ball.hit_key, 1);
  EXPECT_TRUE(a.ball.hit);
  EXPECT_TRUE(a.ball_presets.empty());
  EXPECT_EQ(a.ball_preset, 7);
  EXPECT_EQ(a.ball.delay_ms, 25);
  EXPECT_EQ(a.ball.vmax, 400);
  EXPECT_EQ(a.hide_key, 0xA1);
  EXPECT_EQ(a.lock_key, 0x4C);
  EXPECT_TRUE(a.lock_on && a.only_roblox && a.discord_rpc && a.overlay);
  EXPECT_FALSE(a.stream_proof || a.topmost || a.overlay_hide);
  EXPECT_EQ(ui::hide_anim, 0);
  EXPECT_EQ(ui::fps_cap, 60);
  EXPECT_EQ(ui::lang, 0);
  EXPECT_TRUE(ui::volume);
  EXPECT_EQ(a.overlay_items, 485);  // the default already holds bits 7 and 8
  EXPECT_EQ(a.overlay_round, 1.0f);
  EXPECT_EQ(a.overlay_alpha, 1.0f);
  EXPECT_EQ(a.overlay_anim, 1);
  EXPECT_EQ(a.overlay_pace, 1);
  EXPECT_TRUE(a.sounds && a.macro_sounds);
  EXPECT_FALSE(a.key_sounds);
  EXPECT_EQ(a.macro_sound_mode, 0);
  EXPECT_EQ(a.sound_pack, 0);
  EXPECT_EQ(a.sound_vol, 0.5f);
  EXPECT_EQ(ui::look.bg, ui::Bg::Grid);

  // The first save writes every key, the look's too, the current profile's name, and
  // nothing else.
  save_settings();
  ui::Settings look_only("");
  ui::save_look(look_only);
  std::set<std::string> expected(kAppKeys.begin(), kAppKeys.end());
  expected.insert("profile");
  for (const auto& k : keys_of(look_only)) expected.insert(k);
  const ui::Settings saved = on_disk();
  EXPECT_EQ(keys_of(saved), expected);
  EXPECT_EQ(saved.str("overlay_v2", ""), "1");
  EXPECT_EQ(saved.str("mode", ""), "hold");
  EXPECT_EQ(saved.str("lang", ""), "en");
  EXPECT_EQ(saved.str("start", ""), "69");
  EXPECT_EQ(saved.str("sound_vol", ""), "0.5");
}

TEST_F(Settings, BoundsAreAppliedOnLoadAndWrittenBack) {
  use_fixture("bounds.ini");
  App& a = app();
  load_settings();
  EXPECT_EQ(a.delivery, ravek::Delivery::FrameSync);  // 7 -> 2
  EXPECT_EQ(a.curve_preset, -1);                      // any negative is custom
  EXPECT_EQ(a.curve_len[0], 100.0f);
  EXPECT_EQ(a.curve_len[1], 2000.0f);
  EXPECT_EQ(a.curve.end, ravek::CurveEnd::Hold);
  EXPECT_EQ(a.curve.spread, 0.5);
  EXPECT_EQ(a.sound_vol, 1.0f);
  EXPECT_EQ(a.overlay_alpha, 0.2f);
  EXPECT_EQ(a.overlay_round, 0.0f);
  EXPECT_EQ(a.overlay_pace, 2);
  EXPECT_EQ(a.overlay_items, 511);  // low 9 bits
  EXPECT_EQ(a.overlay_anim, 0);     // 0.5 truncates to 0, not above 0
  EXPECT_EQ(a.macro_sound_mode, 1);
  EXPECT_EQ(a.sound_pack, 9);
  EXPECT_EQ(a.ball.delay_ms, 200);
  EXPECT_EQ(a.ball.vmax, 50);
  EXPECT_EQ(ui::hide_anim, 3);
  // Not bounded here: kps (apply_kps bounds it), max_kps, fps.
  EXPECT_EQ(a.kps, 5.0f);
  EXPECT_EQ(a.max_kps, -3);
  EXPECT_EQ(ui::fps_cap, 0);

  save_settings();
  const ui::Settings saved = on_disk();
  EXPECT_EQ(saved.str("delivery", ""), "2");
  EXPECT_EQ(saved.str("curve_len_ms", ""), "100");
  EXPECT_EQ(saved.str("overlay_alpha", ""), "0.2");
  EXPECT_EQ(saved.str("sound_pack", ""), "9");
}

// Values that are not numbers read as 0 and are then bounded; words compare exactly.
TEST_F(Settings, ValueForms) {
  const struct {
    const char* key;
    const char* text;
    std::function<double()> field;
    double expected;
  } cases[] = {
      {"sound_vol", "loud", [&] { return app().sound_vol; }, 0},
      {"curve_len_ms", "abc", [&] { return app().curve_len[0]; }, 100},
      {"kps", "", [&] { return app().kps; }, 0},  // present but empty is 0, not the default
      {"kps", "nan", [&] { return app().kps; }, 0},
      {"kps", "1e999", [&] { return app().kps; }, FLT_MAX},
      {"max_kps", "1e30", [&] { return app().max_kps; }, INT_MAX},
      {"max_kps", "250.9", [&] { return app().max_kps; }, 250},
      {"fps", "-7.9", [] { return ui::fps_cap; }, -7},
      {"ball_delay", "", [&] { return app().ball.delay_ms.load(); }, 0},
      {"start", "", [&] { return app().start_key.load(); }, 0x45},  // no key binds nothing: the default
      {"overdrive", "0.5", [&] { return app().overdrive; }, 1},       // a flag is "not 0"
      {"overlay_anim", "0.9", [&] { return app().overlay_anim; }, 0},  // "> 0" after truncation
      {"mode", "toggle", [&] { return app().toggle_mode.load(); }, 1},
      {"mode", "Toggle", [&] { return app().toggle_mode.load(); }, 0},
      {"lang", "ru", [] { return ui::lang; }, 1},
      {"lang", "RU", [] { return ui::lang; }, 0},
      {"curve_axis", "press", [&] { return static_cast<int>(app().curve.axis); }, 1},
      {"curve_axis", "press ", [&] { return static_cast<int>(app().curve.axis); }, 0},
      {"cards_3d", "0", [] { return ui::volume; }, 0},
  };
  for (const auto& c : cases) {
    app().settings.values.clear();
    app().settings.set(c.key, c.text);
    load_settings();
    EXPECT_EQ(c.field(), c.expected) << c.key << "=" << c.text;
  }
}

TEST_F(Settings, CurvePointsFallBackToThePreset) {
  App& a = app();
  a.settings.set("curve_preset", "2");
  a.settings.set("curve_pts", "garbage");
  load_settings();
  EXPECT_EQ(ravek::curve_to_string(a.curve.points),
            ravek::curve_to_string(ravek::curve_preset(ravek::CurvePreset::FastStart)));

  a.settings.set("curve_preset", "-1");
  a.settings.values.erase("curve_pts");
  load_settings();
  EXPECT_EQ(a.curve_preset, -1);
  EXPECT_EQ(ravek::curve_to_string(a.curve.points),
            ravek::curve_to_string(ravek::curve_preset(ravek::CurvePreset::Smooth)));

  a.settings.set("curve_pts", "0:0.2;1:0.9");
  load_settings();
  ASSERT_EQ(a.curve.points.size(), 2u);
  EXPECT_EQ(a.curve.points[1].y, 0.9f);
}

TEST_F(Settings, LegacyFileMigratesAndKeepsUnknownKeys) {
  use_fixture("legacy.ini");
  App& a = app();
  load_settings();
  EXPECT_EQ(a.start_key, 162);  // 17, side-neutral Control -> left Control
  EXPECT_EQ(a.spam_key, 160);   // 16 -> left Shift
  EXPECT_EQ(a.overlay_items, 5 + 384);
  EXPECT_EQ(a.ball_key, 0x43);  // side button 5 with no stored preset choice
  ASSERT_EQ(a.ball_presets.size(), 1u);
  EXPECT_EQ(a.ball_presets[0].name, "45\xC2\xB0");
  EXPECT_EQ(a.ball_presets[0].angles, std::vector<int>{45});
  EXPECT_FALSE(a.ball_presets[0].random);
  EXPECT_EQ(a.ball_preset, 12);
  EXPECT_EQ(ui::look.bg, ui::Bg::Souls);  // old numeric bg=6
  EXPECT_EQ(ui::lang, 1);
  EXPECT_TRUE(a.toggle_mode);

  save_settings();
  const ui::Settings saved = on_disk();
  EXPECT_EQ(saved.str("start", ""), "162");
  EXPECT_EQ(saved.str("ball_sel", ""), "12");
  EXPECT_EQ(saved.str("ball_presets", ""), "0:45:45\xC2\xB0");
  EXPECT_EQ(saved.str("overlay_v2", ""), "1");
  EXPECT_EQ(saved.str("fx", ""), "souls");
  for (const char* gone : {"bg", "lamp_size", "lamp_bright", "trail", "reaction", "overlay_x", "overlay_y"})
    EXPECT_FALSE(saved.has(gone)) << gone;
  // Keys the application does not know, and the older selection keys, stay as they were.
  EXPECT_EQ(saved.str("my_tool", ""), "keep me=exactly");
  EXPECT_EQ(saved.str("exe", ""), "C:\\old\\ravek.exe");
  EXPECT_EQ(saved.str("ball_dir", ""), "5");
  EXPECT_EQ(saved.str("ball_angle", ""), "45");

  // Read again, the saved file gives the same state: the migration happens once.
  open_app();
  load_settings();
  EXPECT_EQ(app().ball_presets.size(), 1u);
  EXPECT_EQ(app().ball_preset, 12);
  EXPECT_EQ(app().overlay_items, 5 + 384);
}

TEST_F(Settings, MigrationRules) {
  const struct {
    const char* what;
    std::vector<std::pair<const char*, const char*>> pairs;
    std::function<int()> field;
    int expected;
  } cases[] = {
      {"start=16", {{"start", "16"}}, [&] { return app().start_key.load(); }, 160},
      {"start=18", {{"start", "18"}}, [&] { return app().start_key.load(); }, 164},
      {"spam=17", {{"spam", "17"}}, [&] { return app().spam_key.load(); }, 162},
      {"start=19 is kept", {{"start", "19"}}, [&] { return app().start_key.load(); }, 19},
      {"hide_key=16 is not mapped", {{"hide_key", "16"}}, [&] { return app().hide_key.load(); }, 16},
      {"overlay_v2=1 keeps the items", {{"overlay_items", "5"}, {"overlay_v2", "1"}},
       [&] { return app().overlay_items; }, 5},
      {"overlay_v2=0 adds them", {{"overlay_items", "5"}, {"overlay_v2", "0"}},
       [&] { return app().overlay_items; }, 389},
      {"ball_key=5 with ball_sel stays", {{"ball_key", "5"}, {"ball_sel", "3"}},
       [&] { return app().ball_key.load(); }, 5},
      {"ball_key=5 with ball_preset stays", {{"ball_key", "5"}, {"ball_preset", "3"}},
       [&] { return app().ball_key.load(); }, 5},
      {"ball_key=6 stays", {{"ball_key", "6"}}, [&] { return app().ball_key.load(); }, 6},
  };
  for (const auto& c : cases) {
    app().settings.values.clear();
    for (auto [k, v] : c.pairs) app().settings.set(k, v);
    load_settings();
    EXPECT_EQ(c.field(), c.expected) << c.what;
  }
}

// Which ball preset is selected, from the newest key present.
TEST_F(Settings, BallSelection) {
  const struct {
    const char* what;
    std::vector<std::pair<const char*, const char*>> pairs;
    int expected;
    size_t presets;
  } cases[] = {
      {"nothing stored", {}, 7, 0},
      {"ball_sel", {{"ball_sel", "3"}}, 3, 0},
      {"ball_sel wins over the older keys",
       {{"ball_sel", "2"}, {"ball_preset", "1"}, {"ball_dir", "4"}}, 2, 0},
      {"negative ball_sel falls to ball_preset", {{"ball_sel", "-1"}, {"ball_preset", "2"}}, 2, 0},
      {"ball_preset below 7 keeps its index", {{"ball_preset", "6"}}, 6, 0},
      {"ball_preset 9 moved past five new presets",
       {{"ball_preset", "9"}, {"ball_presets", "0:1:a;0:2:b;0:3:c"}}, 14, 3},
      {"ball_preset 9 without that user preset", {{"ball_preset", "9"}}, 7, 0},
      {"ball_preset 7 lands on 12, past the list", {{"ball_preset", "7"}}, 7, 0},
      {"ball_dir", {{"ball_dir", "4"}}, 4, 0},
      {"ball_dir=5 without an angle", {{"ball_dir", "5"}}, 12, 1},
      {"ball_dir=5 after two user presets", {{"ball_dir", "5"}, {"ball_presets", "0:1:a;0:2:b"}}, 14, 3},
      {"ball_sel past the list", {{"ball_sel", "40"}, {"ball_presets", "0:1:a;0:2:b"}}, 7, 2},
      {"ball_sel on the last user preset", {{"ball_sel", "13"}, {"ball_presets", "0:1:a;0:2:b"}}, 13, 2},
      // Negative indexes from the older keys would select nothing; they fall back too.
      {"negative ball_preset", {{"ball_preset", "-3"}}, 7, 0},
      {"negative ball_dir", {{"ball_dir", "-2"}}, 7, 0},
      {"huge ball_preset", {{"ball_preset", "1e12"}}, 7, 0},
  };
  for (const auto& c : cases) {
    app().settings.values.clear();
    for (auto [k, v] : c.pairs) app().settings.set(k, v);
    load_settings();
    EXPECT_EQ(app().ball_preset, c.expected) << c.what;
    EXPECT_EQ(app().ball_presets.size(), c.presets) << c.what;
  }

  app().settings.values = {{"ball_dir", "5"}, {"ball_angle", "200"}};
  load_settings();
  EXPECT_EQ(app().ball_presets.at(0).name, "90\xC2\xB0");
  EXPECT_EQ(app().ball_presets.at(0).angles, std::vector<int>{90});
  app().settings.values = {{"ball_dir", "5"}};
  load_settings();
  EXPECT_EQ(app().ball_presets.at(0).name, "30\xC2\xB0");
}

TEST_F(Settings, BallPresetListFromFile) {
  use_fixture("ball_presets.ini");
  load_settings();
  const auto& p = app().ball_presets;
  ASSERT_EQ(p.size(), 2u);  // "1::B" has no angle
  EXPECT_EQ(p[0].name, "Mine");
  EXPECT_TRUE(p[0].random);
  EXPECT_EQ(p[0].angles, (std::vector<int>{30, 90, -90}));
  EXPECT_EQ(p[1].name, "A");
  EXPECT_EQ(p[1].angles, (std::vector<int>{0, 40}));
  EXPECT_EQ(app().ball_preset, 7);  // 40 is past 12 + 2
}

TEST_F(Settings, OlderBallPresetKey) {
  use_fixture("ball_v1.ini");
  load_settings();
  EXPECT_EQ(app().ball_preset, 14);
  EXPECT_EQ(app().ball_key, 5);  // a stored choice means the side button was chosen
  save_settings();
  EXPECT_EQ(on_disk().str("ball_sel", ""), "14");
  EXPECT_EQ(on_disk().str("ball_preset", ""), "9");  // not written, kept
}

// A file written by the current version reads back to the same state after a save.
TEST_F(Settings, SaveAndLoadRoundTrip) {
  use_fixture("current.ini");
  load_settings();
  App& a = app();
  EXPECT_EQ(a.kps, 1234.5f);
  EXPECT_EQ(a.overlay_items, 5);
  EXPECT_EQ(a.ball_preset, 13);
  EXPECT_EQ(a.ball_presets.at(1).name, "Three:colons");
  EXPECT_EQ(ui::look.param(ui::Bg::Dust, ui::Fx::Glow), 1.5f);
  a.lock_key = 0x4B;
  a.sound_vol = 0.25f;
  ui::fps_cap = 144;
  save_settings();
  const ui::Settings first = on_disk();

  open_app();
  scramble(app());
  load_settings();
  EXPECT_EQ(app().lock_key, 0x4B);
  EXPECT_EQ(app().sound_vol, 0.25f);
  EXPECT_EQ(ui::fps_cap, 144);
  EXPECT_EQ(app().curve.axis, ravek::CurveAxis::Presses);
  EXPECT_EQ(app().delivery, ravek::Delivery::AdaptiveFlow);
  save_settings();
  EXPECT_EQ(on_disk().values, first.values);
}

// The look keys follow the background kind, "off" included.
TEST_F(Settings, FxFollowsTheBackgroundKind) {
  app().settings.set("fx", "off");
  load_settings();
  EXPECT_EQ(ui::look.bg, ui::Bg::Off);
  save_settings();
  EXPECT_EQ(on_disk().str("fx", ""), "off");

  ui::look.bg = ui::Bg::Waves;
  save_settings();
  EXPECT_EQ(on_disk().str("fx", ""), "waves");
}

// Before the first profile exists (start-up makes one), a save writes nothing at all.
TEST_F(Settings, NothingIsWrittenBeforeAProfileExists) {
  app().profiles.clear();
  app().kps = 321;
  save_settings();
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_FALSE(fs::exists(dir_ / "profiles"));
  EXPECT_EQ(app().settings.str("kps", ""), "321");  // the store itself is updated
}

// Hotkeys read from a file obey the rules rebinding enforces: a key rebinding would refuse
// falls back to that binding's default (and is saved so).
TEST_F(Settings, KeysFromTheFileFollowTheRebindingRules) {
  const struct {
    const char* what;
    std::vector<std::pair<const char*, const char*>> file;
    std::array<uint16_t, 6> keys;  // start, spam, hide, lock, ball, ball hit
  } cases[] = {
      {"all allowed", {{"start", "81"}, {"spam", "1"}, {"hide_key", "113"}, {"ball_hit", "2"}},
       {81, 1, 113, 0x4C, 0x43, 2}},
      {"left click starts", {{"start", "1"}}, {0x45, 0x46, 0xA1, 0x4C, 0x43, 1}},
      {"right click hides or locks", {{"hide_key", "2"}, {"lock_key", "1"}, {"ball_key", "2"}},
       {0x45, 0x46, 0xA1, 0x4C, 0x43, 1}},
      {"two on one key: the later falls back", {{"start", "81"}, {"lock_key", "81"}},
       {81, 0x46, 0xA1, 0x4C, 0x43, 1}},
      {"a key another's default holds", {{"hide_key", "69"}}, {0x45, 0x46, 0xA1, 0x4C, 0x43, 1}},
      {"no key, or no key code", {{"start", "0"}, {"spam", "-70"}, {"lock_key", "65612"}, {"ball_hit", "300"}},
       {0x45, 0x46, 0xA1, 0x4C, 0x43, 1}},
      {"a default meets a kept key: all defaults", {{"start", "70"}, {"spam", "70"}},
       {0x45, 0x46, 0xA1, 0x4C, 0x43, 1}},
      {"legacy Control is still taken", {{"start", "17"}}, {0xA2, 0x46, 0xA1, 0x4C, 0x43, 1}},
  };
  for (const auto& c : cases) {
    App& a = app();
    a.settings.values.clear();
    for (const auto& [k, v] : c.file) a.settings.set(k, v);
    load_settings();
    const std::array<uint16_t, 6> got{a.start_key, a.spam_key, a.hide_key, a.lock_key, a.ball_key, a.ball.hit_key};
    EXPECT_EQ(got, c.keys) << c.what;
    save_settings();
    EXPECT_EQ(on_disk().str("start", ""), std::to_string(c.keys[0])) << c.what;
  }
}

TEST_F(Settings, ShotModeNeverWrites) {
  use_fixture("legacy.ini");
  const std::string before = file_bytes();
  app().shot_mode = true;
  load_settings();
  app().kps = 999;
  save_settings();
  EXPECT_EQ(file_bytes(), before);
  EXPECT_EQ(app().settings.str("kps", ""), "999");  // the store itself is updated
}

}  // namespace
}  // namespace rvapp
