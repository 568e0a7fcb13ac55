// ravek-core's calibration and core isolation under Wine, as a user meets them: the first
// start measures the PC by itself and the speed's bound follows the result; closing the
// window during a calibration waits for it and keeps what it found; a run with Core
// Isolation on still delivers; and the Engine page's pictures during and after a
// calibration, in both languages.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app_files_win32.h"
#include "input_monitor.h"
#include "png_win32.h"
#include "process_win32.h"
#include "settings.h"
#include "xdo_win32.h"

namespace ravek {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing::Process;
using testing::quoted;

// Where things are in a 1080 × 700 window at scale 1 (client pixels): the Macro page's
// quick-set MAX segment, the Engine page's calibrate button and its stable maximum figure.
// (Not the log's progress bar: eight log lines reach down into it.)
constexpr POINT kQuickMax{1021, 344};
constexpr POINT kCalibrateButton{323, 208};
constexpr RECT kMaxFigure{238, 112, 306, 142};

using testing::core_program;
using testing::focus_program;

// A settings file of these values, the macro working in any window.
void write_settings(const std::vector<std::pair<std::string, std::string>>& values) {
  ASSERT_TRUE(testing::write_app_settings(values));
}

int saved_int(const char* key) { return std::atoi(ui::Settings{}.str(key, "0").c_str()); }

// Waits until the program has saved a calibrated maximum; 0 if none came in time.
int wait_for_max_kps(std::chrono::seconds budget) {
  const auto deadline = std::chrono::steady_clock::now() + budget;
  while (std::chrono::steady_clock::now() < deadline) {
    if (const int m = saved_int("max_kps")) return m;
    std::this_thread::sleep_for(200ms);
  }
  return 0;
}

// The calibration's longest ladder is 16 steps, under 10 s of measuring; this only keeps a
// hung calibration from holding the test.
constexpr auto kCalibrationBudget = 45s;

TEST(AppCalibration, FirstStartMeasuresThePcAndTheSpeedBoundFollows) {
  if (!testing::xdo_available()) GTEST_SKIP() << "needs the xdotool relay";
  write_settings({{"kps", "100"}});
  Process app(quoted(core_program()));
  ASSERT_TRUE(app.ok());
  HWND w = testing::find_main_window(app.pid(), 30000);
  ASSERT_TRUE(w) << "no window";
  ASSERT_TRUE(focus_program());

  const int found = wait_for_max_kps(kCalibrationBudget);
  ASSERT_GT(found, 0) << "no calibrated maximum was saved";
  EXPECT_EQ(found % 10, 0);

  // MAX of the quick set is the whole limit: now the calibrated maximum, not 150.
  POINT p = kQuickMax;
  ClientToScreen(w, &p);
  ASSERT_TRUE(testing::xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y)));
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(testing::xdo("click 1"));
  std::this_thread::sleep_for(300ms);
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.wait(15000), 0);
  EXPECT_EQ(saved_int("max_kps"), found);
  EXPECT_EQ(saved_int("kps"), found) << "the speed's bound did not follow the calibration";
}

TEST(AppCalibration, CloseDuringTheCalibrationWaitsAndKeepsTheResult) {
  if (!testing::xdo_available()) GTEST_SKIP() << "needs the xdotool relay";
  write_settings({});
  Process app(quoted(core_program()));
  ASSERT_TRUE(app.ok());
  HWND w = testing::find_main_window(app.pid(), 30000);
  ASSERT_TRUE(w) << "no window";
  ASSERT_TRUE(focus_program());
  // Even a PC that fails its first step measures for more than two seconds.
  std::this_thread::sleep_for(1200ms);
  ASSERT_EQ(saved_int("max_kps"), 0) << "the calibration ended too early for this test";
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.wait(45000), 0);
  EXPECT_GT(saved_int("max_kps"), 0) << "the result of the calibration was lost at close";
}

// The topology functions that Wine lacks are looked up at run time, so the program starts
// with isolation on, and its run is delivered as without it.
TEST(AppCalibration, RunWithCoreIsolationOn) {
  if (!testing::xdo_available()) GTEST_SKIP() << "needs the xdotool relay";
  write_settings({{"max_kps", "2000"}, {"kps", "300"}});
  InputMonitor monitor;
  ASSERT_TRUE(monitor.start(nullptr));
  Process app(quoted(core_program()) + L" --iso");
  ASSERT_TRUE(app.ok());
  HWND w = testing::find_main_window(app.pid(), 30000);
  ASSERT_TRUE(w) << "no window";
  testing::FocusWindow game;
  ASSERT_TRUE(game.focus());
  std::this_thread::sleep_for(1500ms);  // the isolation thread's first samples

  const testing::KeyReleaser release_e("e");
  const uint64_t before = monitor.own_seen.load();
  ASSERT_TRUE(testing::xdo("keydown e"));
  std::this_thread::sleep_for(1000ms);
  ASSERT_TRUE(testing::xdo("keyup e"));
  std::this_thread::sleep_for(300ms);
  EXPECT_GT(monitor.own_seen.load() - before, 150u);

  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.wait(15000), 0);
  EXPECT_EQ(saved_int("max_kps"), 2000) << "no calibration was due";
}

// The pictures land beside the test, for people to look at.
fs::path shot_path(const std::string& name) {
  const fs::path dir = testing::exe_dir() / "shots";
  fs::create_directories(dir);
  return dir / (name + ".png");
}

// The Engine page with its calibrate button clicked at frame 40 (the page has appeared by
// then), taken after `frames`.
std::optional<testing::Picture> engine_shot(const std::string& name, const char* lang, int frames) {
  const fs::path png = shot_path(name);
  fs::remove(png);
  const std::wstring click = std::to_wstring(kCalibrateButton.x) + L"," + std::to_wstring(kCalibrateButton.y) + L",40";
  Process app(quoted(core_program()) + L" --shot " + quoted(png) + L" --page 2 --motion-scale 1 --lang " +
              std::wstring(lang, lang + 2) + L" --click " + click + L" --frames " + std::to_wstring(frames));
  if (!app.ok()) return std::nullopt;
  EXPECT_EQ(app.wait(240000), 0) << name;
  return testing::read_png(png);
}

double level(const testing::Picture& p, RECT r) { return p.mean_level(r.left, r.top, r.right, r.bottom); }

TEST(AppCalibration, EnginePageShotsDuringAndAfterACalibration) {
  write_settings({});
  // Shot mode shows no window; a window of ours in front lets the keystrokes be counted.
  testing::FocusWindow front;
  if (testing::xdo_available()) {
    ASSERT_TRUE(front.focus());
  }
  for (const char* lang : {"en", "ru"}) {
    // Frames come at most 60 a second (far fewer on a busy machine): six frames after the
    // click the calibration has just begun, 680 frames (11 s at least) are past any.
    const auto during = engine_shot(std::string("engine-calibrating-") + lang, lang, 46);
    const auto after = engine_shot(std::string("engine-calibrated-") + lang, lang, 720);
    ASSERT_TRUE(during && after) << lang;
    for (const auto* pic : {&*during, &*after}) {
      EXPECT_EQ(pic->w, 1080u);
      EXPECT_EQ(pic->h, 700u);
      EXPECT_TRUE(pic->varied());
    }
    // While it runs, YOUR PC shows "—"; afterwards the measured maximum in large digits.
    EXPECT_GT(level(*after, kMaxFigure), level(*during, kMaxFigure) + 8) << lang;
  }
}

}  // namespace
}  // namespace ravek
