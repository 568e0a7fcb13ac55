// Calibration in the application with a scripted PC: the calibration thread, its log, the
// result taken by the frames or kept at shut-down, the first-start rule, and the limit
// watch over a moved UI clock.
#include "calibration_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app_fixture.h"
#include "app_settings.h"
#include "hotkeys.h"
#include "profiles.h"
#include "tunables.h"

namespace rvapp {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class CalibrationLink : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    g_hooks.limit_watch = limit_watch;
    pc(1e9);
  }
  void TearDown() override {
    open_gate();
    join_calibration();
    g_cal_measure = nullptr;
    AppTest::TearDown();
  }

  // The calibration measures a PC that takes up to `capacity` KPS. Steps wait while the
  // gate is shut.
  void pc(double capacity) {
    g_cal_measure = [this, capacity](double kps, double) {
      {
        std::unique_lock lock(gate_mutex_);
        gate_cv_.wait(lock, [this] { return gate_open_; });
      }
      return ravek::make_step(kps, kps <= capacity ? kps : kps / 2, kps, 1);
    };
  }
  void shut_gate() {
    std::lock_guard lock(gate_mutex_);
    gate_open_ = false;
  }
  void open_gate() {
    {
      std::lock_guard lock(gate_mutex_);
      gate_open_ = true;
    }
    gate_cv_.notify_all();
  }
  void wait_until_done() {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (app().calibrating && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    ASSERT_FALSE(app().calibrating) << "the calibration did not end";
  }

  std::mutex gate_mutex_;
  std::condition_variable gate_cv_;
  bool gate_open_ = true;
};

// A calibration runs on its own thread with the hotkeys blocked; the next frame takes its
// result, saves it, and the speed is bounded by the new limit.
TEST_F(CalibrationLink, CalibrationRunsAndTheNextFrameTakesItsResult) {
  App& a = app();
  a.max_kps = 2000;
  a.kps = 1500;
  apply_kps();
  a.engine.set_key(a.spam_key);
  a.engine.start();
  pc(1300);
  shut_gate();
  start_calibration();
  EXPECT_TRUE(a.calibrating);
  EXPECT_TRUE(a.keys_blocked);
  EXPECT_FALSE(a.engine.running) << "the engine belongs to the calibration now";
  start_calibration();  // one at a time: nothing happens
  open_gate();
  wait_until_done();

  const auto log = cal_log_copy();
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log.front().target, 250);
  EXPECT_EQ(log.back().target, 1250);
  EXPECT_EQ(a.max_kps, 2000) << "taken by the frame, not by the thread";
  handle_events();
  EXPECT_EQ(a.max_kps, 1250);
  EXPECT_EQ(limit(), 1250);
  EXPECT_EQ(a.kps, 1500.0f) << "the chosen speed is the player's";
  EXPECT_EQ(a.engine.kps, 1250.0) << "the engine's rate follows the limit";
  EXPECT_EQ(a.engine.key, a.spam_key) << "the engine presses the spam key again";
  EXPECT_FALSE(a.keys_blocked);
  EXPECT_EQ(on_disk().str("max_kps", ""), "1250");

  // A recalibration clears the log of the last one.
  shut_gate();
  start_calibration();
  EXPECT_TRUE(cal_log_copy().empty());
  open_gate();
  wait_until_done();
  handle_events();
  EXPECT_EQ(cal_log_copy().size(), 8u);
}

// A result under half of the last limit is measured again before it is believed, and the
// log says so; a second answer as low is believed, a result not that far below is not
// measured twice.
TEST_F(CalibrationLink, ResultFarBelowTheLastIsMeasuredAgain) {
  const struct {
    const char* what;
    double busy, calm;  // capacity of the PC during the first ladder, and after it
    int last, found;
    bool again;
  } cases[] = {
      {"a busy moment", 60, 1300, 1300, 1250, true},
      {"really slower now", 60, 60, 1300, 30, true},
      {"a little slower", 700, 700, 1300, 680, false},
      {"never calibrated", 60, 1300, 0, 30, false},
  };
  for (const auto& c : cases) {
    App& a = app();
    a.max_kps = c.last;
    a.kps = 460;
    auto calls = std::make_shared<int>(0);
    // The first ladder of a PC of capacity 60 takes 5 steps (250, 125, 62.5, 31.25 and its
    // confirmation); the first ladder of one of 700 is never followed by a second.
    g_cal_measure = [calls, c](double kps, double) {
      const double capacity = (*calls)++ < 5 ? c.busy : c.calm;
      return ravek::make_step(kps, kps <= capacity ? kps : kps / 2, kps, 1);
    };
    start_calibration();
    wait_until_done();
    handle_events();
    EXPECT_EQ(a.max_kps, c.found) << c.what;
    EXPECT_EQ(a.kps, 460.0f) << c.what;
    const auto log = cal_log_copy();
    int notes = 0;
    for (const auto& s : log) notes += is_recheck_note(s) ? 1 : 0;
    EXPECT_EQ(notes, c.again ? 1 : 0) << c.what;
    if (c.again) {
      const auto note = std::find_if(log.begin(), log.end(), is_recheck_note);
      EXPECT_EQ(note - log.begin(), 5) << c.what;
      EXPECT_EQ(note->achieved, c.last) << c.what;
    }
  }
}

// A PC where nothing passes ends uncalibrated: the cautious limit, and a calibration at
// the next start.
TEST_F(CalibrationLink, NothingPassingLeavesThePcUncalibrated) {
  App& a = app();
  a.max_kps = 700;
  pc(0);
  start_calibration();
  wait_until_done();
  handle_events();
  EXPECT_EQ(a.max_kps, 0);
  EXPECT_EQ(limit(), 150);
}

TEST_F(CalibrationLink, FirstStartCalibratesOnlyANeverCalibratedPcOutsideShots) {
  const struct {
    int max_kps;
    bool shot, starts;
  } cases[] = {{0, false, true}, {0, true, false}, {800, false, false}};
  for (const auto& c : cases) {
    join_calibration();
    app().max_kps = c.max_kps;
    calibrate_first_start(c.shot);
    // The thread is left to join even when its quick steps are already over.
    EXPECT_EQ(app().cal_thread.joinable(), c.starts) << c.max_kps << " " << c.shot;
    wait_until_done();
    handle_events();
  }
}

// Closing the window during a calibration waits for it and keeps what it found.
TEST_F(CalibrationLink, ShutDownWaitsAndKeepsTheResult) {
  App& a = app();
  pc(5000);
  shut_gate();
  start_calibration();
  std::thread release([this] {
    std::this_thread::sleep_for(50ms);
    open_gate();
  });
  a.engine.stop();
  join_calibration();
  release.join();
  EXPECT_FALSE(a.calibrating);
  EXPECT_EQ(a.max_kps, 5000);
}

// A result the frames took is not applied again at shut-down: it would undo a limit the
// watch lowered meanwhile.
TEST_F(CalibrationLink, ShutDownDoesNotUndoALoweredLimit) {
  App& a = app();
  start_calibration();
  wait_until_done();
  handle_events();
  ASSERT_EQ(a.max_kps, 32000);
  a.max_kps = 1200;  // lowered by the limit watch
  join_calibration();
  EXPECT_EQ(a.max_kps, 1200);
}

// The speed's bound: the calibrated maximum, 150 before a calibration, twice either with
// Overdrive.
TEST_F(CalibrationLink, LimitIsTheMaximumOrTwiceItWithOverdrive) {
  const struct {
    int max_kps;
    bool overdrive;
    int limit;
  } cases[] = {
      {0, false, 150}, {0, true, 300}, {2000, false, 2000}, {2000, true, 4000},
      {-40, false, 150},                           // a damaged file counts as uncalibrated
      {INT_MAX, true, INT_MAX},                    // twice a huge value does not wrap
  };
  for (const auto& c : cases) {
    app().max_kps = c.max_kps;
    app().overdrive = c.overdrive;
    EXPECT_EQ(limit(), c.limit) << c.max_kps << (c.overdrive ? " with Overdrive" : "");
  }
}

// [SECTION] The engine belongs to the calibration

// Steps that run the engine as the real measurement does (F24 at the step's rate, started
// and stopped by the step) and note whether anything else touched it meanwhile: its key,
// its rate or its running state. A disturbed step fails, as a real one cut short would.
// The PC takes up to 1300 KPS, so an undisturbed calibration finds 1250.
class CalibrationOwnsEngine : public CalibrationLink {
 protected:
  static constexpr int kUndisturbed = 1250;
  static constexpr uint16_t kG = 0x47, kH = 0x48;

  void SetUp() override {
    CalibrationLink::SetUp();
    App& a = app();
    a.only_roblox = false;
    a.max_kps = 2000;
    a.kps = 500;
    apply_key();
    apply_kps();
    g_cal_measure = [this](double kps, double) {
      App& cal = app();
      cal.engine.set_kps(kps);
      cal.engine.start();
      {
        std::unique_lock lock(gate_mutex_);
        in_step_ = true;
        step_cv_.notify_all();
        gate_cv_.wait(lock, [this] { return gate_open_; });
        in_step_ = false;
      }
      const bool intact = cal.engine.running && cal.engine.key == ravek::kCalibrationKey && cal.engine.kps == kps;
      cal.engine.stop();
      if (!intact) ++disturbed_;
      return ravek::make_step(kps, intact && kps <= 1300 ? kps : kps / 2, kps, 1);
    };
  }
  // Starts a calibration and returns once its first step holds the engine.
  void calibrate_and_hold() {
    shut_gate();
    start_calibration();
    std::unique_lock lock(gate_mutex_);
    ASSERT_TRUE(step_cv_.wait_for(lock, 10s, [this] { return in_step_; })) << "no step began";
  }
  // What the engine does while the step is held: the calibration's F24 at its rate.
  void expect_engine_untouched(const char* what) {
    App& a = app();
    EXPECT_TRUE(a.engine.running) << what;
    EXPECT_EQ(a.engine.key, ravek::kCalibrationKey) << what;
    EXPECT_EQ(a.engine.kps, 250.0) << what;
  }
  void finish() {
    open_gate();
    wait_until_done();
    handle_events();
  }
  // After the completion the engine has the application's values, changed meanwhile or not.
  void expect_handed_back(const char* what) {
    App& a = app();
    EXPECT_EQ(disturbed_, 0) << what;
    EXPECT_EQ(a.max_kps, kUndisturbed) << what;
    EXPECT_EQ(a.engine.key, a.spam_key) << what;
    EXPECT_EQ(a.engine.kps, a.kps) << what;
    EXPECT_FALSE(a.engine.running) << what;
  }

  std::condition_variable step_cv_;
  bool in_step_ = false;  // guarded by gate_mutex_
  std::atomic<int> disturbed_{0};
};

TEST_F(CalibrationOwnsEngine, RebindingTheSpamKeyWaitsForTheEnd) {
  calibrate_and_hold();
  rebind(kRebindSpam);
  on_input(kG, true);
  handle_events();
  EXPECT_EQ(app().spam_key, kG) << "the binding itself is taken at once";
  expect_engine_untouched("rebound");
  finish();
  expect_handed_back("rebound");
  EXPECT_EQ(app().engine.key, kG);
}

// Resetting, deleting and importing change the application's values at once and the
// engine's at the end; a switch waits for the end (with a notice).
TEST_F(CalibrationOwnsEngine, ProfileOperationsWaitForTheEnd) {
  const fs::path folder = dir_ / "profiles";
  const fs::path import = dir_ / "import.ravek";
  const struct {
    const char* what;
    std::function<void()> op;
    uint16_t key;  // the application's spam key afterwards
    float kps;
  } cases[] = {
      {"reset", [] { reset_profile(); }, 0x46, 100},
      {"delete", [] { delete_profile(); }, kG, 300},
      {"import", [&] { import_profile(import); }, kH, 400},
      {"switch", [] { EXPECT_FALSE(switch_profile(0)); }, 0x4A, 700},
  };
  for (const auto& c : cases) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "p1.ini") << "ravek_profile=1\nname=One\nspam=71\nkps=300\n";
    std::ofstream(folder / "p2.ini") << "ravek_profile=1\nname=Two\nspam=74\nkps=700\n";
    std::ofstream(import) << "ravek_profile=1\nname=In\nspam=72\nkps=400\n";
    app().profiles.clear();
    app().settings.set("profile", "p2.ini");
    load_profiles();
    load_profile(1);
    ASSERT_EQ(app().engine.key, 0x4A) << c.what;
    disturbed_ = 0;

    calibrate_and_hold();
    c.op();
    EXPECT_EQ(app().spam_key, c.key) << c.what;
    EXPECT_EQ(app().kps, c.kps) << c.what;
    expect_engine_untouched(c.what);
    finish();
    expect_handed_back(c.what);
  }
}

TEST_F(CalibrationOwnsEngine, HoldToggleSwitchWaitsForTheEnd) {
  calibrate_and_hold();
  set_toggle_mode(true);
  EXPECT_TRUE(app().toggle_mode);
  expect_engine_untouched("toggle");
  finish();
  expect_handed_back("toggle");
}

// A start key that got past the blocked-keys check just before the calibration began
// finds the engine taken: it neither starts a run beside the steps nor stops one.
TEST_F(CalibrationOwnsEngine, HotkeysAfterTheStartLeaveTheEngineAlone) {
  App& a = app();
  calibrate_and_hold();
  a.keys_blocked = false;  // as seen by a press handled a moment earlier
  for (bool toggle : {false, true}) {
    a.toggle_mode = toggle;
    on_hotkey(a.start_key, true);
    on_hotkey(a.start_key, false);
    expect_engine_untouched(toggle ? "toggle mode" : "hold mode");
  }
  a.keys_blocked = true;
  finish();
  expect_handed_back("hotkeys");
}

// The same race, run for real: a start key pressed over and over while calibrations begin.
TEST_F(CalibrationOwnsEngine, StartKeyHammeredWhileCalibrationsBegin) {
  App& a = app();
  std::atomic<bool> stop{false};
  std::thread hammer([&] {
    while (!stop) {
      on_hotkey(a.start_key, true);
      on_hotkey(a.start_key, false);
    }
  });
  for (int i = 0; i < 20; ++i) {
    start_calibration();
    wait_until_done();
    handle_events();
    EXPECT_EQ(a.max_kps, kUndisturbed) << "calibration " << i;
    a.max_kps = 2000;
  }
  stop = true;
  hammer.join();
  EXPECT_EQ(disturbed_, 0);
}

// Closing the window mid-calibration: the step in progress runs to its end before the
// engine stops, so the saved limit is what an undisturbed calibration finds.
TEST_F(CalibrationOwnsEngine, CloseDuringTheCalibrationSavesTheUndisturbedLimit) {
  App& a = app();
  start_calibration();
  wait_until_done();
  handle_events();
  const int undisturbed = a.max_kps;
  ASSERT_EQ(undisturbed, kUndisturbed);
  a.max_kps = 2000;

  calibrate_and_hold();
  std::thread release([this] {
    std::this_thread::sleep_for(50ms);
    open_gate();
  });
  stop_engine_at_exit();
  release.join();
  save_settings();
  EXPECT_EQ(disturbed_, 0);
  EXPECT_FALSE(a.engine.running);
  EXPECT_EQ(on_disk().str("max_kps", ""), std::to_string(undisturbed));
}

// [SECTION] Limit watch

class LimitWatch : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    g_hooks.limit_watch = limit_watch;
    App& a = app();
    a.max_kps = 2000;
    a.kps = 1800;
    apply_kps();
    // Slow, so that the engine itself hardly ever falls behind: the test makes the stalls.
    a.engine.set_kps(1);
    a.engine.start();
    limit_watch();  // sees the stall count as it is
  }
  void sent_rate(float kps) {
    for (float& s : app().lab_sent) s = kps;
  }
  // Frames every 0.1 s for `seconds`; the engine falls behind every `every` seconds.
  void frames(double seconds, double every) {
    double next = now_;
    for (const double end = now_ + seconds; now_ < end + 1e-9; now_ += 0.1) {
      if (now_ >= next - 1e-9) {
        ++app().engine.stalls;
        next += every;
      }
      limit_watch();
    }
  }
};

TEST_F(LimitWatch, LowersTheLimitToWhatThePcDelivers) {
  App& a = app();
  sent_rate(1200);
  frames(1.4, 0.5);
  EXPECT_EQ(a.max_kps, 2000) << "not before 1.5 s";
  frames(0.2, 0.5);
  EXPECT_EQ(a.max_kps, 1080);  // 90% of 1200
  EXPECT_EQ(a.kps, 1800.0f);
  EXPECT_EQ(a.engine.kps, 1080.0);
  EXPECT_EQ(on_disk().str("max_kps", ""), "1080");
  EXPECT_EQ(a.notice, "Your PC delivers only ~1 080 KPS: limit lowered. Recalibrate in Engine for an exact value.");
  EXPECT_GT(a.notice_until, now_ + 7.5) << "shown for 8 s";
  EXPECT_LE(a.notice_until, now_ + 8);

  ui::lang = 1;
  sent_rate(100);
  frames(1.6, 0.5);
  EXPECT_EQ(a.max_kps, 90);
  EXPECT_EQ(a.notice,
            "Ваш ПК сейчас выдаёт только ~90 KPS: лимит снижен. Перекалибруйте в «Движке» для точного значения.");
}

TEST_F(LimitWatch, LeavesTheLimitAlone) {
  const struct {
    const char* what;
    float sent;
    double every;  // seconds between stalls
    ravek::Delivery delivery;
    bool running, calibrating;
    int max_kps;  // after the episode
  } cases[] = {
      {"never below 50", 55, 0.5, ravek::Delivery::Classic, true, false, 2000},
      {"never raises", 2500, 0.5, ravek::Delivery::Classic, true, false, 2000},
      {"Adaptive Flow adapts by itself", 1200, 0.5, ravek::Delivery::AdaptiveFlow, true, false, 2000},
      {"stalls more than 1 s apart", 1200, 1.2, ravek::Delivery::Classic, true, false, 2000},
      {"engine not running", 1200, 0.5, ravek::Delivery::Classic, false, false, 2000},
      {"during a calibration", 1200, 0.5, ravek::Delivery::Classic, true, true, 2000},
      {"50 exactly is allowed", 56, 0.5, ravek::Delivery::Classic, true, false, 50},
  };
  for (const auto& c : cases) {
    App& a = app();
    a.max_kps = 2000;
    a.delivery = c.delivery;
    a.calibrating = c.calibrating;
    if (c.running)
      a.engine.start();
    else
      a.engine.stop();
    sent_rate(c.sent);
    frames(4, c.every);
    EXPECT_EQ(a.max_kps, c.max_kps) << c.what;
    a.calibrating = false;
  }
}

}  // namespace
}  // namespace rvapp
