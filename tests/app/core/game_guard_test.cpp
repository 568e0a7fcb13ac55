// The game guard and the mouse lock against a fake desktop: which windows count as the
// game, what leaving it stops and releases, the lock's refusals and its clip, and the
// guard thread's start and end.
#include "game_guard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app_fixture.h"
#include "fake_desktop.h"
#include "mouse_lock.h"

namespace rvapp {
namespace {

using Log = std::vector<std::string>;

TEST(RobloxMatch, ExecutablesAndTitles) {
  const struct {
    const char* exe;
    const char* title;
    bool front, running;
  } cases[] = {
      {"robloxplayerbeta.exe", "Roblox", true, true},
      {"robloxplayerbeta.exe", "", true, true},             // the title does not matter
      {"robloxstudiobeta.exe", "Place1 - Roblox Studio", true, true},
      {"windows10universal.exe", "Roblox", true, false},    // the store version, in game
      {"windows10universal.exe", "Roblox ", false, false},  // exactly "Roblox" only
      {"windows10universal.exe", "roblox", false, false},
      {"windows10universal.exe", "Calculator", false, false},
      {"robloxplayerlauncher.exe", "Roblox", false, false},
      {"notepad.exe", "Roblox", false, false},
      {"", "Roblox", false, false},  // a process we could not open
  };
  for (const auto& c : cases) {
    const RobloxMatch m = roblox_match(c.exe, c.title);
    EXPECT_EQ(m.front, c.front) << c.exe << " / " << c.title;
    EXPECT_EQ(m.running, c.running) << c.exe << " / " << c.title;
  }
}

TEST(RobloxMatch, ExecutableFileNameOfAPath) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"C:\\Users\\A\\AppData\\Local\\Roblox\\Versions\\v1\\RobloxPlayerBeta.exe", "robloxplayerbeta.exe"},
      {"Z:/opt/Windows10Universal.EXE", "windows10universal.exe"},
      {"mixed\\dir/Studio.exe", "studio.exe"},
      {"plain.exe", "plain.exe"},
      {"C:\\dir\\", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(exe_file_name(c.path), c.name) << c.path;
}

class Guard : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    auto d = std::make_unique<testing::FakeDesktop>();
    desk = d.get();
    set_desktop(std::move(d));
    bind_mouse_lock_hooks();
    game = desk->add("robloxplayerbeta.exe", "Roblox");
    other = desk->add("notepad.exe", "Untitled - Notepad");
    own = desk->add_own();
  }
  void TearDown() override {
    if (app().guard_thread.joinable()) {
      app().quit = true;
      app().guard_thread.join();
    }
    AppTest::TearDown();
    set_desktop(nullptr);
  }
  void pass() { guard_pass(memory); }
  // The game in front, the guard has seen it, the mouse locked and a run going.
  void in_game_locked_and_running() {
    desk->front(game);
    pass();
    ASSERT_TRUE(app().roblox_front);
    lock_mouse(true);
    ASSERT_TRUE(app().mouse_locked);
    app().engine.start();
    desk->take_log();
  }

  testing::FakeDesktop* desk = nullptr;
  GuardMemory memory;
  uintptr_t game = 0, other = 0, own = 0;
};

// Switching away from the game stops the run and releases the lock on the next pass.
TEST_F(Guard, LeavingTheGameStopsTheRunAndReleasesTheLock) {
  in_game_locked_and_running();
  pass();  // still in the game: nothing changes
  EXPECT_TRUE(app().engine.running);
  EXPECT_TRUE(app().mouse_locked);

  desk->front(other);
  pass();
  EXPECT_FALSE(app().roblox_front);
  EXPECT_FALSE(app().engine.running);
  EXPECT_FALSE(app().mouse_locked);
  EXPECT_FALSE(desk->right_down());
  EXPECT_EQ(desk->take_log(), (Log{"right up", "unclip"}));
}

// A run started from our own window survives while that window is in front; one started
// from the game does not, and neither does either when a third window comes to the front.
TEST_F(Guard, RunFromTheWindowKeepsGoingWhileTheWindowIsInFront) {
  const struct {
    const char* what;
    bool ui_started;
    bool own_front;
    bool keeps_running;
  } cases[] = {
      {"run button, our window in front", true, true, true},
      {"run button, another window in front", true, false, false},
      {"start key, our window in front", false, true, false},
  };
  for (const auto& c : cases) {
    app().engine.start();
    app().ui_started = c.ui_started;
    desk->front(c.own_front ? own : other);
    pass();
    EXPECT_EQ(app().engine.running, c.keeps_running) << c.what;
    app().engine.stop();
  }
}

// With "Only Roblox" off the guard still reports the game but never stops or releases.
TEST_F(Guard, AnyWindowModeNeverStopsOrReleases) {
  in_game_locked_and_running();
  app().only_roblox = false;
  desk->front(other);
  pass();
  EXPECT_FALSE(app().roblox_front);
  EXPECT_TRUE(app().engine.running);
  EXPECT_TRUE(app().mouse_locked);
  EXPECT_TRUE(desk->right_down());
}

// A calibration owns the engine: the guard leaves its run alone.
TEST_F(Guard, CalibrationRunIsLeftAlone) {
  app().calibrating = true;
  app().engine.start();
  desk->front(other);
  pass();
  EXPECT_TRUE(app().engine.running);
  app().calibrating = false;
}

// Also from the moment a calibration takes the engine until the UI thread hands it back:
// a guard that looked only at `calibrating` cut into the calibration's first step.
TEST_F(Guard, EngineOwnedByACalibrationIsLeftAlone) {
  app().cal_owns_engine = true;
  app().engine.start();
  desk->front(other);
  pass();
  EXPECT_TRUE(app().engine.running) << "the guard stopped an engine a calibration owns";
  app().cal_owns_engine = false;
  pass();
  EXPECT_FALSE(app().engine.running);
}

// No foreground window at all (between two windows) is not the game.
TEST_F(Guard, NoForegroundWindowIsNotTheGame) {
  in_game_locked_and_running();
  desk->front(0);
  pass();
  EXPECT_FALSE(app().roblox_front);
  EXPECT_FALSE(app().engine.running);
  EXPECT_FALSE(app().mouse_locked);
}

// The store version counts only while its title is "Roblox", read on every pass, and
// never shows the game as running.
TEST_F(Guard, StoreVersionCountsOnlyWhileTitledRoblox) {
  const uintptr_t store = desk->add("windows10universal.exe", "Roblox");
  desk->windows[game].visible = false;  // no player window around
  desk->front(store);
  pass();
  EXPECT_TRUE(app().roblox_front);
  EXPECT_FALSE(app().roblox_running);
  desk->retitle(store, "Roblox Settings");
  pass();
  EXPECT_FALSE(app().roblox_front);
  desk->retitle(store, "Roblox");
  pass();
  EXPECT_TRUE(app().roblox_front);
}

// The executable is looked up once per foreground process, not on every pass.
TEST_F(Guard, ExecutableIsLookedUpOnlyWhenTheProcessChanges) {
  GuardMemory m;
  desk->front(game);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(is_roblox_window(*desk, game, m));
  EXPECT_EQ(desk->exe_lookups, 1);
  EXPECT_FALSE(is_roblox_window(*desk, other, m));
  EXPECT_FALSE(is_roblox_window(*desk, other, m));
  EXPECT_TRUE(is_roblox_window(*desk, game, m));
  EXPECT_EQ(desk->exe_lookups, 3);
}

// roblox_running comes from a look at every visible window, on the first pass and then
// every 40th; hidden windows and the store version do not count.
TEST_F(Guard, RunningGameIsLookedForAboutOnceASecond) {
  desk->front(other);
  pass();
  EXPECT_TRUE(app().roblox_running);
  EXPECT_EQ(desk->enumerations, 1);
  desk->windows[game].visible = false;
  desk->add("windows10universal.exe", "Roblox");
  for (int i = 1; i < kGuardRunningEvery; ++i) pass();
  EXPECT_TRUE(app().roblox_running) << "looked again before the 40th pass";
  EXPECT_EQ(desk->enumerations, 1);
  pass();
  EXPECT_FALSE(app().roblox_running);
  EXPECT_EQ(desk->enumerations, 2);
}

// The lock pins the cursor to the centre of the game's monitor and presses the right
// button; a dropped clip is put back on the next pass, a kept one is left alone.
TEST_F(Guard, LockCentresOnTheMonitorAndKeepsItsClip) {
  desk->monitor = {1920, 0, 3840, 1080};  // the game on a second monitor
  desk->front(game);
  pass();
  lock_mouse(true);
  EXPECT_EQ(desk->take_log(), (Log{"cursor 2880,540", "clip 2880,540,2881,541", "right down"}));
  pass();
  EXPECT_TRUE(desk->take_log().empty());
  desk->drop_clip();
  pass();
  EXPECT_EQ(desk->take_log(), Log{"clip 2880,540,2881,541"});
  lock_mouse(true);  // already locked: nothing
  lock_mouse(false);
  EXPECT_EQ(desk->take_log(), (Log{"right up", "unclip"}));
  lock_mouse(false);
  EXPECT_TRUE(desk->take_log().empty());
}

TEST_F(Guard, LockIsRefusedSilently) {
  const struct {
    const char* what;
    bool only_roblox, game_front, macro_off, quit, locks;
  } cases[] = {
      {"in game", true, true, false, false, true},
      {"another program in front", true, false, false, false, false},
      {"any window", false, false, false, false, true},
      {"switched off by the service", false, true, true, false, false},
      {"shutting down", false, true, false, true, false},
  };
  for (const auto& c : cases) {
    app().only_roblox = c.only_roblox;
    app().macro_off = c.macro_off;
    app().quit = c.quit;
    desk->front(c.game_front ? game : other);
    pass();
    lock_mouse(true);
    EXPECT_EQ(app().mouse_locked, c.locks) << c.what;
    EXPECT_EQ(desk->right_down(), c.locks) << c.what;
    app().quit = false;
    app().macro_off = false;
    lock_mouse(false);
    EXPECT_FALSE(desk->right_down()) << c.what;
    EXPECT_TRUE(app().notice.empty()) << c.what;
  }
}

// Every way out of a lock sends the right button up and frees the cursor.
TEST_F(Guard, EveryReleasePathLiftsTheRightButton) {
  const struct {
    const char* what;
    std::function<void()> release;
  } paths[] = {
      {"lock key", [] { on_hotkey(0x4C, true); }},
      {"Escape", [] { on_hotkey(0x1B, true); }},
      {"F2", [] { on_hotkey(0x71, true); }},
      {"lock key while hotkeys are blocked",
       [this] {
         app().keys_blocked = true;
         on_hotkey(0x4C, true);
         app().keys_blocked = false;
       }},
      {"leaving the game",
       [this] {
         desk->front(other);
         pass();
       }},
      {"the guard's end",
       [this] {
         app().quit = true;
         guard_loop();
         app().quit = false;
       }},
  };
  for (const auto& p : paths) {
    desk->front(game);
    pass();
    lock_mouse(true);
    ASSERT_TRUE(desk->right_down()) << p.what;
    desk->take_log();
    p.release();
    EXPECT_FALSE(app().mouse_locked) << p.what;
    EXPECT_FALSE(desk->right_down()) << p.what;
    EXPECT_EQ(desk->take_log(), (Log{"right up", "unclip"})) << p.what;
  }
}

// The thread: it publishes the game in front within a pass or two, ends promptly on quit
// and leaves nothing behind, also when started and ended many times over.
TEST_F(Guard, ThreadStartsAndEndsCleanly) {
  desk->front(game);
  for (int round = 0; round < 20; ++round) {
    app().quit = false;
    start_guard();
    // NOTE: waits by the clock: under Wine a sub-millisecond sleep returns at once.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!app().roblox_front && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(app().roblox_front) << round;
    lock_mouse(true);
    app().quit = true;
    app().guard_thread.join();
    EXPECT_FALSE(app().roblox_front) << round;
    EXPECT_FALSE(app().mouse_locked) << round;
    EXPECT_FALSE(desk->right_down()) << round;
  }
}

}  // namespace
}  // namespace rvapp
