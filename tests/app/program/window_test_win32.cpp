// ravek-core's main window under Wine: its pictures in both languages and at two interface
// scales, the run button and the speed slider driven by the simulated mouse of shot mode,
// and the real window driven by xdotool: a drag on the speed slider and a rebind through
// the start key's box, each checked in the settings file the program leaves behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app_files_win32.h"
#include "input_monitor.h"
#include "keys.h"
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

// Where the Macro page puts its controls in a 1080 × 700 window at scale 1 (client pixels).
constexpr POINT kRunButton{643, 629};
constexpr POINT kStartKeyBox{1025, 131};
constexpr int kSliderY = 299, kSliderKnobAt100 = 888, kSliderPastEnd = 1070;
constexpr RECT kRunBand{230, 606, 1056, 652};
constexpr RECT kMaxSegment{1000, 334, 1042, 354};  // quick set "MAX"

using testing::core_program;

// A settings file of these values, the hotkeys working in any window and a PC calibrated at
// 150 KPS (a first start would calibrate, owning the engine and the keys meanwhile).
void write_settings(std::vector<std::pair<std::string, std::string>> values) {
  values.insert(values.begin(), {"max_kps", "150"});
  ASSERT_TRUE(testing::write_app_settings(values));
}

// The pictures land beside the test, for people to look at.
fs::path shot_path(const std::string& name) {
  const fs::path dir = testing::exe_dir() / "shots";
  fs::create_directories(dir);
  return dir / (name + ".png");
}

std::optional<testing::Picture> shoot(const std::string& name, const std::wstring& options) {
  const fs::path png = shot_path(name);
  fs::remove(png);
  Process app(quoted(core_program()) + L" --shot " + quoted(png) + L" " + options);
  if (!app.ok()) return std::nullopt;
  const int code = app.wait(60000);
  EXPECT_EQ(code, 0) << name;
  return testing::read_png(png);
}

double level(const testing::Picture& p, RECT r) { return p.mean_level(r.left, r.top, r.right, r.bottom); }

// Every built page in both languages, the main screen also at scale 1.5 and the Ball page,
// the densest, at 1.5 and 2.
TEST(AppWindow, ShotsInBothLanguagesAndTwoScales) {
  write_settings({});
  struct Shot {
    int page;
    float scale;
  };
  const Shot shots[] = {{0, 1}, {0, 1.5f}, {1, 1}, {2, 1}, {7, 1}, {5, 1}, {5, 1.5f}, {9, 1}, {9, 1.5f}, {9, 2}};
  for (const char* lang : {"en", "ru"}) {
    for (const Shot& shot : shots) {
      char scale[8];
      std::snprintf(scale, sizeof scale, "%g", static_cast<double>(shot.scale));
      const std::string name = "page" + std::to_string(shot.page) + "-" + lang + "-" + scale + "x";
      const std::wstring options = L"--frames 8 --page " + std::to_wstring(shot.page) + L" --lang " +
                                   std::wstring(lang, lang + 2) + L" --motion-scale " +
                                   std::wstring(scale, scale + std::strlen(scale));
      const auto pic = shoot(name, options);
      ASSERT_TRUE(pic) << name;
      EXPECT_EQ(pic->w, static_cast<UINT>(std::lround(1080 * shot.scale))) << name;
      EXPECT_EQ(pic->h, static_cast<UINT>(std::lround(700 * shot.scale))) << name;
      EXPECT_TRUE(pic->varied()) << name << " is blank";
    }
  }
}

TEST(AppWindow, ClickOnTheRunButtonStartsTheEngine) {
  if (!testing::xdo_available()) GTEST_SKIP() << "needs the xdotool relay";
  write_settings({{"mode", "toggle"}});
  // The keystrokes reach raw input while a window of ours is in front.
  InputMonitor monitor;
  ASSERT_TRUE(monitor.start(nullptr));
  testing::FocusWindow front;
  ASSERT_TRUE(front.focus());

  const auto idle = shoot("run-idle", L"--frames 40 --motion-scale 1");
  const uint64_t before = monitor.own_seen.load();
  const std::wstring click = L"--click " + std::to_wstring(kRunButton.x) + L"," +
                             std::to_wstring(kRunButton.y) + L",4";
  const auto running = shoot("run-clicked", L"--frames 40 --motion-scale 1 " + click);
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(idle && running);
  EXPECT_GT(monitor.own_seen.load() - before, 5u) << "no keystroke arrived";
  // Running, the key in the button is lit and the button is washed in white.
  EXPECT_GT(level(*running, kRunBand), level(*idle, kRunBand) + 2);
}

TEST(AppWindow, DragOnTheSpeedSliderToItsEndSelectsMax) {
  write_settings({{"kps", "100"}});
  const auto still = shoot("slider-still", L"--frames 20 --motion-scale 1");
  const std::wstring drag = L"--drag " + std::to_wstring(kSliderKnobAt100) + L"," + std::to_wstring(kSliderY) +
                            L"," + std::to_wstring(kSliderPastEnd) + L"," + std::to_wstring(kSliderY) + L",3";
  const auto dragged = shoot("slider-dragged", L"--frames 20 --motion-scale 1 " + drag);
  ASSERT_TRUE(still && dragged);
  // At the limit, the quick set's MAX segment is the selected, white one.
  EXPECT_GT(level(*dragged, kMaxSegment), level(*still, kMaxSegment) + 60);
}

// The real window: focus it and move the X pointer over it in client coordinates.
class RealWindow {
 public:
  RealWindow() : app_(quoted(core_program())) {
    if (app_.ok()) hwnd_ = testing::find_main_window(app_.pid(), 30000);
  }
  bool ok() const { return hwnd_ != nullptr; }
  bool focus() { return testing::focus_program(); }
  bool at(POINT client) {
    ClientToScreen(hwnd_, &client);
    // NOTE: no --sync: it waits for a motion event, and there is none when the pointer is
    //       already there.
    const bool moved = testing::xdo("mousemove " + std::to_string(client.x) + " " + std::to_string(client.y));
    std::this_thread::sleep_for(50ms);
    return moved;
  }
  bool click(POINT client) {
    if (!at(client)) return false;
    std::this_thread::sleep_for(150ms);
    return testing::xdo("click 1");
  }
  int close() {
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    return app_.wait(15000);
  }

 private:
  Process app_;
  HWND hwnd_ = nullptr;
};

// Lets the left button go whatever happens: a button left down would drag in later tests.
struct ButtonReleaser {
  ButtonReleaser() = default;
  ~ButtonReleaser() { testing::xdo("mouseup 1"); }
  ButtonReleaser(const ButtonReleaser&) = delete;
  ButtonReleaser& operator=(const ButtonReleaser&) = delete;
};

TEST(AppWindow, DraggedSpeedIsKeptAtClose) {
  if (!testing::xdo_available()) GTEST_SKIP() << "needs the xdotool relay";
  write_settings({{"kps", "100"}});
  RealWindow w;
  ASSERT_TRUE(w.ok()) << "no window";
  ASSERT_TRUE(w.focus());
  const ButtonReleaser release_button;
  std::this_thread::sleep_for(1500ms);  // the first frames, as below
  ASSERT_TRUE(w.at({kSliderKnobAt100, kSliderY}));
  std::this_thread::sleep_for(150ms);
  ASSERT_TRUE(testing::xdo("mousedown 1"));
  for (int x = kSliderKnobAt100; x <= kSliderPastEnd; x += 30) {
    ASSERT_TRUE(w.at({x, kSliderY}));
    std::this_thread::sleep_for(40ms);
  }
  ASSERT_TRUE(testing::xdo("mouseup 1"));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(w.close(), 0);
  // The slider ends at the calibrated limit.
  EXPECT_EQ(ui::Settings{}.str("kps", ""), "150");
}

// The settings file's value of `key` once it equals `want`, or what it holds after `ms`.
std::string saved_when(const char* key, const std::string& want, int ms) {
  std::string got;
  for (int waited = 0;; waited += 100) {
    got = ui::Settings{}.str(key, "");
    if (got == want || waited >= ms) return got;
    std::this_thread::sleep_for(100ms);
  }
}

TEST(AppWindow, RebindTheStartKeyWithTheKeyboard) {
  if (!testing::xdo_available()) GTEST_SKIP() << "needs the xdotool relay";
  write_settings({});
  RealWindow w;
  ASSERT_TRUE(w.ok()) << "no window";
  ASSERT_TRUE(w.focus());
  const testing::KeyReleaser release_g("g"), release_f("f");
  // The first frames of a new window can be slow on a busy machine: let it settle, so the
  // click is not taken before the box is there.
  std::this_thread::sleep_for(1500ms);

  // Click the box, press G: G starts the macro from now on, and it is saved at once.
  ASSERT_TRUE(w.click(kStartKeyBox));
  std::this_thread::sleep_for(800ms);
  ASSERT_TRUE(testing::xdo("key g"));
  EXPECT_EQ(saved_when("start", std::to_string(0x47), 5000), std::to_string(0x47));

  // F is the spam key already: refused, and the start key stays G.
  ASSERT_TRUE(w.click(kStartKeyBox));
  std::this_thread::sleep_for(800ms);
  ASSERT_TRUE(testing::xdo("key f"));
  std::this_thread::sleep_for(800ms);
  EXPECT_EQ(w.close(), 0);
  EXPECT_EQ(ui::Settings{}.str("start", ""), std::to_string(0x47));
}

}  // namespace
}  // namespace ravek
