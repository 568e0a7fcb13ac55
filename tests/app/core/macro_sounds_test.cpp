// The macro sound's rhythm on a fake clock (time moves only by the rhythm's own waits and
// by each stream block), the key sounds and the previews: what is played, when, and how
// often.
#include "macro_sounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "app_settings.h"
#include "click_sounds.h"

namespace rvapp {
namespace {

struct Call {
  std::string what;  // "play", "key", "stream"
  double at;         // fake seconds
  int pack, kind;
  uint16_t key;
  bool pressed;
  float volume;
  int presses;
};

class FakeClock final : public SoundClock {
 public:
  double t = 0;
  double now_s() override { return t; }
  void wait_ms(int ms) override {
    EXPECT_GE(ms, 0);
    t += ms / 1000.0;
  }
};

// Records every call; a stream block takes 10 ms and sounds for `tail_blocks` more blocks.
class FakeOut final : public SoundOut {
 public:
  explicit FakeOut(FakeClock& c) : clock(c) {}
  FakeClock& clock;
  std::vector<Call> calls;
  int tail_blocks = 0, tail_left = 0;

  void play(int pack, int kind, float volume) override {
    calls.push_back({"play", clock.t, pack, kind, 0, true, volume, 0});
  }
  void play_key(int pack, uint16_t key, bool pressed, float volume) override {
    calls.push_back({"key", clock.t, pack, 0, key, pressed, volume, 0});
  }
  bool stream(int pack, int kind, float volume, int presses) override {
    calls.push_back({"stream", clock.t, pack, kind, 0, true, volume, presses});
    clock.t += 0.010;
    if (presses > 0) tail_left = tail_blocks;
    return tail_left-- > 0;
  }
  int count(const std::string& what) const {
    int n = 0;
    for (const Call& c : calls) n += c.what == what;
    return n;
  }
  int voiced() const {
    int n = 0;
    for (const Call& c : calls) n += c.presses;
    return n;
  }
};

// A run of the rhythm against an engine that sends `kps` keystrokes per second.
struct Rig {
  SoundShare share;
  FakeClock clock;
  FakeOut out{clock};
  TypingRhythm rhythm{share, out, clock, 12345};
  double sent = 0;
  double last = 0;

  Rig(int mode, float kps) {
    share.macro_on = true;
    share.pack = 3;
    share.volume = 0.5f;
    share.spam_kind = 0;
    share.mode = mode;
    share.rate = kps;
  }
  // Passes for `seconds` of fake time with the engine running (or not) at `kps`.
  void run(double seconds, bool running, double kps) {
    const double end = clock.t + seconds;
    while (clock.t < end) {
      if (running) sent += kps * (clock.t - last);
      last = clock.t;
      rhythm.pass({running, false, static_cast<uint64_t>(sent)});
    }
  }
};

TEST(MacroSounds, TypingSpeedFollowsTheMacroSpeed) {
  struct Case {
    double kps, keys_per_second;
  };
  const Case cases[] = {{25, 6}, {10, 6}, {50, 7}, {100, 10.4}, {1000, 21.69}, {3700, 28}, {20000, 28}};
  for (const Case& c : cases) EXPECT_NEAR(typing_speed(c.kps), c.keys_per_second, 0.01) << c.kps;
}

// Real speed voices every keystroke of a slow macro and at most 15 a second of a fast one.
TEST(MacroSounds, RealSpeedThinsToFifteenASecond) {
  struct Case {
    double kps;
    int lo, hi;  // keystrokes voiced in 4 s
  };
  const Case cases[] = {{5, 19, 21}, {1000, 59, 62}, {12, 47, 49}};
  for (const Case& c : cases) {
    Rig rig(1, static_cast<float>(c.kps));
    rig.run(4, true, c.kps);
    EXPECT_GE(rig.out.voiced(), c.lo) << c.kps;
    EXPECT_LE(rig.out.voiced(), c.hi) << c.kps;
    for (const Call& call : rig.out.calls) EXPECT_LE(call.presses, 2) << "bursts of at most 2";
  }
}

TEST(MacroSounds, StoppingRealSpeedLetsTheTailsRingOut) {
  Rig rig(1, 100);
  rig.out.tail_blocks = 20;  // longer than the gap between voiced presses
  rig.run(0.5, true, 100);
  const int sounding = rig.out.tail_left;
  ASSERT_GT(sounding, 0);
  const size_t at_stop = rig.out.calls.size();
  rig.run(0.5, false, 0);
  int tail_calls = 0;
  for (size_t i = at_stop; i < rig.out.calls.size(); ++i) {
    EXPECT_EQ(rig.out.calls[i].presses, 0);
    EXPECT_EQ(rig.out.calls[i].kind, 0);
    ++tail_calls;
  }
  EXPECT_EQ(tail_calls, sounding + 1) << "fed until the stream says it is silent, then not again";
}

// Typing: presses and releases of the spam key's kind, 75..125 % of the typing interval
// apart inside words, louder or softer by up to 20 %, held at most 85 ms.
TEST(MacroSounds, TypingPlaysPressAndReleaseAtAPersonsPace) {
  Rig rig(0, 100);
  rig.share.spam_kind = ravek::ClickSounds::big_down;
  rig.run(20, true, 100);
  std::vector<double> presses;
  for (size_t i = 0; i + 1 < rig.out.calls.size(); ++i) {
    const Call& c = rig.out.calls[i];
    ASSERT_EQ(c.what, "play");
    if (c.kind != ravek::ClickSounds::big_down) continue;
    const Call& up = rig.out.calls[i + 1];
    EXPECT_EQ(up.kind, ravek::ClickSounds::big_up);
    EXPECT_FLOAT_EQ(up.volume, c.volume);
    EXPECT_GE(c.volume, 0.4f);
    EXPECT_LE(c.volume, 0.5f);
    EXPECT_LE(up.at - c.at, 0.120 + 1e-9) << "big keys are held at most 120 ms";
    presses.push_back(c.at);
  }
  // 10.4 keys a second inside words, slower with the gaps: between 5 and 11 a second.
  const double per_second = static_cast<double>(presses.size()) / 20;
  EXPECT_GT(per_second, 5);
  EXPECT_LT(per_second, 11);
  int shortest_ms = 100000;
  for (size_t i = 1; i < presses.size(); ++i)
    shortest_ms = std::min(shortest_ms, static_cast<int>(std::lround((presses[i] - presses[i - 1]) * 1000)));
  EXPECT_GE(shortest_ms, 40) << "a quick pair inside a word at most";
  EXPECT_NEAR(rig.rhythm.estimate(), 100, 5) << "the measured speed";
}

TEST(MacroSounds, TypingEndsSentencesWithALongPause) {
  Rig rig(0, 25);
  rig.run(30, true, 25);
  double longest = 0;
  for (size_t i = 2; i < rig.out.calls.size(); i += 2)
    longest = std::max(longest, rig.out.calls[i].at - rig.out.calls[i - 2].at);
  EXPECT_GT(longest, 2500 / 6.0 / 1000) << "(2500..6000)/E ms at the end of a sentence";
}

// Choosing a pack while stopped types six letters 90..140 ms apart, each released after
// 40..60 ms; while the macro runs the preview waits.
TEST(MacroSounds, PreviewTypesSixLettersOnceTheMacroStops) {
  Rig rig(0, 100);
  rig.share.preview = 6;
  rig.run(1, true, 100);
  EXPECT_EQ(rig.out.count("key"), 0) << "waits while the macro runs";
  EXPECT_EQ(rig.share.preview, 6);
  rig.out.calls.clear();
  rig.run(2, false, 0);
  std::vector<Call> down, up;
  for (const Call& c : rig.out.calls) (c.pressed ? down : up).push_back(c);
  ASSERT_EQ(down.size(), 6u);
  ASSERT_EQ(up.size(), 6u);
  EXPECT_EQ(rig.share.preview, 0);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_GE(down[i].key, 'A');
    EXPECT_LE(down[i].key, 'Z');
    EXPECT_EQ(up[i].key, down[i].key);
    EXPECT_EQ(down[i].pack, 3);
    const int held = static_cast<int>(std::lround((up[i].at - down[i].at) * 1000));
    EXPECT_GE(held, 40);
    EXPECT_LE(held, 60);
    if (i > 0) {
      const int gap = static_cast<int>(std::lround((down[i].at - down[i - 1].at) * 1000));
      EXPECT_GE(gap, 90);
      EXPECT_LE(gap, 140);
    }
  }
}

TEST(MacroSounds, NothingWhileTheMacroSoundIsOffOrACalibrationRuns) {
  Rig rig(0, 100);
  rig.share.macro_on = false;
  rig.run(1, true, 100);
  EXPECT_TRUE(rig.out.calls.empty());
  rig.share.macro_on = true;
  const double end = rig.clock.t + 1;
  while (rig.clock.t < end) rig.rhythm.pass({true, true, 5});
  EXPECT_TRUE(rig.out.calls.empty());
}

// [SECTION] key sounds and the published settings

class KeySounds : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    set_sound_out(&out_);
  }
  void TearDown() override {
    set_sound_out(nullptr);
    AppTest::TearDown();
  }
  FakeClock clock_;
  FakeOut out_{clock_};
};

TEST_F(KeySounds, SettingsArePublishedEachFrame) {
  app().settings.set("sound_pack", "7");
  app().settings.set("sound_vol", "0.25");
  app().settings.set("macro_sound_mode", "1");
  app().settings.set("key_sounds", "1");
  app().settings.set("spam", "32");
  app().settings.set("kps", "400");
  load_settings();
  play_ui_sounds();
  const SoundShare& s = app().sound_share;
  EXPECT_EQ(s.pack, 7);
  EXPECT_FLOAT_EQ(s.volume, 0.25f);
  EXPECT_EQ(s.mode, 1);
  EXPECT_TRUE(s.keys_on);
  EXPECT_TRUE(s.window_on);
  EXPECT_TRUE(s.macro_on);
  EXPECT_EQ(s.spam_kind, ravek::ClickSounds::space_down);
  EXPECT_FLOAT_EQ(s.rate, 150) << "the uncalibrated limit bounds the speed";
}

TEST_F(KeySounds, WhichKeysAreVoiced) {
  bool focused = false;
  g_hooks.focused = [&] { return focused; };
  struct Case {
    const char* what;
    bool keys_on, window_on, focused;
    uint16_t key;
    bool voiced;
  };
  const Case cases[] = {
      {"physical keyboard, any window", true, false, false, 'A', true},
      {"in the window, focused", false, true, true, 'A', true},
      {"in the window, another window in front", false, true, false, 'A', false},
      {"both off", false, false, true, 'A', false},
      {"mouse buttons never", true, true, true, 1, false},
      {"side button", true, true, true, 5, false},
  };
  for (const Case& c : cases) {
    out_.calls.clear();
    app().sound_share.keys_on = c.keys_on;
    app().sound_share.window_on = c.window_on;
    app().sound_share.pack = 2;
    focused = c.focused;
    key_sound(c.key, true);
    key_sound(c.key, false);
    EXPECT_EQ(out_.count("key"), c.voiced ? 2 : 0) << c.what;
    if (c.voiced) {
      EXPECT_EQ(out_.calls[0].pack, 2);
      EXPECT_TRUE(out_.calls[0].pressed);
      EXPECT_FALSE(out_.calls[1].pressed);
    }
  }
}

TEST_F(KeySounds, ThePlayerStaysSilentUninitialised) {
  set_sound_out(nullptr);  // the App's own, never initialised (no packs natively)
  app().sound_share.keys_on = true;
  key_sound('A', true);
  preview_volume(1);
  EXPECT_FALSE(app().click_sounds.ready());
}

}  // namespace
}  // namespace rvapp
