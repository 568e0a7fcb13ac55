// The engine object with its real thread, on the platform host (under Wine: SendInput; on
// Linux: the null host, which injects nothing).
#include "spam_engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "null_host.h"

namespace ravek {
namespace {

using namespace std::chrono_literals;

TEST(SpamEngine, SettersClamp) {
  SpamEngine e;
  e.set_kps(0.5);
  EXPECT_EQ(e.kps.load(), 1.0);
  e.set_kps(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(e.kps.load(), 1.0);
  e.set_kps(250);
  EXPECT_EQ(e.kps.load(), 250.0);
  e.set_ramp(0);
  EXPECT_EQ(e.ramp.load(), 1.0);
  e.set_ramp(1.6);
  EXPECT_EQ(e.ramp.load(), 1.6);
  const int g = e.generation.load();
  e.set_delivery(Delivery::FrameSync);
  EXPECT_EQ(e.generation.load(), g + 1);
}

TEST(SpamEngine, SetCurvePreparesItAndCurveReturnsACopy) {
  SpamEngine e;
  EXPECT_FALSE(e.curve().enabled);
  EXPECT_EQ(e.curve().span, 1500);
  Curve c;
  c.enabled = true;
  c.points = curve_preset(CurvePreset::Smooth);
  e.set_curve(c);
  Curve got = e.curve();
  EXPECT_TRUE(got.enabled);
  EXPECT_EQ(got.tangents.size(), got.points.size());
}

TEST(SpamEngine, StopWhileIdleReturnsAtOnce) {
  SpamEngine e;
  auto t = std::chrono::steady_clock::now();
  e.stop();
  e.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - t, 100ms);
  EXPECT_FALSE(e.busy.load());
}

// After stop() returns the run is over: nothing more is sent.
TEST(SpamEngine, StopEndsTheRunAndNothingFollows) {
  SpamEngine e;
  e.set_key(0x87);  // F24: harmless if it reaches some window
  e.set_kps(500);
  e.start();
  // On a loaded machine the thread may start late: wait for the run, not for a time.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (e.sent.load() <= 20 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  e.stop();
  EXPECT_FALSE(e.busy.load());
  EXPECT_FALSE(e.running.load());
  const uint64_t sent = e.sent.load();
  EXPECT_GT(sent, 20u);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(e.sent.load(), sent);
  EXPECT_EQ(e.progress.load(), -1.0f);
}

// A curve with a Stop end ends the run on its own; the engine can be started again.
TEST(SpamEngine, CurveStopEndEndsTheRunByItself) {
  SpamEngine e;
  e.set_key(0x87);
  e.set_kps(200);
  Curve c;
  c.enabled = true;
  c.points = curve_from_string("0:1;1:1");
  c.span = 100;
  c.end = CurveEnd::Stop;
  e.set_curve(c);
  e.start();
  for (int i = 0; i < 200 && e.running.load(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(e.running.load());
  e.stop();
  EXPECT_EQ(e.progress.load(), -1.0f);
  // 100 ms at 200 KPS; a thread held off for over 50 ms on a busy machine drops what it
  // missed (a stall), so only then may fewer have gone.
  const auto expect_run = [&e](double total, uint64_t stalls_before) {
    if (e.stalls.load() == stalls_before) {
      EXPECT_NEAR(static_cast<double>(e.sent.load()), total, 3);
    } else {
      EXPECT_LE(static_cast<double>(e.sent.load()), total + 3);
    }
  };
  expect_run(20, 0);

  const uint64_t stalls = e.stalls.load();
  const uint64_t first = e.sent.load();
  e.start();
  for (int i = 0; i < 200 && e.running.load(); ++i) std::this_thread::sleep_for(10ms);
  e.stop();
  expect_run(static_cast<double>(first) + 20, stalls);
}

// Start and stop from several threads at once neither deadlock nor leave a run going.
TEST(SpamEngine, ConcurrentStartStop) {
  SpamEngine e;
  e.set_key(0x87);
  e.set_kps(1000);
  std::thread a([&] {
    for (int i = 0; i < 200; ++i) e.start();
  });
  std::thread b([&] {
    for (int i = 0; i < 200; ++i) e.set_kps(100 + i);
  });
  a.join();
  b.join();
  e.stop();
  EXPECT_FALSE(e.busy.load());
  const uint64_t sent = e.sent.load();
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(e.sent.load(), sent);
}

// stop() waits only for the run that was going on when it was called. Another thread that
// starts runs meanwhile (a toggle hotkey, the run button) must not keep it waiting for a
// later run, which would freeze the caller for as long as that run lasts.
TEST(SpamEngine, StopNeverWaitsForALaterRun) {
  constexpr int kStops = 3000;
  SpamEngine e;
  e.set_key(0x87);
  e.set_kps(2000);
  std::atomic<bool> starting{true};
  std::atomic<int> stops{0};
  std::thread starter([&] {
    while (starting) {
      e.start();
      std::this_thread::yield();
    }
  });
  std::thread stopper([&] {
    for (int i = 0; i < kStops; ++i) {
      e.stop();
      ++stops;
    }
  });
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (stops.load() < kStops && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(stops.load(), kStops) << "a stop() is still waiting for a run started after it";
  starting = false;
  starter.join();
  while (stops.load() < kStops) {
    e.stop();  // frees a stuck stopper, so the test can end and report
    std::this_thread::sleep_for(1ms);
  }
  stopper.join();
  e.stop();
  EXPECT_FALSE(e.busy.load());
  const uint64_t sent = e.sent.load();
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(e.sent.load(), sent);
}

// The null host, counting the sleeps it takes while the engine is idle; its timer fine or
// coarse as asked.
class IdleSleepHost final : public EngineHost {
 public:
  explicit IdleSleepHost(bool fine) : inner_(make_null_host()), fine_(fine) {}
  int64_t freq() const override { return inner_->freq(); }
  int64_t now() override { return inner_->now(); }
  void signal() override { inner_->signal(); }
  void wait_signal() override { inner_->wait_signal(); }
  void sleep_ticks(int64_t t) override {
    const std::atomic<bool>* b = busy.load();
    if (!b || !b->load()) ++idle_sleeps;
    inner_->sleep_ticks(t);
  }
  bool fine_timer() const override { return fine_; }
  void spin_until(int64_t due) override { inner_->spin_until(due); }
  void load_key(uint16_t k) override { inner_->load_key(k); }
  uint32_t send(uint32_t pairs, double due) override { return inner_->send(pairs, due); }
  bool send_release() override { return inner_->send_release(); }
  bool frame_timing(int64_t& p, int64_t& v) override { return inner_->frame_timing(p, v); }

  std::atomic<const std::atomic<bool>*> busy{nullptr};  // the engine's; unset: idle
  std::atomic<int> idle_sleeps{0};

 private:
  std::unique_ptr<EngineHost> inner_;
  bool fine_;
};

// While idle the engine measures a high-resolution timer - a few short sleeps when it starts
// and again after each run - and then waits for a signal without waking at all. A coarse
// timer is never measured: it keeps the fixed margin anyway.
TEST(SpamEngine, MeasuresTheTimerWhileIdle) {
  const auto settle = [](const std::atomic<int>& count, int at_least) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (count.load() < at_least && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(50ms);  // and nothing more comes
  };
  for (const bool fine : {true, false}) {
    SCOPED_TRACE(fine ? "fine timer" : "coarse timer");
    auto owned = std::make_unique<IdleSleepHost>(fine);
    IdleSleepHost& host = *owned;
    SpamEngine e(std::move(owned));
    host.busy = &e.busy;
    const int probe = fine ? 32 : 0;
    settle(host.idle_sleeps, probe);
    EXPECT_EQ(host.idle_sleeps.load(), probe);

    e.set_kps(1000);
    e.start();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (e.sent.load() < 50 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    e.stop();
    settle(host.idle_sleeps, 2 * probe);
    EXPECT_EQ(host.idle_sleeps.load(), 2 * probe);
  }
}

}  // namespace
}  // namespace ravek
