// The application's sounds on top of the key-sound player (ravek::ClickSounds):
//   - the macro sound: while the spam engine runs, the spam key sounds either as a person
//     typing at a pace that follows the macro's speed ("Typing") or once per keystroke,
//     thinned to at most 15 a second ("Real speed");
//   - key sounds: the user's own keys, in any window or only while ravek has the focus;
//   - previews: a pack chosen on the Tools page types six letters, the volume slider one key.
//
// The UI thread publishes the settings every frame into SoundShare (play_ui_sounds); the
// macro-sound thread (typing_loop) and the input thread (key_sound) only read them. The
// rhythm itself is TypingRhythm, portable and driven by a clock the tests fake.
#pragma once

#include <atomic>
#include <cstdint>

namespace rvapp {

// The sound settings as the sound threads see them: single atomic words written by the UI
// thread (preview also counted down by the macro-sound thread).
struct SoundShare {
  std::atomic<bool> macro_on{false};
  std::atomic<int> pack{0};
  std::atomic<float> volume{0.5f};
  std::atomic<int> spam_kind{0};
  std::atomic<int> mode{0};        // 0 Typing, 1 Real speed
  std::atomic<float> rate{0};      // min(limit, kps), keys per second
  std::atomic<bool> keys_on{false};
  std::atomic<bool> window_on{false};
  std::atomic<int> preview{0};     // preview keystrokes still to play
};

// What the rhythm plays through (ravek::ClickSounds in the program, a recorder in tests).
class SoundOut {
 public:
  virtual ~SoundOut() = default;
  virtual void play(int pack, int kind, float volume) = 0;
  virtual void play_key(int pack, uint16_t key, bool pressed, float volume) = 0;
  virtual bool stream(int pack, int kind, float volume, int presses) = 0;
};

// The macro-sound thread's time: a clock and waits with millisecond accuracy.
class SoundClock {
 public:
  virtual ~SoundClock() = default;
  virtual double now_s() = 0;
  virtual void wait_ms(int ms) = 0;
};

// The engine as the rhythm sees it at the start of a pass.
struct EngineView {
  bool running = false;
  bool calibrating = false;
  uint64_t sent = 0;  // keystrokes sent so far
};

// One macro-sound thread's state: the measured speed, the Real speed allowance, the words
// of the typing rhythm and the preview.
class TypingRhythm {
 public:
  TypingRhythm(SoundShare& share, SoundOut& out, SoundClock& clock, uint32_t seed);
  // One pass of the loop; it waits as the sound it makes requires.
  void pass(const EngineView& engine);

  // A draw 0..n-1 of the rhythm's generator.
  int r(int n);
  double estimate() const { return est_; }

 private:
  void idle();
  void real_speed(int presses);
  void typing();

  SoundShare& share_;
  SoundOut& out_;
  SoundClock& clock_;
  uint32_t x_;
  bool was_active_ = false;
  double prev_time_ = 0;
  uint64_t prev_sent_ = 0;
  double est_ = 0;
  double credit_ = 1;
  int left_in_word_ = 0, words_left_ = 0;
  int gap_ticks_ = 0, release_ticks_ = 0;  // preview: until the next letter, until its release
  uint16_t letter_ = 0;
  bool tails_ = false;
};

// The typing speed (keys per second) for a macro speed (keystrokes per second).
double typing_speed(double kps);

// Called by the frame once per frame: publishes the settings for the sound threads.
void play_ui_sounds();
// The input callback's first step: the user's own key or button change.
void key_sound(uint16_t key, bool down);
// The Tools page's hooks: a pack was chosen (stored at once, six preview letters) and the
// volume slider moved (one key at the new volume).
void preview_pack(int pack);
void preview_volume(float volume);
// The body of the macro-sound thread; returns when App::quit is set.
void typing_loop();
// Opens the player and starts the macro-sound thread (App::typing_thread). key_sound is
// bound to the input separately, before the monitor starts; until then it is silent.
void start_sounds();
// Where the sounds go: the App's player, or (tests) another output; null restores the player.
void set_sound_out(SoundOut* out);

// Platform pieces (macro_sounds_win32.cpp / _null.cpp): the thread's clock with a
// high-resolution timer, its priority, and a seed from the tick count.
SoundClock& sound_thread_clock();
void raise_sound_thread_priority();
uint32_t sound_seed();

}  // namespace rvapp
