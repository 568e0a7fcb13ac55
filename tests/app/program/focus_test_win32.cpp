// A text field being edited blocks the hotkeys, but only while ravek-core's window is in
// front. A user who clicks the speed field, types and then clicks into the game must find
// the start key working at once. Played with the real window, a
// second real window standing in for the game, and xdotool.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app_files_win32.h"
#include "input_monitor.h"
#include "process_win32.h"
#include "xdo_win32.h"

namespace ravek {
namespace {

using namespace std::chrono_literals;
using testing::Process;
using testing::quoted;

// The Macro page's speed field in a 1080 × 700 window at scale 1 (client pixels), and a
// point inside the stand-in game window (screen pixels, clear of ravek's centred window).
constexpr POINT kSpeedField{958, 264};
constexpr POINT kInGame{250, 200};

bool mouse_to(POINT screen) {
  return testing::xdo("mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y));
}

TEST(AppFocus, LeavingTheWindowEndsTheTextEditAndFreesTheHotkeys) {
  if (!testing::xdo_available()) GTEST_SKIP() << "needs the xdotool relay";
  ASSERT_TRUE(testing::write_app_settings({{"max_kps", "2000"}, {"kps", "100"}}));
  InputMonitor monitor;
  ASSERT_TRUE(monitor.start(nullptr));
  testing::FocusWindow game;
  Process app(quoted(testing::core_program()));
  ASSERT_TRUE(app.ok());
  HWND w = testing::find_main_window(app.pid(), 30000);
  ASSERT_TRUE(w) << "no window";
  ASSERT_TRUE(testing::focus_program());
  const testing::KeyReleaser release_e("e");
  std::this_thread::sleep_for(1500ms);  // the first frames of a new window can be slow

  // Into the speed field (the click also brings the window to the front).
  POINT field = kSpeedField;
  ClientToScreen(w, &field);
  ASSERT_TRUE(mouse_to(field));
  std::this_thread::sleep_for(150ms);
  ASSERT_TRUE(testing::xdo("click 1"));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(GetForegroundWindow(), w) << "the click did not bring the window to the front";
  // While the field is edited in front, the start key is typed, not obeyed.
  uint64_t before = monitor.own_seen.load();
  ASSERT_TRUE(testing::xdo("keydown e"));
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(testing::xdo("keyup e"));
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(monitor.own_seen.load() - before, 0u) << "no text edit was going on";

  // Into the game: a click makes it the foreground window, and it takes the keys.
  ASSERT_TRUE(mouse_to(kInGame));
  std::this_thread::sleep_for(150ms);
  ASSERT_TRUE(testing::xdo("click 1"));
  ASSERT_TRUE(game.focus());
  std::this_thread::sleep_for(400ms);

  EXPECT_NE(GetForegroundWindow(), w) << "the game did not come to the front";
  before = monitor.own_seen.load();
  ASSERT_TRUE(testing::xdo("keydown e"));
  std::this_thread::sleep_for(1000ms);
  ASSERT_TRUE(testing::xdo("keyup e"));
  std::this_thread::sleep_for(300ms);
  // A second at 100 KPS.
  EXPECT_GT(monitor.own_seen.load() - before, 50u) << "the start key did nothing in the game";

  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.wait(15000), 0);
}

}  // namespace
}  // namespace ravek
