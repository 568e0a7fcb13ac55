// Hotkeys, rebinding, the event queue and the apply functions, driven without a window:
// the engine runs on a quiet host, the hooks record what would reach Windows.
#include "hotkeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "tunables.h"

namespace rvapp {
namespace {

constexpr uint16_t kA = 0x41, kE = 0x45, kF = 0x46, kL = 0x4C, kC = 0x43, kRShift = 0xA1;
constexpr uint16_t kLmb = 1, kRmb = 2, kMmb = 4;

const std::string kMouseText = "LMB/RMB can only be the spam key.";
const std::string kConflictText = "This key is already used by another function.";

class Hotkeys : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    g_hooks.key_sound = [this](uint16_t k, bool d) {
      calls.push_back("sound " + std::to_string(k) + (d ? "+" : "-"));
    };
    g_hooks.toggle_hidden = [this] { calls.push_back("toggle_hidden"); };
    g_hooks.lock_mouse = [this](bool on) { calls.push_back(on ? "lock" : "unlock"); };
    g_hooks.release_mouse = [this] { calls.push_back("release"); };
    g_hooks.ball_fire = [this] { calls.push_back("ball"); };
    g_hooks.focused = [this] { return focused; };
    g_hooks.react_key = [this](uint16_t k) { calls.push_back("react " + std::to_string(k)); };
    app().roblox_front = true;
  }
  void press(uint16_t k) { on_hotkey(k, true); }
  void release(uint16_t k) { on_hotkey(k, false); }
  bool running() { return app().engine.running; }

  std::vector<std::string> calls;
  bool focused = true;
};

TEST_F(Hotkeys, HoldModeRunsWhileHeld) {
  press(kE);
  EXPECT_TRUE(running());
  press(kE);  // key repeat
  EXPECT_TRUE(running());
  release(kE);
  EXPECT_FALSE(running());
}

TEST_F(Hotkeys, ToggleModeStartsAndStopsOnPresses) {
  app().toggle_mode = true;
  press(kE);
  release(kE);
  EXPECT_TRUE(running());
  press(kE);
  EXPECT_FALSE(running());
  release(kE);
  EXPECT_FALSE(running());
}

TEST_F(Hotkeys, StartIsRefusedSilently) {
  const struct {
    const char* what;
    bool only_roblox, roblox_front, macro_off, blocked, starts;
  } cases[] = {
      {"Roblox in front", true, true, false, false, true},
      {"Roblox not in front", true, false, false, false, false},
      {"any window", false, false, false, false, true},
      {"switched off by the service", false, true, true, false, false},
      {"hotkeys blocked", false, true, false, true, false},
  };
  for (const auto& c : cases) {
    app().only_roblox = c.only_roblox;
    app().roblox_front = c.roblox_front;
    app().macro_off = c.macro_off;
    app().keys_blocked = c.blocked;
    app().ui_started = true;
    press(kE);
    EXPECT_EQ(running(), c.starts) << c.what;
    EXPECT_EQ(app().ui_started, !c.starts) << c.what;  // a run from the game clears it
    app().keys_blocked = false;
    release(kE);
    EXPECT_TRUE(app().notice.empty()) << c.what;
  }
}

// Blocked hotkeys start nothing, but the release of a held start key still ends its run
// (hold mode); in toggle mode the run waits for an unblocked press.
TEST_F(Hotkeys, BlockedKeysStartNothingButAReleaseStops) {
  app().keys_blocked = true;
  press(kE);
  EXPECT_FALSE(running());
  press(kRShift);
  EXPECT_TRUE(calls.empty());
  app().keys_blocked = false;
  press(kE);
  app().keys_blocked = true;
  release(kA);
  EXPECT_TRUE(running());
  release(kE);
  EXPECT_FALSE(running()) << "the release was ignored while hotkeys were blocked";

  app().toggle_mode = true;
  app().keys_blocked = false;
  press(kE);
  release(kE);
  app().keys_blocked = true;
  press(kE);
  release(kE);
  EXPECT_TRUE(running());
}

TEST_F(Hotkeys, WindowLockAndBallKeys) {
  press(kRShift);
  release(kRShift);
  press(kL);
  app().mouse_locked = false;
  app().lock_on = false;
  press(kL);
  app().ball_on = true;
  press(kC);
  app().only_roblox = true;
  app().roblox_front = false;
  press(kC);  // the guard refuses it
  app().roblox_front = true;
  app().macro_off = true;
  press(kC);  // so does the service
  app().macro_off = false;
  app().ball_on = false;
  press(kC);
  EXPECT_EQ(calls, (std::vector<std::string>{"toggle_hidden", "lock", "ball"}));
}

// The ball key goes on to the start-key step: when it is also the start key, both act.
TEST_F(Hotkeys, BallKeyThatIsAlsoTheStartKey) {
  app().ball_on = true;
  app().ball_key = kE;
  press(kE);
  EXPECT_EQ(calls, std::vector<std::string>{"ball"});
  EXPECT_TRUE(running());
}

TEST_F(Hotkeys, LockedMouseIsReleasedAtOnce) {
  // The lock key releases and ends there, even with hotkeys blocked.
  app().mouse_locked = true;
  app().keys_blocked = true;
  press(kL);
  EXPECT_FALSE(app().mouse_locked);
  EXPECT_EQ(calls, std::vector<std::string>{"release"});
  app().keys_blocked = false;

  // F2 releases, then is handled as any other key: here it is the start key.
  calls.clear();
  app().start_key = 0x71;
  app().mouse_locked = true;
  press(0x71);
  EXPECT_FALSE(app().mouse_locked);
  EXPECT_TRUE(running());
  EXPECT_EQ(calls, std::vector<std::string>{"release"});
  release(0x71);

  // Escape releases; a release of the key or any other key while locked does not.
  calls.clear();
  app().mouse_locked = true;
  release(kKeyEscape);
  press(kA);
  EXPECT_TRUE(app().mouse_locked);
  press(kKeyEscape);
  EXPECT_FALSE(app().mouse_locked);
  EXPECT_EQ(calls, std::vector<std::string>{"release"});
}

TEST_F(Hotkeys, InputGoesToSoundQueueAndHotkey) {
  on_input(kE, true);
  on_input(kE, false);
  EXPECT_EQ(calls, (std::vector<std::string>{"sound 69+", "sound 69-"}));
  EXPECT_EQ(app().events, (std::vector<std::pair<uint16_t, bool>>{{kE, true}, {kE, false}}));
  EXPECT_FALSE(running());
  handle_events();
  EXPECT_TRUE(app().events.empty());
}

TEST_F(Hotkeys, RebindStartsCancelsAndBlocks) {
  rebind(kRebindHide);
  EXPECT_EQ(app().rebinding, kRebindHide);
  EXPECT_TRUE(app().keys_blocked);
  press(kE);
  EXPECT_FALSE(running());  // the start key does nothing meanwhile
  rebind(kRebindLock);      // another box takes over
  EXPECT_EQ(app().rebinding, kRebindLock);
  rebind(kRebindLock);      // a second click on the same box cancels
  EXPECT_EQ(app().rebinding, kRebindNone);
  EXPECT_FALSE(app().keys_blocked);

  app().calibrating = true;
  rebind(kRebindStart);
  rebind(kRebindStart);
  EXPECT_TRUE(app().keys_blocked);  // still blocked by the calibration
}

// What the next press does to a pending rebinding.
TEST_F(Hotkeys, RebindOutcomes) {
  const struct {
    const char* what;
    int target;
    uint16_t key;
    std::string notice;
    uint16_t bound;  // the target's hotkey afterwards
  } cases[] = {
      {"Escape cancels without binding it", kRebindStart, kKeyEscape, "", kE},
      {"a free key is bound", kRebindStart, kA, "", kA},
      {"rebinding to its own key is fine", kRebindStart, kE, "", kE},
      {"LMB cannot start", kRebindStart, kLmb, kMouseText, kE},
      {"RMB cannot hide", kRebindHide, kRmb, kMouseText, kRShift},
      {"the middle button may start", kRebindStart, kMmb, "", kMmb},
      {"LMB may spam", kRebindSpam, kLmb, "", kLmb},
      {"LMB may hit", kRebindBallHit, kLmb, "", kLmb},
      {"hide on the lock key conflicts", kRebindHide, kL, kConflictText, kRShift},
      {"start on the spam key conflicts", kRebindStart, kF, kConflictText, kE},
      {"spam on the ball key conflicts", kRebindSpam, kC, kConflictText, kF},
      {"ball on the start key conflicts", kRebindBall, kE, kConflictText, kC},
      {"lock on the hide key conflicts", kRebindLock, kRShift, kConflictText, kL},
      {"the hit key may be any hotkey", kRebindBallHit, kE, "", kE},
      {"Escape also cancels the hit key", kRebindBallHit, kKeyEscape, "", kLmb},
  };
  auto hotkey = [&](int t) -> uint16_t {
    switch (t) {
      case kRebindStart: return app().start_key;
      case kRebindSpam: return app().spam_key;
      case kRebindHide: return app().hide_key;
      case kRebindLock: return app().lock_key;
      case kRebindBall: return app().ball_key;
      default: return app().ball.hit_key;
    }
  };
  for (const auto& c : cases) {
    open_app();
    app().calibrating = false;
    rebind(c.target);
    on_input(c.key, true);
    on_input(c.key, false);
    handle_events();
    EXPECT_EQ(hotkey(c.target), c.bound) << c.what;
    EXPECT_EQ(app().notice, c.notice) << c.what;
    EXPECT_EQ(app().rebinding, kRebindNone) << c.what;
    EXPECT_FALSE(app().keys_blocked) << c.what;
    // Every ending saves, so the file holds what the hotkey holds.
    EXPECT_TRUE(on_disk().has("start")) << c.what;
  }
}

TEST_F(Hotkeys, BoundSpamKeyReachesTheEngineAndTheFile) {
  rebind(kRebindSpam);
  on_input(kA, true);
  handle_events();
  EXPECT_EQ(app().engine.key, kA);
  EXPECT_EQ(on_disk().str("spam", ""), "65");
}

TEST_F(Hotkeys, RebindingWhileCalibratingStaysBlocked) {
  app().calibrating = true;
  rebind(kRebindHide);
  on_input(kA, true);
  handle_events();
  EXPECT_EQ(app().hide_key, kA);
  EXPECT_TRUE(app().keys_blocked);
}

TEST_F(Hotkeys, RussianNotices) {
  ui::lang = 1;
  rebind(kRebindStart);
  on_input(kLmb, true);
  handle_events();
  ui::lang = 0;
  EXPECT_EQ(app().notice, "ЛКМ/ПКМ можно назначить только клавишей спама.");
}

TEST_F(Hotkeys, KeyReactions) {
  on_input(kA, true);
  on_input(kA, false);     // releases are ignored
  on_input(kLmb, true);    // mouse buttons do not react
  handle_events();
  focused = false;
  on_input(kA, true);      // nor does anything while another window has the focus
  handle_events();
  focused = true;
  rebind(kRebindStart);
  on_input(kA, true);      // the press that ends a rebinding is not a reaction
  on_input(0x42, true);    // but the next one is
  handle_events();
  std::vector<std::string> reacts;
  for (const auto& c : calls)
    if (c.rfind("react", 0) == 0) reacts.push_back(c);
  EXPECT_EQ(reacts, (std::vector<std::string>{"react 65", "react 66"}));
}

TEST_F(Hotkeys, FlashLastsTwoAndAHalfSeconds) {
  now_ = 40;
  flash("hello");
  EXPECT_EQ(app().notice, "hello");
  EXPECT_DOUBLE_EQ(app().notice_until, 42.5);
}

// The chosen speed keeps its value (at least 10); the engine runs it held to the limit.
TEST_F(Hotkeys, ApplyKpsBoundsTheEnginesRate) {
  const struct {
    float kps;
    int max_kps;
    bool overdrive;
    float expected;
  } cases[] = {
      {5, 400, false, 10},    {100, 400, false, 100}, {1000, 400, false, 400}, {1000, 400, true, 800},
      {1000, 0, false, 150},  {1000, 0, true, 300},   {1000, -5, false, 150},
      {1e30f, 2147483647, true, 2147483647.0f},  // twice a huge maximum does not overflow
  };
  for (const auto& c : cases) {
    app().kps = c.kps;
    app().max_kps = c.max_kps;
    app().overdrive = c.overdrive;
    apply_kps();
    EXPECT_EQ(app().kps, std::max(c.kps, 10.0f)) << c.kps << " " << c.max_kps << " " << c.overdrive;
    EXPECT_EQ(run_kps(), c.expected);
    EXPECT_EQ(app().engine.kps, c.expected);
  }
}

// A limit that a busy moment cut to 60 slows the run, not the setting: once the limit
// rises again, the chosen 460 runs again.
TEST_F(Hotkeys, ChosenSpeedReturnsWhenTheLimitRises) {
  App& a = app();
  a.max_kps = 1000;
  a.kps = 460;
  apply_kps();
  a.max_kps = 60;
  apply_kps();
  EXPECT_EQ(a.kps, 460.0f);
  EXPECT_EQ(a.engine.kps, 60.0);
  a.max_kps = 1350;
  apply_kps();
  EXPECT_EQ(a.engine.kps, 460.0) << "the chosen speed did not come back";
}

TEST_F(Hotkeys, RampPeak) {
  const struct {
    bool on;
    float kps;
    int max_kps;
    float peak;
  } cases[] = {
      {false, 300, 400, 0},  // Smart Ramp off
      {true, 300, 400, 360},  // 0.9 x 400, not 480
      {true, 380, 400, 0},    // 360 leaves no room above 380
      {true, 100, 400, 160},  // 1.6 x 100
      {true, 100, 0, 0},      // no calibrated maximum: no room
  };
  for (const auto& c : cases) {
    app().smart_ramp = c.on;
    app().kps = c.kps;
    app().max_kps = c.max_kps;
    EXPECT_FLOAT_EQ(ramp_peak(), c.peak) << c.on << " " << c.kps << " " << c.max_kps;
    apply_kps();
    EXPECT_NEAR(app().engine.ramp, c.peak > 0 ? c.peak / c.kps : 1.0, 1e-6);
  }
}

TEST_F(Hotkeys, ApplyFunctionsLeaveTheEngineToACalibration) {
  App& a = app();
  a.curve.enabled = true;
  a.curve.axis = ravek::CurveAxis::Presses;
  a.curve_len = {800, 42};
  a.delivery = ravek::Delivery::FrameSync;
  a.isolation = true;
  a.kps = 5;
  a.calibrating = true;
  apply_kps();
  apply_curve();
  apply_delivery();
  apply_isolation();
  EXPECT_EQ(a.kps, 10.0f);  // the field is still bounded
  EXPECT_EQ(a.curve.span, 42.0);
  EXPECT_EQ(a.engine.kps, 100.0);
  EXPECT_FALSE(a.engine.curve().enabled);
  EXPECT_EQ(a.engine.delivery, ravek::Delivery::Classic);
  EXPECT_FALSE(a.engine.isolation);

  a.calibrating = false;
  apply_kps();
  apply_curve();
  apply_delivery();
  apply_isolation();
  EXPECT_EQ(a.engine.kps, 10.0);
  EXPECT_TRUE(a.engine.curve().enabled);
  EXPECT_EQ(a.engine.curve().span, 42.0);
  EXPECT_EQ(a.engine.delivery, ravek::Delivery::FrameSync);
  EXPECT_TRUE(a.engine.isolation);

  a.curve.axis = ravek::CurveAxis::Time;
  apply_curve();
  EXPECT_EQ(a.engine.curve().span, 800.0);
}

// A calibration that ended is taken up by the next frame: result, engine, file, lab.
TEST_F(Hotkeys, CalibrationCompletion) {
  App& a = app();
  a.calibrating = true;
  a.keys_blocked = true;
  a.kps = 900;
  handle_events();
  a.cal_thread = std::thread([&a] {
    a.cal_result = 500;
    a.calibrating = false;
  });
  while (a.calibrating) std::this_thread::yield();
  handle_events();
  EXPECT_FALSE(a.cal_thread.joinable());
  EXPECT_EQ(a.max_kps, 500);
  EXPECT_FALSE(a.keys_blocked);
  EXPECT_EQ(a.kps, 900.0f) << "the chosen speed is the player's";
  EXPECT_EQ(a.engine.kps, 500.0);
  EXPECT_EQ(on_disk().str("max_kps", ""), "500");
  a.max_kps = 0;
  handle_events();  // only once
  EXPECT_EQ(a.max_kps, 0);
}

TEST_F(Hotkeys, InputLabSamplesEveryTenthOfASecond) {
  App& a = app();
  a.scripted = true;
  handle_events();  // the first sample only primes
  EXPECT_EQ(a.lab_index, 0);
  a.sim_sent = 10;
  a.sim_seen = 9;
  now_ += 0.0625;
  handle_events();  // too soon
  EXPECT_EQ(a.lab_index, 0);
  now_ += 0.0625;
  handle_events();
  EXPECT_EQ(a.lab_index, 1);
  EXPECT_FLOAT_EQ(a.lab_sent[0], 80);  // 10 in 0.125 s
  EXPECT_FLOAT_EQ(a.lab_seen[0], 72);

  a.calibrating = true;  // no samples meanwhile, but the counters are followed
  a.sim_sent = 1000;
  now_ += 0.125;
  handle_events();
  EXPECT_EQ(a.lab_index, 1);
  a.calibrating = false;
  a.sim_sent = 1020;
  a.sim_seen = 29;
  now_ += 0.25;
  handle_events();
  EXPECT_EQ(a.lab_index, 2);
  EXPECT_FLOAT_EQ(a.lab_sent[1], 80);
  EXPECT_FLOAT_EQ(a.lab_seen[1], 80);
}

TEST_F(Hotkeys, LabAverageOfTheLastSamples) {
  App& a = app();
  for (int i = 0; i < 100; ++i) a.lab_seen[static_cast<size_t>(i)] = static_cast<float>(i);
  a.lab_index = 2;  // written last: 1, 0, 99, 98, ...
  EXPECT_FLOAT_EQ(lab_avg(a.lab_seen, 1), 1);
  EXPECT_FLOAT_EQ(lab_avg(a.lab_seen, 3), (1 + 0 + 99) / 3.0f);
  EXPECT_FLOAT_EQ(lab_avg(a.lab_seen, 100), 49.5f);
  EXPECT_FLOAT_EQ(lab_avg(a.lab_seen, 0), 1);  // bounded to 1..100
}

TEST_F(Hotkeys, LimitWatchRunsLast) {
  app().rebinding = kRebindStart;
  g_hooks.limit_watch = [this] { calls.push_back(app().rebinding ? "watch late" : "watch"); };
  on_input(kA, true);
  handle_events();
  EXPECT_EQ(calls.back(), "watch");
}

}  // namespace
}  // namespace rvapp
