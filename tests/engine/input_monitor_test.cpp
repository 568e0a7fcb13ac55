// The monitor's decisions on synthetic raw records. Under Wine injected input carries a
// device handle, so the "no device" rule can only be seen here.
#include "input_monitor.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "keys.h"

namespace ravek {
namespace {

using Report = std::pair<uint16_t, bool>;

class MonitorTest : public ::testing::Test {
 protected:
  MonitorTest() {
    m.callback = [this](uint16_t k, bool down) { reports.emplace_back(k, down); };
  }
  static RawKeyboard key(uint16_t vk, bool down, uint16_t make = 0, bool e0 = false) {
    RawKeyboard r;
    r.vkey = vk;
    r.make_code = make;
    r.flags = static_cast<uint16_t>((down ? 0 : kRawKeyBreak) | (e0 ? kRawKeyE0 : 0));
    return r;
  }
  static RawMouse mouse(uint16_t flags) {
    RawMouse r;
    r.button_flags = flags;
    return r;
  }
  InputMonitor m;
  std::vector<Report> reports;
};

TEST_F(MonitorTest, HeldKeyIsReportedOnceDownOnceUp) {
  for (int i = 0; i < 10; ++i) m.on_keyboard(key(0x41, true));  // auto-repeat
  m.on_keyboard(key(0x41, false));
  m.on_keyboard(key(0x41, false));
  EXPECT_EQ(reports, (std::vector<Report>{{0x41, true}, {0x41, false}}));
}

TEST_F(MonitorTest, ModifiersBecomeSideSpecific) {
  struct Case {
    RawKeyboard rec;
    uint16_t code;
  };
  const Case cases[] = {
      {key(0x12, true, 0x38, true), 0xA5},   // right Alt
      {key(0x12, true, 0x38, false), 0xA4},  // left Alt
      {key(0x11, true, 0x1D, true), 0xA3},   // right Ctrl
      {key(0x11, true, 0x1D, false), 0xA2},  // left Ctrl
      {key(0x10, true, 0x36), 0xA1},         // right Shift, by make code
      {key(0x10, true, 0x2A), 0xA0},         // left Shift
      {key(0x26, true, 0x48, true), 0x26},   // arrows keep their code
  };
  for (const Case& c : cases) {
    reports.clear();
    m.on_keyboard(c.rec);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], Report(c.code, true));
  }
}

TEST_F(MonitorTest, OwnKeystrokesAreCountedOncePerPressAndNeverReported) {
  RawKeyboard down = key(0x87, true), up = key(0x87, false);
  down.extra = up.extra = tag_spam;
  down.has_device = up.has_device = false;
  for (int i = 0; i < 5; ++i) {
    m.on_keyboard(down);
    m.on_keyboard(up);
  }
  EXPECT_EQ(m.own_seen.load(), 5u);
  EXPECT_TRUE(reports.empty());
  // The tag counts even if some platform gives our records a device handle.
  down.has_device = true;
  m.on_keyboard(down);
  EXPECT_EQ(m.own_seen.load(), 6u);
  EXPECT_TRUE(reports.empty());
}

TEST_F(MonitorTest, OtherInjectedInputIsIgnored) {
  for (uint32_t tag : {0u, tag_lock, tag_ball}) {
    RawKeyboard k = key(0x45, true);
    k.has_device = false;
    k.extra = tag;
    m.on_keyboard(k);
    RawMouse b = mouse(0x0001);
    b.has_device = false;
    b.extra = tag;
    m.on_mouse(b);
  }
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(m.own_seen.load(), 0u);
}

TEST_F(MonitorTest, CodesAbove255AreIgnored) {
  m.on_keyboard(key(0x1FF, true));
  m.key(256, true);
  m.key(0xFFFF, true);
  EXPECT_TRUE(reports.empty());
}

TEST_F(MonitorTest, MouseRecordsReportEveryButtonInTableOrder) {
  m.on_mouse(mouse(0x0001 | 0x0002));           // left down and up in one record
  m.on_mouse(mouse(0x0004 | 0x0040 | 0x0100));  // right, X1, X2 down together
  m.on_mouse(mouse(0x0008 | 0x0080 | 0x0200));
  m.on_mouse(mouse(0x0000));                    // movement only
  m.on_mouse(mouse(0x0400));                    // wheel only
  EXPECT_EQ(reports, (std::vector<Report>{{1, true}, {1, false}, {2, true}, {5, true},
                                          {6, true}, {2, false}, {5, false}, {6, false}}));
}

TEST_F(MonitorTest, OwnMouseClicksCountedOncePerRecord) {
  RawMouse r = mouse(0x0001 | 0x0004);
  r.extra = tag_spam;
  m.on_mouse(r);
  r.button_flags = 0x0002;  // release: not counted
  m.on_mouse(r);
  EXPECT_EQ(m.own_seen.load(), 1u);
  EXPECT_TRUE(reports.empty());
}

// A key held before the monitor started was never seen down: its release is not reported.
TEST_F(MonitorTest, ReleaseOfAKeyNeverSeenDownIsSilent) {
  m.on_keyboard(key(0x20, false));
  m.on_mouse(mouse(0x0002));
  EXPECT_TRUE(reports.empty());
}

TEST_F(MonitorTest, KeyFollowsTheSameRulesAsDevices) {
  m.key(0x45, true);
  m.key(0x45, true);
  m.key(0x45, false);
  EXPECT_EQ(reports, (std::vector<Report>{{0x45, true}, {0x45, false}}));
}

TEST_F(MonitorTest, EmptyCallbackIsAllowed) {
  m.callback = nullptr;
  m.on_keyboard(key(0x41, true));
  EXPECT_EQ(m.state[0x41], 1);
}

}  // namespace
}  // namespace ravek
