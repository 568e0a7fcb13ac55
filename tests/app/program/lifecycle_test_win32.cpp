// ravek-core's life around its frames under Wine, as a player meets it: a window minimised
// during the first start's calibration still ends the calibration, keeps its limit and
// answers the start key in the game; closing the window while the macro types stops every
// keystroke before the window goes and ends the process soon after; a second start brings
// the running window back (from the tray, or from the taskbar when minimised) and ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app_files_win32.h"
#include "input_monitor.h"
#include "keys.h"
#include "process_win32.h"
#include "raw_log_win32.h"
#include "settings.h"
#include "xdo_win32.h"

namespace ravek {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::Process;
using testing::quoted;

constexpr UINT kMsgToggleHidden = WM_APP + 1;  // the window host's hide key message
// The first start's calibration takes under 10 s of measuring; this only keeps a hung one
// from holding the test.
constexpr auto kCalibrationBudget = 60s;

int saved_int(const char* key) { return std::atoi(ui::Settings{}.str(key, "0").c_str()); }

// Polls `done` every 20 ms for up to `budget`.
template <class Pred>
bool wait_until(Pred done, std::chrono::milliseconds budget) {
  for (const auto end = Clock::now() + budget; Clock::now() < end; std::this_thread::sleep_for(20ms))
    if (done()) return true;
  return done();
}

// Visible main windows of ravek-core processes ("ravek_window" titled "ravek").
int shown_core_windows() {
  int n = 0;
  HWND w = nullptr;
  while ((w = FindWindowExW(nullptr, w, L"ravek_window", L"ravek")))
    if (IsWindowVisible(w)) ++n;
  return n;
}

TEST(AppLifecycle, MinimisedDuringTheFirstCalibrationTheHotkeysStillWork) {
  if (!testing::xdo_available()) GTEST_SKIP() << "needs the xdotool relay";
  ASSERT_TRUE(testing::write_app_settings({{"kps", "100"}}));  // never calibrated
  Process app(quoted(testing::core_program()));
  ASSERT_TRUE(app.ok());
  HWND w = testing::find_main_window(app.pid(), 30000);
  ASSERT_TRUE(w) << "no window";
  ASSERT_TRUE(testing::wait_frames(w, 2, 30000));
  // As the title bar's button does; then the player goes to the game.
  ShowWindow(w, SW_MINIMIZE);
  ASSERT_TRUE(wait_until([w] { return IsIconic(w) != FALSE; }, 5s));
  testing::FocusWindow game;
  ASSERT_TRUE(game.focus());
  ASSERT_TRUE(wait_until([] { return saved_int("max_kps") > 0; }, kCalibrationBudget))
      << "the calibration's limit was never saved while the window was minimised";
  ASSERT_TRUE(IsIconic(w)) << "the window came back by itself";

  InputMonitor monitor;
  ASSERT_TRUE(monitor.start(nullptr));
  ASSERT_TRUE(game.focus());
  const testing::KeyReleaser release_e("e");
  const uint64_t before = monitor.own_seen.load();
  ASSERT_TRUE(testing::xdo("keydown e"));
  std::this_thread::sleep_for(2s);
  ASSERT_TRUE(testing::xdo("keyup e"));
  std::this_thread::sleep_for(300ms);
  EXPECT_GT(monitor.own_seen.load() - before, 60u) << "the start key did nothing after the calibration";

  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.wait(40000), 0);
}

// Toggle mode at 20 KPS with the typing sound, whose pauses last up to a second: once the
// window is gone no keystroke is sent any more (the sound thread's wait held the engine's
// stop back); how soon the process then ends is printed.
TEST(AppLifecycle, ExitWhileTypingSendsNothingAfterTheWindowIsGone) {
  if (!testing::xdo_available()) GTEST_SKIP() << "needs the xdotool relay";
  ASSERT_TRUE(testing::write_app_settings(
      {{"max_kps", "1000"}, {"kps", "20"}, {"mode", "toggle"}, {"macro_sounds", "1"}, {"macro_sound_mode", "0"}}));
  Process app(quoted(testing::core_program()));
  ASSERT_TRUE(app.ok());
  HWND w = testing::find_main_window(app.pid(), 30000);
  ASSERT_TRUE(w) << "no window";
  ASSERT_TRUE(testing::wait_frames(w, 2, 30000));
  testing::RawLog log(tag_spam);
  ASSERT_TRUE(log.ok());
  testing::FocusWindow game;
  ASSERT_TRUE(game.focus());
  ASSERT_TRUE(testing::xdo("key e"));
  ASSERT_TRUE(wait_until([&log] { return log.size() >= 20; }, 10s)) << "the macro did not start";
  std::this_thread::sleep_for(700ms);  // the typing rhythm is well under way

  PostMessageW(w, WM_CLOSE, 0, 0);
  ASSERT_TRUE(wait_until([w] { return !IsWindow(w); }, 20s)) << "the window did not close";
  const auto gone = Clock::now();
  // NOTE: how long Wine takes to tear a process down depends on the machine's load: the
  //       time is printed, not judged; the keystrokes are.
  const int code = app.wait(40000);
  std::printf("process ended %lld ms after its window\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - gone).count()));
  EXPECT_EQ(code, 0);
  std::this_thread::sleep_for(300ms);
  const auto entries = log.take();
  ASSERT_FALSE(entries.empty());
  int late = 0;
  for (const auto& e : entries)
    if (e.at > gone + 16ms) ++late;  // the message clock ticks in milliseconds, Wine's in up to 16
  EXPECT_EQ(late, 0) << "keystrokes were sent after the window was gone";
}

// A second start brings the running window back, from the tray and from the taskbar, and
// ends; exactly one program remains, its window shown.
TEST(AppLifecycle, SecondStartShowsTheFirstAndEnds) {
  ASSERT_TRUE(testing::write_app_settings({{"max_kps", "1000"}}));
  Process first(quoted(testing::core_program()));
  ASSERT_TRUE(first.ok());
  HWND w = testing::find_main_window(first.pid(), 30000);
  ASSERT_TRUE(w) << "no window";
  ASSERT_TRUE(testing::wait_frames(w, 2, 30000));
  // Another program in front, as where the user would start the second copy from; the
  // window's opening animation is over by then.
  testing::FocusWindow front;
  if (testing::xdo_available()) front.focus();
  std::this_thread::sleep_for(1s);

  for (const char* how : {"hidden to the tray", "minimised"}) {
    if (std::string(how) == "minimised") {
      ShowWindow(w, SW_MINIMIZE);
      ASSERT_TRUE(wait_until([w] { return IsIconic(w) != FALSE; }, 5s)) << how;
    } else {
      PostMessageW(w, kMsgToggleHidden, 0, 0);
      ASSERT_TRUE(wait_until([w] { return !IsWindowVisible(w); }, 10s)) << how;
    }
    Process second(quoted(testing::core_program()));
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.wait(20000), 0) << how << ": the second start kept running";
    EXPECT_EQ(first.wait(0), -1) << how << ": the first one ended";
    EXPECT_TRUE(wait_until([w] { return IsWindowVisible(w) && !IsIconic(w); }, 10s))
        << how << ": the running window did not come back";
    EXPECT_EQ(shown_core_windows(), 1) << how;
  }
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(first.wait(40000), 0);
}

// A crash while the mouse lock holds the right button lets go of it and of the clip (a
// copy of the program built to fault 300 ms after the lock).
TEST(AppLifecycle, CrashLetsGoOfTheLocksRightButtonAndClip) {
  if (!testing::xdo_available()) GTEST_SKIP() << "needs the xdotool relay";
  ASSERT_TRUE(testing::write_app_settings({{"max_kps", "1000"}}));
  testing::RawLog log(tag_lock);
  ASSERT_TRUE(log.ok());
  SetEnvironmentVariableW(L"RAVEK_CRASH_WHEN_LOCKED", L"1");
  Process app(quoted(testing::exe_dir() / "ravek-core-crashtest.exe"));
  SetEnvironmentVariableW(L"RAVEK_CRASH_WHEN_LOCKED", nullptr);
  ASSERT_TRUE(app.ok());
  HWND w = testing::find_main_window(app.pid(), 30000);
  ASSERT_TRUE(w) << "no window";
  ASSERT_TRUE(testing::wait_frames(w, 2, 30000));
  testing::FocusWindow game;
  ASSERT_TRUE(game.focus());
  ASSERT_TRUE(testing::xdo("key l"));
  const int code = app.wait(20000);
  EXPECT_NE(code, 0) << "the program did not crash";
  EXPECT_NE(code, -1) << "the program did not end";
  std::this_thread::sleep_for(300ms);
  const auto entries = log.take();
  int down = 0, up = 0;
  for (const auto& e : entries) {
    down += (e.buttons & RI_MOUSE_RIGHT_BUTTON_DOWN) ? 1 : 0;
    up += (e.buttons & RI_MOUSE_RIGHT_BUTTON_UP) ? 1 : 0;
  }
  ASSERT_EQ(down, 1) << "the lock never held the right button";
  EXPECT_EQ(up, 1) << "the crash left the right button down";
  RECT clip{};
  GetClipCursor(&clip);
  EXPECT_GT(clip.right - clip.left, 1) << "the crash left the cursor clipped";
  ClipCursor(nullptr);
  if (up == 0) {  // the tests after this one need the button up
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    SendInput(1, &in, sizeof in);
  }
}

}  // namespace
}  // namespace ravek
