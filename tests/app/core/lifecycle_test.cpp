// The application's life outside its frames: the housekeeping a timer does while no frame
// is drawn, the bounded event queue, and shut-down in its order (input, engine, the rest),
// with every nap of every thread ended at once.
#include "lifecycle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app_fixture.h"
#include "calibration_link.h"
#include "fake_desktop.h"
#include "game_guard.h"
#include "macro_sounds.h"
#include "mouse_lock.h"
#include "quit_wait.h"

namespace rvapp {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr uint16_t kE = 0x45;

class Lifecycle : public testing::AppTest {
 protected:
  void TearDown() override {
    App& a = app();
    a.quit = true;
    wake_waits();
    for (std::thread* t : {&a.guard_thread, &a.typing_thread, &a.cal_thread})
      if (t->joinable()) t->join();
    AppTest::TearDown();
    set_desktop(nullptr);
    rearm_waits();
  }
  // A calibration that has just ended on its thread, its result waiting.
  void calibration_just_ended(int found) {
    App& a = app();
    a.cal_owns_engine = true;
    a.calibrating = true;
    a.keys_blocked = true;
    a.event_memory.was_calibrating = true;
    a.cal_result = found;
    a.calibrating = false;
  }
};

// A window that draws nothing (minimised, hidden with the bar off) still finishes a
// calibration, saves its limit and opens the hotkeys again: the tick does it.
TEST_F(Lifecycle, IdleTickDoesTheFramesDutiesWhenNoneAreDrawn) {
  App& a = app();
  a.only_roblox = false;
  calibration_just_ended(640);
  idle_tick();
  EXPECT_EQ(a.max_kps, 640);
  EXPECT_EQ(on_disk().str("max_kps", ""), "640");
  EXPECT_FALSE(a.keys_blocked);
  on_hotkey(kE, true);
  EXPECT_TRUE(a.engine.running) << "the start key stays dead after the calibration";
  on_hotkey(kE, false);
}

// While frames run, the tick leaves everything to them: a frame's text field keeps the
// hotkeys blocked.
TEST_F(Lifecycle, IdleTickLeavesShownWindowsToTheirFrames) {
  App& a = app();
  idle_tick();  // nothing drawn yet: it runs
  handle_events();  // a frame
  a.keys_blocked = true;  // its text field has the keyboard
  idle_tick();
  EXPECT_TRUE(a.keys_blocked);
  idle_tick();  // no frame since: the window went away
  EXPECT_FALSE(a.keys_blocked);
}

// The queue for the UI thread has a bound; the hotkeys still act on every event.
TEST_F(Lifecycle, EventQueueIsBounded) {
  App& a = app();
  for (int i = 0; i < 20000; ++i) on_input(0x41, i % 2 == 0);
  EXPECT_EQ(a.events.size(), kMaxQueuedEvents);
  a.only_roblox = false;
  on_input(kE, true);
  EXPECT_TRUE(a.engine.running);
  on_input(kE, false);
  EXPECT_FALSE(a.engine.running);
}

// Once the window closes, the run stops and no hotkey or button starts another; a
// calibration's run is left to finish.
TEST_F(Lifecycle, QuittingStopsTheRunForGood) {
  App& a = app();
  a.only_roblox = false;
  on_hotkey(kE, true);
  ASSERT_TRUE(a.engine.running);
  begin_quit();
  EXPECT_FALSE(a.engine.running);
  on_hotkey(kE, false);
  on_hotkey(kE, true);
  EXPECT_FALSE(a.engine.running) << "the start key ran the engine after it was stopped for exit";
  EXPECT_FALSE(start_engine());
  EXPECT_FALSE(a.engine.running);
}

TEST_F(Lifecycle, NapsEndAtOnceOnQuit) {
  const auto t0 = Clock::now();
  EXPECT_TRUE(nap_ms(5));
  bool cut = false;
  std::thread sleeper([&cut] { cut = !nap_ms(20000); });
  std::this_thread::sleep_for(20ms);
  wake_waits();
  sleeper.join();
  EXPECT_TRUE(cut);
  EXPECT_FALSE(nap_ms(20000)) << "a nap after the quit still slept";
  EXPECT_LT(Clock::now() - t0, 5s);
  rearm_waits();
  EXPECT_TRUE(nap_ms(1));
}

// Shut-down with the game guard and the macro-sound thread running (typing along with a
// run at 20 KPS, whose pauses last up to a second): it ends at once, in order, and leaves
// nothing for the hooks to be called from.
TEST_F(Lifecycle, ShutDownEndsEveryThreadAtOnceAndInOrder) {
  App& a = app();
  set_desktop(std::make_unique<testing::FakeDesktop>());
  bind_mouse_lock_hooks();
  a.only_roblox = false;
  a.kps = 20;
  apply_kps();
  play_ui_sounds();
  start_guard();
  a.typing_thread = std::thread(typing_loop);
  std::vector<std::string> steps;
  g_hooks.key_sound = [&steps](uint16_t, bool) { steps.push_back("key"); };
  on_input(kE, true);
  ASSERT_TRUE(a.engine.running);
  std::this_thread::sleep_for(300ms);  // the rhythm is in one of its waits

  const auto t0 = Clock::now();
  shut_down([&] {
    steps.push_back(std::string("window") + (a.engine.running ? " (engine running)" : ""));
  });
  EXPECT_LT(Clock::now() - t0, 250ms) << "a thread's wait held the exit";
  EXPECT_FALSE(a.guard_thread.joinable());
  EXPECT_FALSE(a.typing_thread.joinable());
  EXPECT_FALSE(a.engine.running);
  EXPECT_EQ(steps, (std::vector<std::string>{"key", "window"}));
  EXPECT_FALSE(g_hooks.key_sound) << "the hooks outlived the input";
  EXPECT_TRUE(on_disk().has("kps")) << "the settings were not saved";
}

// A calibration running at close is waited for, and its result kept.
TEST_F(Lifecycle, ShutDownKeepsARunningCalibrationsResult) {
  App& a = app();
  a.cal_owns_engine = true;
  a.calibrating = true;
  a.cal_thread = std::thread([&a] {
    std::this_thread::sleep_for(100ms);
    a.cal_result = 870;
    a.calibrating = false;
  });
  shut_down(nullptr);
  EXPECT_EQ(a.max_kps, 870);
  EXPECT_EQ(on_disk().str("max_kps", ""), "870");
}

}  // namespace
}  // namespace rvapp
