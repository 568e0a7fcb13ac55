// The monitor on real device input: xdotool under Wine presses keys and buttons through
// the X server, which Wine turns into hardware input.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "input_monitor.h"
#include "xdo_win32.h"

namespace ravek {
namespace {

using namespace std::chrono_literals;
using Report = std::pair<uint16_t, bool>;

TEST(InputMonitorWin, StopOnANeverStartedMonitorReturnsAtOnce) {
  InputMonitor m;
  const auto t = std::chrono::steady_clock::now();
  m.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - t, 50ms);
}

TEST(InputMonitorWin, StartsStopsAndStartsAgain) {
  for (int i = 0; i < 3; ++i) {
    InputMonitor m;
    ASSERT_TRUE(m.start(nullptr));
    m.stop();
    m.stop();
  }
}

class DeviceInput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::xdo_available()) GTEST_SKIP() << "no xdotool relay (run through scripts/wine-run)";
    ASSERT_TRUE(monitor.start([this](uint16_t k, bool down) {
      std::lock_guard lock(mutex);
      reports.emplace_back(k, down);
    }));
    ASSERT_TRUE(window.focus());
  }

  // Waits up to 5 s for `n` reports.
  std::vector<Report> wait_reports(size_t n) {
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard lock(mutex);
        if (reports.size() >= n) break;
      }
      std::this_thread::sleep_for(10ms);
    }
    std::this_thread::sleep_for(100ms);  // and a little more, to see extra reports
    std::lock_guard lock(mutex);
    return reports;
  }

  testing::FocusWindow window;
  InputMonitor monitor;
  std::mutex mutex;
  std::vector<Report> reports;
};

// NOTE: for a right-hand modifier, Wine's keyboard driver also presses and releases the
// left-hand one around it (it syncs the X modifier state), so those reports are allowed;
// the generic Shift, Ctrl and Alt codes never appear.
TEST_F(DeviceInput, ModifiersAreReportedSideSpecific) {
  struct Case {
    const char* keysym;
    uint16_t code;
    bool exact;
  };
  const Case cases[] = {
      {"Shift_R", 0xA1, false},  {"Alt_R", 0xA5, false}, {"Control_R", 0xA3, false},
      {"Shift_L", 0xA0, true},   {"Control_L", 0xA2, true}, {"Alt_L", 0xA4, true},
      {"a", 0x41, true},
  };
  for (const Case& c : cases) {
    {
      std::lock_guard lock(mutex);
      reports.clear();
    }
    ASSERT_TRUE(testing::xdo(std::string("key ") + c.keysym));
    const std::vector<Report> got = wait_reports(2);
    if (c.exact) {
      EXPECT_EQ(got, (std::vector<Report>{{c.code, true}, {c.code, false}})) << c.keysym;
      continue;
    }
    auto down = std::find(got.begin(), got.end(), Report{c.code, true});
    auto up = std::find(got.begin(), got.end(), Report{c.code, false});
    EXPECT_TRUE(down != got.end() && up != got.end() && down < up) << c.keysym;
    for (const Report& r : got) {
      EXPECT_TRUE(r.first >= 0xA0 && r.first <= 0xA5) << c.keysym << " reported " << r.first;
      EXPECT_EQ(std::count(got.begin(), got.end(), r), 1) << c.keysym;
    }
  }
}

// A held key repeats in the system, but is reported once down and once up.
TEST_F(DeviceInput, HeldKeyHasNoRepeatReports) {
  const testing::KeyReleaser release_b("b");
  ASSERT_TRUE(testing::xdo("keydown b sleep 0.8 keyup b"));
  EXPECT_EQ(wait_reports(2), (std::vector<Report>{{0x42, true}, {0x42, false}}));
}

TEST_F(DeviceInput, MouseButtons) {
  // xdotool buttons: 1 left, 3 right, 2 middle, 8 and 9 the extra buttons.
  ASSERT_TRUE(testing::xdo(std::string("search --name ") + testing::FocusWindow::kTitle +
                           " mousemove --window %1 60 60 click 1 click 3 click 2 click 8 click 9"));
  const std::vector<Report> expected = {{1, true}, {1, false}, {2, true}, {2, false}, {4, true},
                                        {4, false}, {5, true}, {5, false}, {6, true}, {6, false}};
  EXPECT_EQ(wait_reports(expected.size()), expected);
}

}  // namespace
}  // namespace ravek
