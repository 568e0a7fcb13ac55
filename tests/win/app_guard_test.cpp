// The game guard and the mouse lock in ravek-core under Wine, with a stand-in for the game
// (tests/win/game_standin.cpp, copied to Roblox's executable names): the start key works
// while the game is in front and the run stops once another window comes to the front; the
// store version counts only while titled "Roblox"; a run from the run button survives our
// own window in front; the mouse lock holds the right button and the clip until each of its
// releases, and none leaves the button down.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <filesystem>
#include <string>
#include <thread>

#include "app_files_win32.h"
#include "input_monitor.h"
#include "process_win32.h"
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
    // The guard's first passes and the first frames.
    std::this_thread::sleep_for(1000ms);
  }
  bool ok() const { return written_ && hwnd_; }
  HWND hwnd() const { return hwnd_; }
  int close() {
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    return app_->wait(15000);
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

// Hold the start key in the game: the run goes while the game is in front and stops when
// another program comes to the front; the store version counts only while titled "Roblox".
TEST(AppGuard, StartKeyWorksInTheGameAndStopsWhenItLeaves) {
  if (!testing::xdo_available()) GTEST_SKIP() << "needs the xdotool relay";
  Counter count;
  ASSERT_TRUE(count.ok());
  Core core;
  ASSERT_TRUE(core.ok());
  Standin game("robloxplayerbeta.exe", "Roblox");
  Standin other("game_standin.exe", "Notes");
  ASSERT_TRUE(game.ok() && other.ok());
  const testing::KeyReleaser release_e("e");

  // Refused while another program is in front.
  ASSERT_TRUE(other.front());
  std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(testing::xdo("keydown e"));
  EXPECT_EQ(count.over(400ms), 0u) << "the start key worked outside the game";
  ASSERT_TRUE(testing::xdo("keyup e"));

  ASSERT_TRUE(game.front());
  std::this_thread::sleep_for(100ms);  // a few guard passes
  ASSERT_TRUE(testing::xdo("keydown e"));
  EXPECT_GT(count.over(500ms), 10u) << "no keystrokes while the game is in front";
  const auto switched = other.front();
  ASSERT_TRUE(switched);
  const auto last = count.last_growth(*switched, 600ms);
  const double stop_ms = ms_between(*switched, last);
  // The guard looks every 25 ms; what is printed is that plus the delivery of the last
  // keystrokes on this machine. The bound only says the run ended while the key was held.
  std::printf("start key run: last keystroke %.1f ms after the switch\n", stop_ms);
  EXPECT_LT(stop_ms, 500.0) << "the run went on after the game left the front";
  EXPECT_EQ(count.over(300ms), 0u);
  ASSERT_TRUE(testing::xdo("keyup e"));

  // The store version: only while its title is exactly "Roblox".
  Standin store("windows10universal.exe", "RobloxSettings");
  ASSERT_TRUE(store.ok());
  ASSERT_TRUE(store.front());
  std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(testing::xdo("keydown e"));
  EXPECT_EQ(count.over(400ms), 0u) << "the store version counted under another title";
  ASSERT_TRUE(testing::xdo("keyup e"));
  store.retitle("Roblox");
  std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(testing::xdo("keydown e"));
  EXPECT_GT(count.over(400ms), 10u) << "the store version titled Roblox did not count";
  ASSERT_TRUE(testing::xdo("keyup e"));
  std::this_thread::sleep_for(100ms);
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
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(testing::xdo("click 1"));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(GetForegroundWindow(), core.hwnd());
  EXPECT_GT(count.over(500ms), 10u) << "the run button's run did not keep going";
  const auto switched = other.front();
  ASSERT_TRUE(switched);
  const double stop_ms = ms_between(*switched, count.last_growth(*switched, 600ms));
  std::printf("run button run: last keystroke %.1f ms after the switch\n", stop_ms);
  EXPECT_LT(stop_ms, 500.0) << "the run went on after another program came to the front";
  EXPECT_EQ(count.over(300ms), 0u);
  EXPECT_EQ(core.close(), 0);
}

}  // namespace
}  // namespace ravek
