// The engine's real thread injecting through SendInput, counted back by the real input
// monitor through raw input.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "input_monitor.h"
#include "spam_engine.h"
#include "xdo_win32.h"

namespace ravek {
namespace {

using namespace std::chrono_literals;

class EngineWithMonitor : public ::testing::Test {
 protected:
  void SetUp() override {
    // NOTE: Wine delivers injected keyboard input to raw-input sinks only while some window
    // is in front; on Windows the game would be. Without the relay there is no X focus to
    // give, and the window is left as it is.
    if (testing::xdo_available()) {
      ASSERT_TRUE(window.focus());
    }
    ASSERT_TRUE(monitor.start([this](uint16_t k, bool) { reported_key = k; }));
    engine.accepted_count = [this] { return monitor.own_seen.load(); };
  }

  // Waits until raw input has caught up with what was sent, up to a second.
  void settle() {
    for (int i = 0; i < 100 && monitor.own_seen.load() < engine.sent.load(); ++i)
      std::this_thread::sleep_for(10ms);
  }

  testing::FocusWindow window;
  InputMonitor monitor;
  SpamEngine engine;
  std::atomic<int> reported_key{0};
};

// Keystrokes at a set rate arrive in raw input as our own, are counted, and are never
// reported as the user's keys.
TEST_F(EngineWithMonitor, RunIsCountedAsAccepted) {
  for (Delivery mode : {Delivery::Classic, Delivery::AdaptiveFlow, Delivery::FrameSync}) {
    const uint64_t sent0 = engine.sent.load(), seen0 = monitor.own_seen.load();
    engine.set_key(0x87);  // F24: no window reacts to it
    engine.set_kps(400);
    engine.set_delivery(mode);
    engine.start();
    std::this_thread::sleep_for(500ms);
    engine.stop();
    settle();
    const uint64_t sent = engine.sent.load() - sent0, seen = monitor.own_seen.load() - seen0;
    EXPECT_GT(sent, 50u) << static_cast<int>(mode);
    EXPECT_GE(seen, sent * 95 / 100) << static_cast<int>(mode);
    EXPECT_LE(seen, sent) << static_cast<int>(mode);
  }
  EXPECT_EQ(reported_key.load(), 0);
}

// After stop() nothing more is injected and the key is not left down.
TEST_F(EngineWithMonitor, StopLeavesNothingBehind) {
  engine.set_key(0x87);
  engine.set_kps(3000);
  engine.start();
  std::this_thread::sleep_for(300ms);
  engine.stop();
  const uint64_t sent = engine.sent.load();
  settle();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(engine.sent.load(), sent);
  EXPECT_EQ(monitor.own_seen.load(), sent);
  EXPECT_EQ(GetAsyncKeyState(0x87) & 0x8000, 0);
}

// Mouse buttons are injected and counted once per click too (the second extra button,
// which nothing here reacts to).
TEST_F(EngineWithMonitor, MouseButtonRunIsCounted) {
  engine.set_key(6);
  engine.set_kps(200);
  engine.start();
  std::this_thread::sleep_for(300ms);
  engine.stop();
  settle();
  EXPECT_GT(engine.sent.load(), 20u);
  EXPECT_EQ(monitor.own_seen.load(), engine.sent.load());
  EXPECT_EQ(GetAsyncKeyState(VK_XBUTTON2) & 0x8000, 0);
}

}  // namespace
}  // namespace ravek
