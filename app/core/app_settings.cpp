// The application's settings keys: reading with defaults, bounds and migrations, and
// writing back.
//
// Index:
// [SECTION] Value forms
// [SECTION] Reading
// [SECTION] Writing
#include "app_settings.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <string>
#include <string_view>

#include "app.h"
#include "hotkeys.h"
#include "look.h"
#include "profiles.h"
#include "tunables.h"

namespace rvapp {

bool g_save_later = false;

namespace {

// [SECTION] Value forms

class Reader {
 public:
  explicit Reader(const ui::Settings& s) : s_(s) {}

  bool has(std::string_view key) const { return s_.has(key); }
  double number(std::string_view key, double def) const {
    auto it = s_.values.find(key);
    return it == s_.values.end() ? def : ui::read_number(it->second);
  }
  int integer(std::string_view key, int def) const { return ui::to_int(number(key, def)); }
  int integer(std::string_view key, int def, int lo, int hi) const {
    return std::clamp(integer(key, def), lo, hi);
  }
  float real(std::string_view key, float def, float lo = -FLT_MAX, float hi = FLT_MAX) const {
    return static_cast<float>(std::clamp(number(key, def), double{lo}, double{hi}));
  }
  bool flag(std::string_view key, bool def) const { return number(key, def ? 1 : 0) != 0; }
  // The flags that count as set only when their truncated value is above 0.
  bool positive(std::string_view key, bool def) const { return integer(key, def ? 1 : 0) > 0; }
  // A number no key code can be reads as 0 (no key), never as a code it wraps around to.
  uint16_t key_code(std::string_view key, uint16_t def) const {
    const int v = integer(key, def);
    return v >= 0 && v <= 0xFFFF ? static_cast<uint16_t>(v) : 0;
  }
  std::string word(std::string_view key, std::string_view def) const { return s_.str(key, def); }

 private:
  const ui::Settings& s_;
};

class Writer {
 public:
  explicit Writer(ui::Settings& s) : s_(s) {}

  void number(std::string_view key, double v) { s_.set(key, ui::format_number(v)); }
  void flag(std::string_view key, bool v) { number(key, v ? 1 : 0); }
  void word(std::string_view key, std::string_view v) { s_.set(key, v); }

 private:
  ui::Settings& s_;
};

// Keys of an older background model; the look keys replaced them.
constexpr std::array<std::string_view, 7> kLegacyLookKeys{
    "bg", "lamp_size", "lamp_bright", "trail", "reaction", "overlay_x", "overlay_y"};

// Overlay items that came after the first files were written: Ball Curve and Music.
constexpr int kOverlayV2Items = (1 << 7) | (1 << 8);

// [SECTION] Reading

// Older files stored the side-neutral Shift, Control and Alt; they now mean the left ones.
uint16_t legacy_key(uint16_t key) {
  switch (key) {
    case 0x10: return 0xA0;
    case 0x11: return 0xA2;
    case 0x12: return 0xA4;
    default: return key;
  }
}

void load_speed(const Reader& r, App& a) {
  a.start_key = legacy_key(r.key_code("start", kDefaultStartKey));
  a.spam_key = legacy_key(r.key_code("spam", kDefaultSpamKey));
  a.toggle_mode = r.word("mode", "hold") == "toggle";
  a.kps = r.real("kps", 100);
  a.max_kps = r.integer("max_kps", 0);
  a.overdrive = r.flag("overdrive", false);
  a.delivery = static_cast<ravek::Delivery>(r.integer("delivery", 0, 0, 2));
  a.smart_ramp = r.flag("smart_ramp", false);
  a.isolation = r.flag("core_iso", false);
}

void load_curve(const Reader& r, App& a) {
  a.curve.enabled = r.flag("curve_on", false);
  a.curve_preset = std::min(r.integer("curve_preset", 0), 3);
  if (a.curve_preset < 0) a.curve_preset = -1;  // custom points
  // Read after the preset: a missing or broken point list falls back to the preset's.
  a.curve.points = ravek::curve_from_string(r.word("curve_pts", ""));
  if (a.curve.points.empty())
    a.curve.points = ravek::curve_preset(static_cast<ravek::CurvePreset>(std::max(a.curve_preset, 0)));
  a.curve.axis = r.word("curve_axis", "time") == "press" ? ravek::CurveAxis::Presses : ravek::CurveAxis::Time;
  a.curve.end = static_cast<ravek::CurveEnd>(r.integer("curve_end", 0, 0, 2));
  a.curve.spread = std::clamp(r.number("curve_spread", 0), 0.0, 0.5);
  a.curve_len[0] = r.real("curve_len_ms", 1500, 100, 5000);
  a.curve_len[1] = r.real("curve_len_n", 300, 10, 2000);
}

// The selected ball preset, from the newest key that is present. The oldest form, a
// custom angle under "ball_dir", becomes a user preset of its own, appended to `presets`.
int ball_selection(const Reader& r, std::vector<BallPreset>& presets) {
  long long sel = kBallDefaultPreset;
  if (r.has("ball_sel") && r.integer("ball_sel", 0) >= 0) {
    sel = r.integer("ball_sel", 0);
  } else if (r.has("ball_preset")) {
    // Five built-in presets were inserted at index 7 after this key was written.
    const long long v = r.integer("ball_preset", 0);
    sel = v < 7 ? v : v + 5;
  } else if (r.has("ball_dir")) {
    sel = r.integer("ball_dir", 0);
    if (sel == 5) {
      const int angle = r.integer("ball_angle", 30, -90, 90);
      presets.push_back({std::to_string(angle) + "\xC2\xB0", {angle}, false, {}});
      sel = kBallBuiltins - 1 + static_cast<long long>(presets.size());
    }
  }
  // Negative indexes (possible in the older keys) would select nothing at all.
  if (sel < 0 || sel >= kBallBuiltins + static_cast<long long>(presets.size())) sel = kBallDefaultPreset;
  return static_cast<int>(sel);
}

void load_ball(const Reader& r, App& a) {
  a.ball_on = r.flag("ball_on", false);
  uint16_t key = r.key_code("ball_key", kDefaultBallKey);
  // The first side button was once the default ball key; files from then, which store no
  // preset choice yet, get today's default.
  if (key == 5 && !r.has("ball_preset") && !r.has("ball_sel")) key = kDefaultBallKey;
  a.ball_key = key;
  a.ball.hit_key = r.key_code("ball_hit", 1);
  a.ball.hit = r.flag("ball_click", true);
  {
    std::lock_guard lock(a.ball_mutex);  // the ball worker reads them
    a.ball_presets = ball_presets_from_string(r.word("ball_presets", ""));
    a.ball_preset = ball_selection(r, a.ball_presets);
  }
  a.ball.delay_ms = r.integer("ball_delay", 25, 0, 200);
  a.ball.vmax = r.integer("ball_vmax", 400, 50, 2000);
}

void load_window(const Reader& r, App& a) {
  a.hide_key = r.key_code("hide_key", kDefaultHideKey);
  a.lock_key = r.key_code("lock_key", kDefaultLockKey);
  a.lock_on = r.flag("lock_on", true);
  a.only_roblox = r.flag("only_roblox", true);
  a.stream_proof = r.flag("stream_proof", false);
  a.topmost = r.flag("topmost", false);
  ui::hide_anim = r.integer("hide_anim", 0, 0, 3);
  ui::fps_cap = r.integer("fps", 60);
  ui::lang = r.word("lang", "en") == "ru" ? 1 : 0;
  ui::volume = r.flag("cards_3d", true);
  a.discord_rpc = r.flag("discord_rpc", true);
}

void load_overlay(const Reader& r, App& a) {
  a.overlay = r.flag("overlay", true);
  a.overlay_hide = r.flag("overlay_hide", false);
  a.overlay_items = r.integer("overlay_items", 485) & 0x1FF;
  if (r.number("overlay_v2", 0) == 0) a.overlay_items |= kOverlayV2Items;
  a.overlay_round = r.real("overlay_round", 1, 0, 1);
  a.overlay_alpha = r.real("overlay_alpha", 1, 0.2f, 1);
  a.overlay_anim = r.positive("overlay_anim", true) ? 1 : 0;
  a.overlay_pace = r.integer("overlay_pace", 1, 0, 2);
}

void load_sounds(const Reader& r, App& a) {
  a.sounds = r.flag("sounds", true);
  a.macro_sounds = r.flag("macro_sounds", true);
  a.key_sounds = r.flag("key_sounds", false);
  a.macro_sound_mode = r.positive("macro_sound_mode", false) ? 1 : 0;
  a.sound_pack = r.integer("sound_pack", 0, 0, 9);
  a.sound_vol = r.real("sound_vol", 0.5f, 0, 1);
}

// [SECTION] Writing

void save_speed(Writer& w, const App& a) {
  w.number("start", a.start_key);
  w.number("spam", a.spam_key);
  w.word("mode", a.toggle_mode ? "toggle" : "hold");
  w.number("kps", a.kps);
  w.number("max_kps", a.max_kps);
  w.flag("overdrive", a.overdrive);
  w.number("delivery", static_cast<int>(a.delivery));
  w.flag("smart_ramp", a.smart_ramp);
  w.flag("core_iso", a.isolation);
}

void save_curve(Writer& w, const App& a) {
  w.flag("curve_on", a.curve.enabled);
  w.number("curve_preset", a.curve_preset);
  w.word("curve_pts", ravek::curve_to_string(a.curve.points));
  w.word("curve_axis", a.curve.axis == ravek::CurveAxis::Presses ? "press" : "time");
  w.number("curve_end", static_cast<int>(a.curve.end));
  w.number("curve_spread", a.curve.spread);
  w.number("curve_len_ms", a.curve_len[0]);
  w.number("curve_len_n", a.curve_len[1]);
}

// The older selection keys "ball_preset", "ball_dir" and "ball_angle" are not written;
// where a file has them they stay as they were.
void save_ball(Writer& w, App& a) {
  w.flag("ball_on", a.ball_on);
  w.number("ball_key", a.ball_key);
  w.number("ball_hit", a.ball.hit_key);
  w.flag("ball_click", a.ball.hit);
  {
    std::lock_guard lock(a.ball_mutex);
    w.word("ball_presets", ball_presets_to_string(a.ball_presets));
    w.number("ball_sel", a.ball_preset);
  }
  w.number("ball_delay", a.ball.delay_ms);
  w.number("ball_vmax", a.ball.vmax);
}

void save_window(Writer& w, const App& a) {
  w.number("hide_key", a.hide_key);
  w.number("lock_key", a.lock_key);
  w.flag("lock_on", a.lock_on);
  w.flag("only_roblox", a.only_roblox);
  w.flag("stream_proof", a.stream_proof);
  w.flag("topmost", a.topmost);
  w.number("hide_anim", ui::hide_anim);
  w.number("fps", ui::fps_cap);
  w.word("lang", ui::lang ? "ru" : "en");
  w.flag("cards_3d", ui::volume);
  w.flag("discord_rpc", a.discord_rpc);
}

void save_overlay(Writer& w, const App& a) {
  w.flag("overlay", a.overlay);
  w.flag("overlay_hide", a.overlay_hide);
  w.number("overlay_items", a.overlay_items);
  w.number("overlay_v2", 1);
  w.number("overlay_round", a.overlay_round);
  w.number("overlay_alpha", a.overlay_alpha);
  w.number("overlay_anim", a.overlay_anim);
  w.number("overlay_pace", a.overlay_pace);
}

void save_sounds(Writer& w, const App& a) {
  w.flag("sounds", a.sounds);
  w.flag("macro_sounds", a.macro_sounds);
  w.flag("key_sounds", a.key_sounds);
  w.number("macro_sound_mode", a.macro_sound_mode);
  w.number("sound_pack", a.sound_pack);
  w.number("sound_vol", a.sound_vol);
}

}  // namespace

void load_settings() {
  App& a = *g;
  const Reader r(a.settings);
  load_speed(r, a);
  load_curve(r, a);
  load_ball(r, a);
  ui::load_look(a.settings);
  load_window(r, a);
  load_overlay(r, a);
  load_sounds(r, a);
  // A hand-edited or imported file must not bind what rebinding refuses (a left click
  // that starts the macro, two hotkeys on one key).
  settle_hotkeys();
}

void save_settings() {
  App& a = *g;
  Writer w(a.settings);
  save_speed(w, a);
  save_curve(w, a);
  save_ball(w, a);
  // Writes "fx" from the background kind, "off" included, so the stored name always
  // matches the kind.
  ui::save_look(a.settings);
  save_window(w, a);
  save_overlay(w, a);
  save_sounds(w, a);
  for (std::string_view key : kLegacyLookKeys)
    if (auto it = a.settings.values.find(key); it != a.settings.values.end()) a.settings.values.erase(it);
  note_current_profile();
  // Screenshots and scripted motion must not touch the user's files; before the first
  // profile exists nothing is written either (load_profiles makes one and saves).
  if (a.shot_mode || a.profiles.empty()) return;
  a.settings.save();
  write_current_profile();
}

}  // namespace rvapp
