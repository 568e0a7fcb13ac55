// A real calibration: the engine presses F24 at rising rates through SendInput and the
// input monitor counts what raw input delivered.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "calibration.h"
#include "input_monitor.h"
#include "spam_engine.h"
#include "xdo_win32.h"

namespace ravek {
namespace {

TEST(CalibrationWin, FindsALimitAndGivesTheEngineBack) {
  // NOTE: Wine hands injected keys to raw input only while one of our windows is in front.
  testing::FocusWindow window;
  if (testing::xdo_available()) {
    ASSERT_TRUE(window.focus());
  }
  InputMonitor monitor;
  ASSERT_TRUE(monitor.start(nullptr));
  SpamEngine engine;
  // NOTE: a new engine thread spends its first tens of milliseconds on start-up (the first
  //       key-code lookups); the application's engine is long past that when it
  //       calibrates, and a late first step would fail at 250 here.
  Sleep(1000);
  engine.set_key(0x46);
  engine.set_kps(123);

  int reported = 0;
  const auto t0 = std::chrono::steady_clock::now();
  const CalResult r = calibrate(engine, monitor, [&](const CalStep&) { ++reported; });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  for (const CalStep& s : r.steps)
    std::printf("%7.0f %9.0f %8.1f%% %s\n", s.target, s.achieved, s.accepted * 100, s.pass ? "ok" : "x");
  std::printf("limit %d in %.1f s\n", r.limit, seconds);

  EXPECT_GT(r.limit, 0);
  EXPECT_EQ(r.limit % 10, 0);
  // The ladder's budget: eight doublings at most, three halvings, five confirmations.
  EXPECT_LE(r.steps.size(), 16u);
  EXPECT_EQ(reported, static_cast<int>(r.steps.size()));
  EXPECT_EQ(engine.key.load(), 0x46);
  EXPECT_EQ(engine.kps.load(), 123.0);
  EXPECT_FALSE(engine.running.load());
  EXPECT_EQ(GetAsyncKeyState(kCalibrationKey) & 0x8000, 0) << "F24 left down";
}

}  // namespace
}  // namespace ravek
