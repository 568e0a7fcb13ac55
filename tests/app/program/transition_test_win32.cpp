// ravek-core's window transitions under Wine, recorded in motion mode one 60th of a second
// per frame ("--transition"): the launch out of a handed-over rectangle, the Old TV hide and
// the leave of a hand-over; and the About page's hand-over to the launcher. Chosen frames are kept in shots/ beside the test
// (transition-*.png) for people to look at, and checked where the picture must be black
// and where it must not.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app_files_win32.h"
#include "png_win32.h"
#include "process_win32.h"
#include "xdo_win32.h"

namespace ravek {
namespace {

namespace fs = std::filesystem;
using testing::Process;
using testing::quoted;

// The window is 1080 × 700 at scale 1; handed over from a 200 × 60 rectangle, it is placed
// centred on that rectangle, which then lies at (440, 320)-(640, 380) in its client area.
constexpr char kFrom[] = "700,400,900,460";
constexpr RECT kFromInClient{440, 320, 640, 380};
constexpr RECT kCorner{0, 0, 200, 150};
constexpr RECT kWhole{0, 0, 1080, 700};

// Plays `transition` with every frame saved, and returns the frames `wanted`, each also
// kept as shots/transition-<name>-<frame>.png.
std::vector<std::optional<testing::Picture>> record(const std::string& name, const std::string& transition,
                                                   int frames, const std::vector<int>& wanted) {
  const fs::path dir = testing::exe_dir() / ("transition-" + name);
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  Process app(quoted(testing::core_program()) + L" --motion " + quoted(dir) + L" --frames " +
              std::to_wstring(frames) + L" --motion-scale 1 --transition " +
              std::wstring(transition.begin(), transition.end()));
  EXPECT_TRUE(app.ok());
  EXPECT_EQ(app.wait(120000), 0) << name;
  const fs::path shots = testing::exe_dir() / "shots";
  fs::create_directories(shots);
  std::vector<std::optional<testing::Picture>> out;
  for (int f : wanted) {
    char file[16];
    std::snprintf(file, sizeof file, "%05d.png", f);
    const fs::path keep = shots / ("transition-" + name + "-" + std::to_string(f) + ".png");
    fs::copy_file(dir / file, keep, fs::copy_options::overwrite_existing, ec);
    out.push_back(testing::read_png(dir / file));
  }
  fs::remove_all(dir, ec);
  return out;
}

double level(const testing::Picture& p, RECT r) { return p.mean_level(r.left, r.top, r.right, r.bottom); }

class Transitions : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testing::write_app_settings({{"max_kps", "3000"}, {"lang", "en"}})); }
};

// The launch grows out of the rectangle the previous program handed over: early on, only
// the middle around that rectangle is lit and the corners are black; at the end the whole
// window is there.
TEST_F(Transitions, LaunchGrowsOutOfTheHandedOverRectangle) {
  SetEnvironmentVariableA("RAVEK_FROM", kFrom);
  const auto f = record("launch", "launch", 32, {1, 6, 12, 31});
  SetEnvironmentVariableA("RAVEK_FROM", nullptr);
  for (const auto& p : f) ASSERT_TRUE(p && p->w == 1080 && p->h == 700);
  const RECT around{kFromInClient.left - 40, kFromInClient.top - 30, kFromInClient.right + 40,
                    kFromInClient.bottom + 30};
  EXPECT_LT(level(*f[0], kCorner), 0.5) << "the corners are empty at first";
  EXPECT_LT(level(*f[1], kCorner), 0.5);
  EXPECT_GT(level(*f[1], around), level(*f[1], kCorner) + 3) << "the image grows from the handed-over rectangle";
  EXPECT_GT(level(*f[3], kCorner), 2) << "the window's corner is drawn at the end";
  EXPECT_GT(level(*f[3], kWhole), level(*f[1], kWhole)) << "the image fades in";
}

// Old TV: half-way the picture has collapsed into a bright line across the middle; at the
// end nothing is left.
TEST_F(Transitions, OldTvHideCollapsesToALine) {
  // Frame 2 starts the hide; frame 12 is 10/60 s in (progress 0.36), frame 22 past its end.
  const auto f = record("hide-oldtv", "hide,2,3", 24, {1, 12, 23});
  for (const auto& p : f) ASSERT_TRUE(p && p->w == 1080);
  EXPECT_GT(level(*f[0], kCorner), 2) << "shown before the hide";
  EXPECT_LT(level(*f[1], {0, 0, 1080, 330}), 0.5) << "above the line";
  EXPECT_LT(level(*f[1], {0, 370, 1080, 700}), 0.5) << "below the line";
  EXPECT_GT(level(*f[1], {300, 346, 780, 354}), 120) << "the bright line";
  EXPECT_LT(level(*f[1], {0, 346, 60, 354}), 0.5) << "the line is shrinking from the sides";
  EXPECT_LT(level(*f[2], kWhole), 0.5) << "gone at the end";
}

// The leave of a hand-over fades the window (shrinking it a little) to nothing.
TEST_F(Transitions, LeaveFadesToNothing) {
  // The page has settled by frame 20, which starts the leave; frame 30 is 10/60 s in
  // (progress 0.48), frame 43 past its end.
  const auto f = record("leave", "leave,20", 44, {19, 30, 43});
  for (const auto& p : f) ASSERT_TRUE(p && p->w == 1080);
  EXPECT_LT(level(*f[1], kWhole), level(*f[0], kWhole) * 0.95) << "fading";
  EXPECT_GT(level(*f[1], kWhole), level(*f[0], kWhole) * 0.2);
  EXPECT_LT(level(*f[2], kWhole), 0.5) << "gone at the end";
}

// "Open launcher" on the About page: the launcher (a stand-in here, named by
// "RAVEK_LAUNCHER" as the real launcher does) gets the window's rectangle, and once its
// window shows the application plays its leave and ends.
TEST_F(Transitions, AboutPageHandsOverToTheLauncher) {
  if (!testing::xdo_available()) GTEST_SKIP() << "needs the xdotool relay";
  const fs::path dir = testing::test_data_dir() / "launcher", launcher = dir / "ravek.exe";
  fs::create_directories(dir);
  fs::copy_file(RAVEK_STUB_LAUNCHER, launcher, fs::copy_options::overwrite_existing);
  SetEnvironmentVariableW(L"RAVEK_LAUNCHER", launcher.c_str());
  Process app(quoted(testing::core_program()) + L" --page 8");
  SetEnvironmentVariableW(L"RAVEK_LAUNCHER", nullptr);
  ASSERT_TRUE(app.ok());
  const HWND main = testing::find_main_window(app.pid(), 30000);
  ASSERT_TRUE(main);
  ASSERT_TRUE(testing::wait_frames(main, 3, 30000));
  RECT r;
  GetWindowRect(main, &r);
  POINT button{332, 292};  // "Open launcher" at scale 1
  ClientToScreen(main, &button);
  ASSERT_TRUE(testing::xdo("mousemove " + std::to_string(button.x) + " " + std::to_string(button.y)));
  Sleep(200);
  ASSERT_TRUE(testing::xdo("click 1"));
  EXPECT_EQ(app.wait(60000), 0) << "the application did not leave once the launcher showed";
  std::FILE* f = _wfopen((dir / "started.txt").c_str(), L"rb");
  ASSERT_TRUE(f) << "the launcher was not started";
  char line[128] = "";
  std::fgets(line, sizeof line, f);
  std::fclose(f);
  char expected[128];
  std::snprintf(expected, sizeof expected, "started from=%ld,%ld,%ld,%ld", r.left, r.top, r.right, r.bottom);
  EXPECT_EQ(std::string(line).substr(0, std::string(expected).size()), expected) << "the hand-over rectangle";
}

}  // namespace
}  // namespace ravek
