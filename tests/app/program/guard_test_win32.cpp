// The game guard and the mouse lock in ravek-core under Wine, with a stand-in for the game
// (tests/win/game_standin.cpp, copied to Roblox's executable names): the start key works
// while the game is in front and the run stops once another window comes to the front; the
// store version counts only while titled "Roblox"; a run from the run button survives our
// own window in front; the mouse lock holds the right button and the clip until each of its
// releases, and none leaves the button down; a ball curve arrives through raw input in the
// sizes and order of its maths. Every wait polls a state against the clock: the machine
// may be loaded, and a fixed pause is either too short there or wasted elsewhere.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "app_files_win32.h"
#include "ball_curve.h"
#include "input_monitor.h"
#include "keys.h"
#include "process_win32.h"
#include "raw_log_win32.h"
#include "settings.h"
#include "xdo_win32.h"

namespace ravek {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::Process;
using testing::quoted;

constexpr UINT kActivate = WM_APP + 1;  // the stand-in brings itself to the front
constexpr POINT kRunButton{643, 629};   // the Macro page's run button, client pixels at scale 1

fs::path standin(const char* exe) { return testing::exe_dir() / "game" / exe; }

// A window of another program that the test brings to the front: the game's stand-in under
// one of its names, or under its own name as "some other program".
class Standin {
 public:
  // `title` has no blanks: xdotool finds the window by it.
  Standin(const char* exe, const std::string& title)
      : title_(title), process_(quoted(standin(exe)) + L" --title " + std::wstring(title.begin(), title.end())) {
    for (int waited = 0; process_.ok() && !hwnd_ && waited < 15000; waited += 20) {
      HWND w = nullptr;
      while ((w = FindWindowExW(nullptr, w, L"ravek_game_standin", nullptr))) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == process_.pid() && IsWindowVisible(w)) hwnd_ = w;
      }
      if (!hwnd_) Sleep(20);
    }
  }
  ~Standin() {
    if (hwnd_) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    process_.wait(5000);
  }
  bool ok() const { return hwnd_ != nullptr; }
  HWND hwnd() const { return hwnd_; }
  // The X focus (where xdotool's keys go) and the Windows foreground; the moment the
  // foreground changed, or nullopt when it did not within 5 s.
  std::optional<Clock::time_point> front() {
    testing::xdo("search --sync --onlyvisible --name ^" + title_ + "$ windowfocus --sync");
    PostMessageW(hwnd_, kActivate, 0, 0);
    for (auto start = Clock::now(); Clock::now() - start < 5s;) {
      if (GetForegroundWindow() == hwnd_) return Clock::now();
      std::this_thread::sleep_for(200us);
    }
    return std::nullopt;
  }
  void retitle(const std::string& title) {
    title_ = title;
    SetWindowTextW(hwnd_, std::wstring(title.begin(), title.end()).c_str());
  }

 private:
  std::string title_;
  Process process_;
  HWND hwnd_ = nullptr;
};

// ravek-core with "Only Roblox" on, calibrated, pressing F at 500 KPS.
class Core {
 public:
  using Values = std::vector<std::pair<std::string, std::string>>;
  explicit Core(Values values = {}) {
    values.insert(values.begin(), {{"max_kps", "1000"}, {"kps", "500"}, {"only_roblox", "1"}});
    written_ = testing::write_app_settings(values);
    app_ = std::make_unique<Process>(quoted(testing::core_program()));
    if (app_->ok()) hwnd_ = testing::find_main_window(app_->pid(), 30000);
  }
  bool ok() const { return written_ && hwnd_; }
  HWND hwnd() const { return hwnd_; }
  // NOTE: under Wine on a loaded machine the program takes 10 s or more to end, with or
  //       without anything running: wait long enough not to mistake that for a hang.
  int close() {
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    return app_->wait(40000);
  }

 private:
  bool written_ = false;
  std::unique_ptr<Process> app_;
  HWND hwnd_ = nullptr;
};

// Own keystrokes counted by raw input, and the time the count last grew.
class Counter {
 public:
  Counter() { started_ = monitor_.start(nullptr); }
  bool ok() const { return started_; }
  uint64_t now() const { return monitor_.own_seen.load(); }
  // Keystrokes over `span`.
  uint64_t over(std::chrono::milliseconds span) {
    const uint64_t before = now();
    std::this_thread::sleep_for(span);
    return now() - before;
  }
  // Watches the count for `span` and returns when it grew last (`from` when it never did).
  Clock::time_point last_growth(Clock::time_point from, std::chrono::milliseconds span) {
    Clock::time_point last = from;
    uint64_t seen = now();
    for (auto start = Clock::now(); Clock::now() - start < span;) {
      const uint64_t n = now();
      if (n != seen) {
        seen = n;
        last = Clock::now();
      }
      std::this_thread::sleep_for(200us);
    }
    return last;
  }

 private:
  InputMonitor monitor_;
  bool started_ = false;
};

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Polls `done` until it holds or `limit` has passed on the clock; true when it held.
template <class Done>
bool within(std::chrono::milliseconds limit, Done done) {
  for (const auto until = Clock::now() + limit;;) {
    if (done()) return true;
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(1ms);
  }
}

// Holds the start key in the game until keystrokes flow, and leaves it held. The guard
// takes up to one pass to see the game in front, and a press before that is refused, as
// it should be: then the key is let go and pressed again.
bool hold_start_in_game(Counter& count) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!testing::xdo("keydown e")) return false;
    const uint64_t before = count.now();
    if (within(1500ms, [&] { return count.now() - before > 10; })) return true;
    testing::xdo("keyup e");
  }
  return false;
}

// Hold the start key in the game: the run goes while the game is in front and stops when
// another program comes to the front; the store version counts only while titled "Roblox".
TEST(AppGuard, StartKeyWorksInTheGameAndStopsWhenItLeaves) {
  if (!testing::xdo_available()) GTEST_SKIP() << "needs the xdotool relay";
  Counter count;
  ASSERT_TRUE(count.ok());
  Core core;
  ASSERT_TRUE(core.ok());
  const testing::KeyReleaser release_e("e");

  // Refused while another program is in front; the game has not been in front yet, so
  // there is no guard pass to wait for.
  Standin other("game_standin.exe", "Notes");
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE(other.front());
  ASSERT_TRUE(testing::xdo("keydown e"));
  EXPECT_EQ(count.over(300ms), 0u) << "the start key worked outside the game";
  ASSERT_TRUE(testing::xdo("keyup e"));

  Standin game("robloxplayerbeta.exe", "Roblox");
  ASSERT_TRUE(game.ok());
  ASSERT_TRUE(game.front());
  ASSERT_TRUE(hold_start_in_game(count)) << "no keystrokes while the game is in front";
  const auto switched = other.front();
  ASSERT_TRUE(switched);
  const auto last = count.last_growth(*switched, 500ms);
  const double stop_ms = ms_between(*switched, last);
  // The guard looks every 25 ms; what is printed is that plus the delivery of the last
  // keystrokes on this machine. The bound only says the run ended while the key was held.
  std::printf("start key run: last keystroke %.1f ms after the switch\n", stop_ms);
  EXPECT_LT(stop_ms, 400.0) << "the run went on after the game left the front";
  EXPECT_EQ(count.over(200ms), 0u);
  ASSERT_TRUE(testing::xdo("keyup e"));

  // The store version: only while its title is exactly "Roblox". Its window comes to the
  // front from "Notes", which the guard has long seen.
  Standin store("windows10universal.exe", "RobloxSettings");
  ASSERT_TRUE(store.ok());
  ASSERT_TRUE(store.front());
  ASSERT_TRUE(testing::xdo("keydown e"));
  EXPECT_EQ(count.over(300ms), 0u) << "the store version counted under another title";
  ASSERT_TRUE(testing::xdo("keyup e"));
  store.retitle("Roblox");
  EXPECT_TRUE(hold_start_in_game(count)) << "the store version titled Roblox did not count";
  ASSERT_TRUE(testing::xdo("keyup e"));
  EXPECT_EQ(core.close(), 0);
}

// A run started with the run button keeps going while our own window is in front and stops
// when another program comes to the front.
TEST(AppGuard, RunButtonRunSurvivesOurOwnWindowOnly) {
  if (!testing::xdo_available()) GTEST_SKIP() << "needs the xdotool relay";
  Counter count;
  ASSERT_TRUE(count.ok());
  Core core(Core::Values{{"mode", "toggle"}});
  ASSERT_TRUE(core.ok());
  Standin other("game_standin.exe", "Notes");
  ASSERT_TRUE(other.ok());

  POINT p = kRunButton;
  ClientToScreen(core.hwnd(), &p);
  ASSERT_TRUE(testing::xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y)));
  // A click before the first frames is lost (nothing is drawn to take it): click again
  // until the run goes. A click that started it shows within milliseconds at 500 KPS.
  bool running = false;
  for (int attempt = 0; attempt < 3 && !running; ++attempt) {
    ASSERT_TRUE(testing::xdo("click 1"));
    const uint64_t before = count.now();
    running = within(1500ms, [&] { return count.now() - before > 10; });
  }
  ASSERT_TRUE(running) << "the run button started no run";
  EXPECT_TRUE(within(1000ms, [&] { return GetForegroundWindow() == core.hwnd(); }));
  EXPECT_GT(count.over(300ms), 10u) << "the run button's run did not keep going";
  const auto switched = other.front();
  ASSERT_TRUE(switched);
  const double stop_ms = ms_between(*switched, count.last_growth(*switched, 500ms));
  std::printf("run button run: last keystroke %.1f ms after the switch\n", stop_ms);
  EXPECT_LT(stop_ms, 400.0) << "the run went on after another program came to the front";
  EXPECT_EQ(count.over(200ms), 0u);
  EXPECT_EQ(core.close(), 0);
}

// [SECTION] Mouse lock

bool right_button_down() { return (GetAsyncKeyState(VK_RBUTTON) & 0x8000) != 0; }

// The cursor's clip: the lock's 1 x 1 rectangle, or the whole screen when free.
bool clipped_to_lock(RECT* out = nullptr) {
  RECT r{};
  GetClipCursor(&r);
  if (out) *out = r;
  return r.right - r.left == 1 && r.bottom - r.top == 1;
}

// Waits up to `limit` for the lock to be on (or off): right button and clip alike.
bool lock_becomes(bool on, std::chrono::milliseconds limit = 2000ms) {
  if (within(limit, [on] { return right_button_down() == on && clipped_to_lock() == on; })) return true;
  RECT r{};
  GetClipCursor(&r);
  std::printf("right button %s, clip %ld,%ld,%ld,%ld\n", right_button_down() ? "down" : "up", r.left, r.top, r.right,
              r.bottom);
  return false;
}

// Presses the lock key in the game until the lock is on: a press that comes before the
// guard's first look at the new foreground window is refused, as it should be.
bool lock_in_game() {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!testing::xdo("key l")) return false;
    if (lock_becomes(true)) return true;
  }
  return false;
}

// The lock key in the game holds the right button and pins the cursor to the centre of the
// monitor; Escape, F2, the lock key, another program in front and closing the program
// each let the button up and free the cursor.
TEST(AppGuard, MouseLockHoldsTheButtonUntilEachRelease) {
  if (!testing::xdo_available()) GTEST_SKIP() << "needs the xdotool relay";
  auto core = std::make_unique<Core>();
  ASSERT_TRUE(core->ok());
  Standin other("game_standin.exe", "Notes");
  ASSERT_TRUE(other.ok());
  // Locking with another program in front does nothing (the game has not been in front,
  // so no guard pass is pending).
  ASSERT_TRUE(other.front());
  ASSERT_TRUE(testing::xdo("key l"));
  EXPECT_FALSE(lock_becomes(true, 400ms)) << "locked outside the game";

  Standin game("robloxplayerbeta.exe", "Roblox");
  ASSERT_TRUE(game.ok());
  const struct {
    const char* what;
    std::function<void()> release;
  } paths[] = {
      {"the lock key", [] { testing::xdo("key l"); }},
      {"Escape", [] { testing::xdo("key Escape"); }},
      {"F2", [] { testing::xdo("key F2"); }},
      {"another program in front", [&other] { other.front(); }},
      {"closing the program", [&core] { EXPECT_EQ(core->close(), 0); }},
  };
  for (const auto& p : paths) {
    ASSERT_TRUE(game.front()) << p.what;
    ASSERT_FALSE(right_button_down()) << p.what;
    ASSERT_FALSE(clipped_to_lock()) << p.what;
    ASSERT_TRUE(lock_in_game()) << "no lock before " << p.what;
    RECT r;
    clipped_to_lock(&r);
    EXPECT_EQ(r.left, GetSystemMetrics(SM_CXSCREEN) / 2) << p.what;
    EXPECT_EQ(r.top, GetSystemMetrics(SM_CYSCREEN) / 2) << p.what;
    p.release();
    EXPECT_TRUE(lock_becomes(false)) << p.what << " left the lock on";
  }
}

// [SECTION] Ball curve

// The moves and the hit of one shot as raw input should deliver them.
std::vector<testing::RawEntry> expected_shot(int angle, uint16_t hit_vk) {
  const FlickVector f = flick_vector(angle, 100, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 400);
  const TurnPlan plan = turn_plan(f.dx, f.dy);
  std::vector<testing::RawEntry> out;
  auto move = [&out](const BallMove& m, int sign) {
    testing::RawEntry e;
    e.mouse = true;
    e.dx = sign * m.dx;
    e.dy = sign * m.dy;
    out.push_back(e);
  };
  for (const BallMove& m : plan.first) move(m, 1);
  for (const BallMove& m : plan.rest) move(m, 1);
  testing::RawEntry key;
  key.make = static_cast<uint16_t>(MapVirtualKeyW(hit_vk, MAPVK_VK_TO_VSC));
  key.down = true;
  out.push_back(key);
  key.down = false;
  out.push_back(key);
  for (auto it = plan.rest.rbegin(); it != plan.rest.rend(); ++it) move(*it, -1);
  for (auto it = plan.first.rbegin(); it != plan.first.rend(); ++it) move(*it, -1);
  return out;
}

// NOTE: Wine applies the pointer acceleration to the raw input of injected relative moves
//       (Windows reports them as sent): with the default settings every step above 6
//       counts arrives doubled. Wine honours the acceleration switched off, so the test
//       does that for the program it starts (in the test prefix, put back afterwards).
class FlatMouse {
 public:
  FlatMouse() {
    SystemParametersInfoW(SPI_GETMOUSE, 0, saved_, 0);
    int flat[3] = {0, 0, 0};
    SystemParametersInfoW(SPI_SETMOUSE, 0, flat, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
  }
  ~FlatMouse() { SystemParametersInfoW(SPI_SETMOUSE, 0, saved_, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE); }
  FlatMouse(const FlatMouse&) = delete;
  FlatMouse& operator=(const FlatMouse&) = delete;

 private:
  int saved_[3] = {6, 10, 1};
};

// A press of the ball key with "Right + Left": the camera moves right, K is hit and the
// camera comes back, in the sizes and order of the maths.
TEST(AppGuard, BallCurveMovesAndHitsInOrder) {
  if (!testing::xdo_available()) GTEST_SKIP() << "needs the xdotool relay";
  constexpr uint16_t kHitKey = 0x4B;  // K: a key, so the hit clicks no window
  const FlatMouse flat;
  Core core(Core::Values{{"ball_on", "1"}, {"ball_sel", "5"}, {"ball_hit", std::to_string(kHitKey)}});
  ASSERT_TRUE(core.ok());
  Standin game("robloxplayerbeta.exe", "Roblox");
  ASSERT_TRUE(game.ok());
  ASSERT_TRUE(game.front());
  testing::RawLog log(tag_ball);
  ASSERT_TRUE(log.ok());
  const std::vector<testing::RawEntry> want = expected_shot(90, kHitKey);
  // A press before the guard's first look at the game is refused: press again then. A
  // shot lasts some 40 ms, so one that went arrives well within the wait.
  bool shot = false;
  for (int attempt = 0; attempt < 3 && !shot; ++attempt) {
    ASSERT_TRUE(testing::xdo("key c"));
    shot = within(2000ms, [&] { return log.size() >= want.size(); });
  }
  ASSERT_TRUE(shot) << log.size() << " of " << want.size() << " records arrived";
  const auto got = log.take();
  if (got.size() != want.size())
    for (const auto& e : got) std::printf("%s %d,%d %x%s\n", e.mouse ? "move" : "key", e.dx, e.dy, e.make, e.down ? " down" : "");
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].mouse, want[i].mouse) << i;
    EXPECT_EQ(got[i].dx, want[i].dx) << i;
    EXPECT_EQ(got[i].dy, want[i].dy) << i;
    EXPECT_EQ(got[i].make, want[i].make) << i;
    EXPECT_EQ(got[i].down, want[i].down) << i;
  }
  EXPECT_EQ(core.close(), 0);
}

// [SECTION] Shut-down

// Closing the program while a run, a ball curve and the lock are all busy ends it cleanly
// every time, with the right button up and the cursor free.
TEST(AppGuard, ClosesCleanlyWhileEverythingIsBusy) {
  if (!testing::xdo_available()) GTEST_SKIP() << "needs the xdotool relay";
  Standin game("robloxplayerbeta.exe", "Roblox");
  ASSERT_TRUE(game.ok());
  const testing::KeyReleaser release_e("e");
  for (int round = 0; round < 2; ++round) {
    Core core(Core::Values{{"ball_on", "1"}, {"ball_sel", "6"}, {"ball_hit", "75"}, {"ball_delay", "200"}});
    ASSERT_TRUE(core.ok()) << round;
    ASSERT_TRUE(game.front()) << round;
    ASSERT_TRUE(lock_in_game()) << round;
    ASSERT_TRUE(testing::xdo("keydown e"));
    ASSERT_TRUE(testing::xdo("key c"));
    const auto start = Clock::now();
    EXPECT_EQ(core.close(), 0) << round;
    std::printf("round %d: closed in %.0f ms\n", round, ms_between(start, Clock::now()));
    ASSERT_TRUE(testing::xdo("keyup e"));
    EXPECT_TRUE(lock_becomes(false)) << round;
  }
}

}  // namespace
}  // namespace ravek
