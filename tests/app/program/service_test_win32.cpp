// ravek-core against the loopback service, under Wine. The program under test is
// ravek-core-testkey: the same program built with the test key and the loopback address
// (…/app), so the shipped ravek-core keeps its production settings. The test steers the
// service through its control paths (tests/service_server/service.py, scenario "app").
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "input_monitor.h"
#include "service.h"
#include "service_poll.h"
#include "app_files_win32.h"
#include "settings.h"
#include "process_win32.h"
#include "xdo_win32.h"

namespace ravek {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing::exe_dir;
using testing::find_main_window;
using testing::Process;
using testing::quoted;

class AppService : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("RAVEK_TEST_SERVICE");
    if (!base) GTEST_SKIP() << "run through tests/service_server/service.py run";
    if (!testing::xdo_available()) GTEST_SKIP() << "needs the xdotool relay";
    base_ = base;
    ASSERT_TRUE(monitor_.start(nullptr));
  }
  void control(const char* command) {
    ASSERT_EQ(request_at(base_, "GET", std::string("/control/") + command, "", kConfigLimit).status, 200)
        << command;
  }
  // Documents the program asked for since the last count.
  int requests() {
    const Http h = request_at(base_, "GET", "/control/requests", "", kConfigLimit);
    return h.status == 200 ? std::atoi(h.body.c_str()) : -1;
  }
  // Keystrokes of ours the raw-input stream saw while the start key was held for `ms`.
  uint64_t seen_while_held(std::chrono::milliseconds ms) {
    const uint64_t before = monitor_.own_seen.load();
    EXPECT_TRUE(testing::xdo("keydown e"));
    std::this_thread::sleep_for(ms);
    EXPECT_TRUE(testing::xdo("keyup e"));
    std::this_thread::sleep_for(300ms);
    return monitor_.own_seen.load() - before;
  }
  HWND open(Process& app) {
    HWND w = find_main_window(app.pid(), 30000);
    // The keys are pressed in another program's window, as in a game.
    if (w) {
      EXPECT_TRUE(game_.focus());
    }
    return w;
  }

  std::string base_;
  InputMonitor monitor_;
  testing::FocusWindow game_;
  // A key left down in the X server would be pressed anew in every window focused later.
  testing::KeyReleaser release_e_{"e"};
};

// A switch-off that arrives while the macro runs stops it and refuses the next start; the
// next run keeps it in force from the cache while the service is down.
TEST_F(AppService, SwitchOffStopsTheMacroAndOutlivesTheNetwork) {
  const fs::path cache = ui::Settings::dir() / kConfigCacheFile;
  fs::remove(cache);
  // Calibrated: no calibration of its own at the first start.
  ASSERT_TRUE(testing::write_app_settings({{"max_kps", "1000"}}));
  control("off-held");  // the first answer waits until released
  requests();
  {
    Process app(quoted(exe_dir() / "ravek-core-testkey.exe"));
    ASSERT_TRUE(app.ok());
    HWND w = open(app);
    ASSERT_TRUE(w) << "no window";

    const uint64_t start = monitor_.own_seen.load();
    ASSERT_TRUE(testing::xdo("keydown e"));
    std::this_thread::sleep_for(800ms);
    EXPECT_GT(monitor_.own_seen.load() - start, 30u) << "the macro did not run before the switch-off";
    control("release");
    // The answer, then the next frame applies it: on a busy machine that can take seconds.
    uint64_t stopped = monitor_.own_seen.load();
    for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
      std::this_thread::sleep_for(300ms);
      const uint64_t now = monitor_.own_seen.load();
      if (now == stopped) break;
      stopped = now;
    }
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(monitor_.own_seen.load(), stopped) << "still running with the start key held";
    ASSERT_TRUE(testing::xdo("keyup e"));
    std::this_thread::sleep_for(300ms);

    EXPECT_EQ(seen_while_held(600ms), 0u) << "a start while switched off";
    PostMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait(15000), 0);
  }
  // One document at start; the next is due minutes later, whatever the answer was.
  EXPECT_EQ(requests(), 1);
  EXPECT_FALSE(ui::Settings(cache).str(kConfigCacheKey, "").empty()) << "the document was not cached";

  control("down");
  {
    Process app(quoted(exe_dir() / "ravek-core-testkey.exe"));
    ASSERT_TRUE(app.ok());
    HWND w = open(app);
    ASSERT_TRUE(w) << "no window";
    EXPECT_EQ(seen_while_held(800ms), 0u) << "the cached switch-off was not in force";
    std::this_thread::sleep_for(3s);  // a failed request is not retried at once either
    PostMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait(15000), 0);
  }
  EXPECT_EQ(requests(), 1);
  fs::remove(cache);
}

}  // namespace
}  // namespace ravek
