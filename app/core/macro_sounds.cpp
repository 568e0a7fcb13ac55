// The macro sound's rhythm, the key sounds and the previews.
#include "macro_sounds.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "app.h"
#include "click_sounds.h"
#include "hotkeys.h"
#include "keys.h"

namespace rvapp {

namespace {

constexpr int kTickMs = 10;

// The program's sound output: the App's player.
class PlayerOut final : public SoundOut {
 public:
  void play(int pack, int kind, float volume) override {
    g->click_sounds.play(pack, static_cast<ravek::ClickSounds::Kind>(kind), volume);
  }
  void play_key(int pack, uint16_t key, bool pressed, float volume) override {
    g->click_sounds.play_key(pack, key, pressed, volume);
  }
  bool stream(int pack, int kind, float volume, int presses) override {
    return g->click_sounds.stream(pack, static_cast<ravek::ClickSounds::Kind>(kind), volume, presses);
  }
};

PlayerOut g_player_out;
SoundOut* g_out = &g_player_out;

}  // namespace

// [SECTION] rhythm

double typing_speed(double kps) {
  return std::clamp(3.4 * std::log2(std::max(25.0, kps) / 50.0) + 7.0, 6.0, 28.0);
}

TypingRhythm::TypingRhythm(SoundShare& share, SoundOut& out, SoundClock& clock, uint32_t seed)
    : share_(share), out_(out), clock_(clock), x_(seed) {}

int TypingRhythm::r(int n) {
  x_ = x_ * 1664525u + 1013904223u;
  return static_cast<int>((x_ >> 8) % static_cast<uint32_t>(n));
}

void TypingRhythm::pass(const EngineView& engine) {
  const bool active = share_.macro_on && engine.running && !engine.calibrating;
  const int presses =
      active && was_active_ ? static_cast<int>(std::min<uint64_t>(engine.sent - prev_sent_, 1u << 30)) : 0;
  const double now = clock_.now_s();
  if (!active) {
    idle();
  } else {
    if (!was_active_) {
      est_ = share_.rate;
    } else {
      // An exponential average of the measured speed, 0.25 s time constant.
      const double dt = now - prev_time_;
      if (dt > 0) est_ += std::min(4 * dt, 1.0) * (presses / dt - est_);
    }
    if (share_.mode != 0)
      real_speed(presses);
    else
      typing();
  }
  was_active_ = active;
  prev_time_ = now;
  prev_sent_ = engine.sent;
}

// Between runs: fresh words for the next run, the preview letters, the stream's tails.
void TypingRhythm::idle() {
  left_in_word_ = r(7) + 2;
  words_left_ = r(7) + 4;
  credit_ = 1;
  if (share_.preview > 0 || release_ticks_ > 0) {
    if (release_ticks_ > 0 && --release_ticks_ == 0) out_.play_key(share_.pack, letter_, false, share_.volume);
    if (gap_ticks_ > 0) --gap_ticks_;
    if (share_.preview > 0 && gap_ticks_ == 0) {
      letter_ = static_cast<uint16_t>(r(26) + 'A');
      out_.play_key(share_.pack, letter_, true, share_.volume);
      gap_ticks_ = r(6) + 9;
      share_.preview.fetch_sub(1);
      release_ticks_ = r(3) + 4;
    }
    clock_.wait_ms(kTickMs);
    return;
  }
  if (tails_) {
    // The last Real speed sounds ring out; the stream paces itself.
    tails_ = out_.stream(share_.pack, 0, share_.volume, 0);
    return;
  }
  clock_.wait_ms(15);
  gap_ticks_ = 0;
  release_ticks_ = 0;
}

// One stream block per pass with at most 0.15 new sounds of credit: 15 a second, bursts of 2.
void TypingRhythm::real_speed(int presses) {
  credit_ = std::min(credit_ + 0.15, 2.0);
  const int n = std::min(presses, static_cast<int>(credit_));
  credit_ -= n;
  tails_ = out_.stream(share_.pack, share_.spam_kind, share_.volume, n);
}

// One keystroke per pass, at a person's pace for the macro's speed, in words and sentences.
void TypingRhythm::typing() {
  const double e = typing_speed(est_);
  int f = static_cast<int>((r(51) + 75) * (1000.0 / e) / 100);
  if (left_in_word_ < 2) {
    const int had = words_left_;
    --words_left_;
    left_in_word_ = r(7) + 2;
    if (had > 1) {
      if (e < 10 && r(6) == 0)
        f += static_cast<int>((r(201) * 10 + 1500) / e);
      else
        f += f / 2;
    } else {
      words_left_ = r(7) + 4;
      f += static_cast<int>((r(351) * 10 + 2500) / e);  // the end of a sentence
    }
  } else {
    --left_in_word_;
    if (e < 14) {
      x_ = x_ * 1664525u + 1013904223u;
      if (((x_ >> 8) & 3) == 0) f = f * 6 / 10;
    }
  }
  const float loud = share_.volume * static_cast<float>(r(21) + 80) / 100.0f;
  const int kind = share_.spam_kind;
  out_.play(share_.pack, kind, loud);
  const bool big = kind >= 2;
  const int hold = std::clamp(big ? f * 7 / 10 : f / 2, 20, big ? 120 : 85);
  const int wait = f <= 20 ? 10 : std::min(f - 10, hold);
  clock_.wait_ms(wait);
  out_.play(share_.pack, kind | 1, loud);
  clock_.wait_ms(std::max(0, f - wait));
}

// [SECTION] the application's hooks

void play_ui_sounds() {
  App& a = *g;
  SoundShare& s = a.sound_share;
  s.macro_on = a.macro_sounds;
  s.pack = std::clamp(a.sound_pack, 0, 9);
  s.volume = std::clamp(a.sound_vol, 0.0f, 1.0f);
  s.spam_kind = ravek::ClickSounds::key_kind(a.spam_key, true);
  s.mode = a.macro_sound_mode;
  s.rate = std::min(static_cast<float>(limit()), a.kps);
  s.keys_on = a.key_sounds;
  s.window_on = a.sounds;
}

void key_sound(uint16_t key, bool down) {
  if (ravek::is_mouse(key)) return;
  const SoundShare& s = g->sound_share;
  if (s.keys_on || (s.window_on && g_hooks.focused && g_hooks.focused()))
    g_out->play_key(s.pack, key, down, s.volume);
}

void preview_pack(int pack) {
  g->sound_share.pack = std::clamp(pack, 0, 9);
  g->sound_share.preview = 6;
}

void preview_volume(float volume) { g_out->play_key(std::clamp(g->sound_pack, 0, 9), 0, true, volume); }

void typing_loop() {
  raise_sound_thread_priority();
  TypingRhythm rhythm(g->sound_share, *g_out, sound_thread_clock(), sound_seed());
  while (!g->quit) rhythm.pass({g->engine.running, g->calibrating, g->engine.sent});
}

void start_sounds() {
  g->click_sounds.init();
  g->typing_thread = std::thread(typing_loop);
}

void set_sound_out(SoundOut* out) { g_out = out ? out : &g_player_out; }

}  // namespace rvapp
