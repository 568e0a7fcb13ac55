// ravek-core as a user meets it, under Wine: it starts, its start hotkey pressed on the real
// keyboard (xdotool) runs the spam engine, it closes cleanly and keeps its settings, and
// it renders its window to a PNG in shot mode. A separate writer shows that a save killed
// half-way never leaves a damaged settings file.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "app_files_win32.h"
#include "input_monitor.h"
#include "keys.h"
#include "settings.h"
#include "png_win32.h"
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

// The programs sit in the build tree beside the test, as CMake put them.
fs::path program(const char* name) {
  return exe_dir() / ".." / name;
}


TEST(AppProcess, HotkeyRunsTheEngineAndCloseKeepsTheSettings) {
  if (!testing::xdo_available()) GTEST_SKIP() << "needs the xdotool relay";
  // The macro acts only while Roblox is in front unless told otherwise; there is no Roblox
  // here. A PC not calibrated yet would calibrate first, spamming keystrokes of its own.
  ASSERT_TRUE(testing::write_app_settings({{"max_kps", "1000"}}));
  InputMonitor monitor;
  ASSERT_TRUE(monitor.start(nullptr));

  Process app(quoted(testing::core_program()));
  ASSERT_TRUE(app.ok());
  HWND w = find_main_window(app.pid(), 30000);
  ASSERT_TRUE(w) << "no window";
  // The keys are pressed in another program's window, as in a game: the hotkey works from
  // any window.
  testing::FocusWindow game;
  ASSERT_TRUE(game.focus());

  // Hold the start key (E by default): F is pressed at 100 KPS until it is released.
  // Released again whatever happens: a key left down in the X server is pressed anew in
  // every window that gets the focus later, which would disturb the tests after this one.
  const testing::KeyReleaser release_e("e");
  const uint64_t before = monitor.own_seen.load();
  ASSERT_TRUE(testing::xdo("keydown e"));
  std::this_thread::sleep_for(800ms);
  ASSERT_TRUE(testing::xdo("keyup e"));
  std::this_thread::sleep_for(300ms);
  const uint64_t during = monitor.own_seen.load() - before;
  EXPECT_GT(during, 30u);
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(monitor.own_seen.load() - before, during) << "the engine kept running after the release";

  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.wait(15000), 0);
  ui::Settings saved;
  EXPECT_TRUE(saved.has("kps"));
  EXPECT_EQ(saved.str("start", ""), "69");
  EXPECT_EQ(saved.str("only_roblox", ""), "0");
}

// Clicks the window's close button (32 x 30 at the top right, 12 from the edge) through
// SendInput, carrying `tag` in the records. The pointer comes from beside the button, so
// the window sees it move onto it even when an earlier click left the cursor there, and
// each step waits for the window to draw a frame.
void click_close_button(HWND w, ULONG_PTR tag) {
  RECT rc;
  GetClientRect(w, &rc);
  POINT pt{rc.right - 28, 23};
  ClientToScreen(w, &pt);
  const double sx = 65535.0 / (GetSystemMetrics(SM_CXSCREEN) - 1), sy = 65535.0 / (GetSystemMetrics(SM_CYSCREEN) - 1);
  INPUT in[4] = {};
  for (INPUT& i : in) {
    i.type = INPUT_MOUSE;
    i.mi.dx = static_cast<LONG>(pt.x * sx);
    i.mi.dy = static_cast<LONG>(pt.y * sy);
    i.mi.dwExtraInfo = tag;
  }
  in[0].mi.dx = static_cast<LONG>((pt.x - 60) * sx);
  in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  in[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  in[2].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  in[3].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  for (INPUT& i : in) {
    SendInput(1, &i, sizeof(INPUT));
    Sleep(100);
    testing::wait_frames(w, 2, 10000);
  }
}

// The interface ignores input carrying our own tag: a tagged click on the close button
// does nothing, the same click untagged closes the program.
TEST(AppProcess, TaggedInputNeverReachesTheInterface) {
  if (!testing::xdo_available()) GTEST_SKIP() << "needs the xdotool relay";
  // Calibrated: a first start would calibrate, pressing keys into this window meanwhile.
  ASSERT_TRUE(testing::write_app_settings({{"max_kps", "1000"}}));
  Process app(quoted(testing::core_program()));
  ASSERT_TRUE(app.ok());
  HWND w = find_main_window(app.pid(), 30000);
  ASSERT_TRUE(w) << "no window";
  ASSERT_TRUE(testing::wait_frames(w, 2, 30000)) << "the window draws no frames";
  ASSERT_TRUE(testing::xdo("search --sync --onlyvisible --name ^ravek$ windowfocus --sync"));
  click_close_button(w, tag_spam);
  EXPECT_EQ(app.wait(500), -1) << "a tagged click closed the window";
  click_close_button(w, 0);
  EXPECT_EQ(app.wait(15000), 0) << "the untagged click did not close the window";
}

// A first start calibrates, pressing thousands of keys a second into the window in front,
// here its own: the window still answers a click meanwhile.
TEST(AppProcess, WindowAnswersWhileACalibrationPressesKeysIntoIt) {
  if (!testing::xdo_available()) GTEST_SKIP() << "needs the xdotool relay";
  InputMonitor monitor;
  ASSERT_TRUE(monitor.start(nullptr));
  Process app(quoted(testing::core_program()));
  ASSERT_TRUE(app.ok());
  HWND w = find_main_window(app.pid(), 30000);
  ASSERT_TRUE(w) << "no window";
  ASSERT_TRUE(testing::wait_frames(w, 2, 30000)) << "the window draws no frames";
  ASSERT_TRUE(testing::xdo("search --sync --onlyvisible --name ^ravek$ windowfocus --sync"));
  const ULONGLONG give_up = GetTickCount64() + 20000;
  while (monitor.own_seen.load() < 200 && GetTickCount64() < give_up) Sleep(50);
  ASSERT_GE(monitor.own_seen.load(), 200u) << "no calibration is pressing keys";
  click_close_button(w, 0);
  EXPECT_EQ(app.wait(15000), 0) << "the click during the calibration did not close the window";
}

TEST(AppProcess, ShotWritesAPictureOfTheWindow) {
  const fs::path png = fs::temp_directory_path() / "ravek-shot-test.png";
  fs::remove(png);
  Process app(quoted(testing::core_program()) + L" --shot " + quoted(png) + L" --frames 6 --motion-scale 1");
  ASSERT_TRUE(app.ok());
  EXPECT_EQ(app.wait(60000), 0);
  const auto pic = testing::read_png(png);
  ASSERT_TRUE(pic) << png;
  EXPECT_EQ(pic->w, 1080u);
  EXPECT_EQ(pic->h, 700u);
  EXPECT_TRUE(pic->varied()) << "the picture is blank";
}

// A writer killed at random moments never leaves a truncated or empty settings file.
TEST(SettingsKill, KilledSaveLeavesAWholeFile) {
  const fs::path file = fs::temp_directory_path() / "ravek-kill-test" / "settings.ini";
  fs::create_directories(file.parent_path());
  fs::remove(file);
  std::mt19937 rng(7);
  for (int i = 0; i < 8; ++i) {
    Process writer(quoted(program("tests/settings_writer.exe")) + L" " + quoted(file));
    ASSERT_TRUE(writer.ok());
    Sleep(150 + rng() % 250);
    writer.kill();
    writer.wait(5000);
    ui::Settings s{file};
    if (!fs::exists(file)) continue;  // killed before the first save finished
    EXPECT_EQ(s.values.size(), 201u) << "round " << i;
    const std::string first = s.str("key0", "");
    EXPECT_EQ(first.size(), 40u);
    EXPECT_EQ(s.str("key199", ""), first) << "a mix of two saves";
  }
}

}  // namespace
}  // namespace ravek
