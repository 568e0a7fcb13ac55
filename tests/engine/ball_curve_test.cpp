// The ball curve: flick vectors and eased steps (tables), the preview's offset, and whole
// shots on a host with a virtual clock that records every SendInput call.
#include "ball_curve.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace ravek {
namespace {

// [SECTION] Maths

TEST(BallFlick, VectorsOnAScreen) {
  const struct {
    const char* what;
    int angle, strength, w, h, vmax;
    int dx, dy, dy_raw;
  } cases[] = {
      {"up: 3/4 of 1080 is below 900", 0, 100, 1920, 1080, 400, 0, -400, -900},
      {"right: 3/4 of 1920", 90, 100, 1920, 1080, 400, 1440, 0, 0},
      {"left", -90, 100, 1920, 1080, 400, -1440, 0, 0},
      {"45 degrees: both components full", 45, 100, 1920, 1080, 400, 1440, -400, -900},
      {"-45 degrees", -45, 100, 1920, 1080, 400, -1440, -400, -900},
      {"half strength halves the larger component", 90, 50, 1920, 1080, 400, 720, 0, 0},
      {"half strength up", 0, 50, 1920, 1080, 2000, 0, -450, -450},
      {"30 degrees: up is the larger component", 30, 100, 1920, 1080, 2000, 831, -900, -900},
      {"a small screen uses the floors", 90, 100, 1280, 720, 400, 1200, 0, 0},
      {"a 4K screen", 0, 100, 3840, 2160, 2000, 0, -1620, -1620},
      {"angles are bounded", 135, 100, 1920, 1080, 400, 1440, 0, 0},
      {"strength is bounded above", 90, 250, 1920, 1080, 400, 1440, 0, 0},
      {"strength is bounded below", 90, -5, 1920, 1080, 400, 14, 0, 0},
  };
  for (const auto& c : cases) {
    const FlickVector f = flick_vector(c.angle, c.strength, c.w, c.h, c.vmax);
    EXPECT_EQ(f.dx, c.dx) << c.what;
    EXPECT_EQ(f.dy, c.dy) << c.what;
    EXPECT_EQ(f.dy_raw, c.dy_raw) << c.what;
  }
}

TEST(BallFlick, EasedStepsAddUpExactly) {
  EXPECT_TRUE(eased_steps(0, 0, 9).empty());
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> v(-3000, 3000), n(1, 20);
  for (int i = 0; i < 2000; ++i) {
    const int x = v(rng), y = v(rng), steps = n(rng);
    const auto s = eased_steps(x, y, steps);
    if (x == 0 && y == 0) continue;
    ASSERT_EQ(static_cast<int>(s.size()), steps);
    int sx = 0, sy = 0;
    for (const BallMove& m : s) sx += m.dx, sy += m.dy;
    ASSERT_EQ(sx, x) << x << "," << y << " in " << steps;
    ASSERT_EQ(sy, y) << x << "," << y << " in " << steps;
  }
}

// The easing starts and ends slow: the middle steps are the largest.
TEST(BallFlick, EasedStepsFollowTheCosine) {
  const auto s = eased_steps(0, -312, 9);
  const std::vector<int> want{-9, -27, -42, -51, -54, -51, -42, -27, -9};
  ASSERT_EQ(s.size(), want.size());
  for (size_t i = 0; i < s.size(); ++i) {
    EXPECT_EQ(s[i].dx, 0);
    EXPECT_NEAR(s[i].dy, want[i], 1) << "step " << i;
  }
}

TEST(BallFlick, TurnIsSplitAtTwentyTwoPercent) {
  const struct {
    int dx, dy, fx, fy;
  } cases[] = {
      {0, -400, 0, -88},  // straight up, limited by the default vmax
      {1440, 0, 317, 0},
      {1440, -400, 317, -88},
      {-720, 0, -158, 0},
  };
  for (const auto& c : cases) {
    const TurnPlan p = turn_plan(c.dx, c.dy);
    EXPECT_EQ(p.first.size(), static_cast<size_t>(kFirstSteps));
    EXPECT_EQ(p.rest.size(), static_cast<size_t>(kRestSteps));
    int fx = 0, fy = 0, rx = 0, ry = 0;
    for (const BallMove& m : p.first) fx += m.dx, fy += m.dy;
    for (const BallMove& m : p.rest) rx += m.dx, ry += m.dy;
    EXPECT_EQ(fx, c.fx);
    EXPECT_EQ(fy, c.fy);
    EXPECT_EQ(fx + rx, c.dx);
    EXPECT_EQ(fy + ry, c.dy);
  }
}

TEST(BallFlick, PreviewOffset) {
  const BallCurve::Timing mouse{25, true, 1}, key{25, true, 0x46}, no_hit{25, false, 1};
  const struct {
    const char* what;
    float t;
    BallCurve::Timing timing;
    float want;
  } cases[] = {
      {"before the shot", -1, mouse, 0},
      {"half way through the turn", 1.65f, mouse, 0.5f},
      {"turned", 3.3f, mouse, 1},
      {"waiting for the hit", 20, mouse, 1},
      {"holding a mouse button", 3.3f + 25 + 9.9f, mouse, 1},
      {"half way back after a button", 3.3f + 25 + 10 + 1.65f, mouse, 0.5f},
      {"half way back after a key", 3.3f + 25 + 8 + 1.65f, key, 0.5f},
      {"half way back without a hit", 3.3f + 25 + 1.65f, no_hit, 0.5f},
      {"back", 3.3f + 25 + 10 + 3.3f, mouse, 0},
      {"long after", 500, mouse, 0},
  };
  for (const auto& c : cases) EXPECT_NEAR(BallCurve::offset(c.t, c.timing), c.want, 1e-4) << c.what;
}

// [SECTION] Shots

// A virtual clock in microseconds that moves only when the shot spins or waits, and a log
// of what was injected and when.
class RecordingHost final : public BallHost {
 public:
  struct Call {
    int64_t at;
    std::vector<BallMove> moves;  // empty for a key
    int key = 0;                  // +key press, -key release
  };
  explicit RecordingHost(bool timer) : has_timer(timer) {}

  int64_t freq() const override { return 1'000'000; }
  int64_t now() override { return clock.load(); }
  void spin_until(int64_t due) override {
    std::lock_guard lock(mutex);
    if (due > clock) spun += due - clock, clock = due;
  }
  bool open_timer() override { return has_timer && ++timers_opened > 0; }
  void close_timer() override { ++timers_closed; }
  void timer_wait(int64_t ticks) override {
    std::lock_guard lock(mutex);
    clock += ticks;
    waited += ticks;
  }
  void send_moves(const BallMove* m, int count) override {
    std::lock_guard lock(mutex);
    calls.push_back({clock.load(), std::vector<BallMove>(m, m + count)});
    clock += 20;  // SendInput itself takes a little
  }
  void send_key(uint16_t key, bool down) override {
    std::lock_guard lock(mutex);
    calls.push_back({clock.load(), {}, down ? key : -key});
  }
  void screen_size(int& w, int& h) override {
    w = 1920;
    h = 1080;
  }

  bool has_timer;
  std::mutex mutex;
  std::atomic<int64_t> clock{5'000'000};
  int64_t spun = 0, waited = 0;
  int timers_opened = 0, timers_closed = 0;
  std::vector<Call> calls;
};

class BallShot : public ::testing::Test {
 protected:
  RecordingHost& make(bool timer) {
    auto host = std::make_unique<RecordingHost>(timer);
    RecordingHost& h = *host;
    ball = std::make_unique<BallCurve>(std::move(host));
    return h;
  }
  void shoot_and_wait() {
    ball->run(true);
    ASSERT_TRUE(ball->fire(ball->angle, ball->strength));
    wait_idle();
    ASSERT_FALSE(ball->busy);
    ball->run(false);
  }
  // NOTE: waits by the clock, not by a count of short sleeps: under Wine a sleep below a
  // millisecond returns at once, so a counted loop gave up after a few milliseconds.
  void wait_idle() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ball->busy && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::unique_ptr<BallCurve> ball;
};

// One shot up-right with a mouse-button hit: 14 moves in 8 calls, the hit held 10 ms from
// 25 ms after the turn, then the same moves back, last first; the camera ends where it was.
TEST_F(BallShot, TurnHitAndTurnBackInOrder) {
  RecordingHost& h = make(true);
  ball->angle = 45;
  shoot_and_wait();
  EXPECT_EQ(ball->shots, 1);
  EXPECT_EQ(h.timers_opened, 1);
  EXPECT_EQ(h.timers_closed, 1);

  ASSERT_EQ(h.calls.size(), 8u + 2 + 8);
  std::vector<BallMove> turn, back;
  for (size_t i = 0; i < 8; ++i) turn.insert(turn.end(), h.calls[i].moves.begin(), h.calls[i].moves.end());
  for (size_t i = 10; i < 18; ++i) back.insert(back.end(), h.calls[i].moves.begin(), h.calls[i].moves.end());
  const std::vector<size_t> per_call{2, 2, 1, 2, 2, 2, 2, 1};  // 5 first steps, then 9
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(h.calls[i].moves.size(), per_call[i]) << "call " << i;
  const TurnPlan plan = turn_plan(1440, -400);
  std::vector<BallMove> want = plan.first;
  want.insert(want.end(), plan.rest.begin(), plan.rest.end());
  EXPECT_EQ(turn, want);
  ASSERT_EQ(back.size(), turn.size());
  for (size_t i = 0; i < turn.size(); ++i) EXPECT_EQ(back[i], (BallMove{-turn[13 - i].dx, -turn[13 - i].dy}));

  // Calls at least 0.55 ms apart; the hit 25 ms after the turn, held 10 ms.
  for (size_t i = 1; i < 8; ++i) EXPECT_GE(h.calls[i].at - h.calls[i - 1].at, 550) << "call " << i;
  const int64_t turned = h.calls[7].at + 20;
  EXPECT_EQ(h.calls[8].key, 1);
  EXPECT_EQ(h.calls[8].at, turned + 25'000);
  EXPECT_EQ(h.calls[9].key, -1);
  EXPECT_EQ(h.calls[9].at - h.calls[8].at, 10'000);
  EXPECT_GE(h.calls[10].at, h.calls[9].at);
  EXPECT_GT(h.waited, 0) << "long waits sleep on the timer";
}

// A keyboard hit is held 8 ms; without a timer every wait is spun; without the hit only the
// turn and back.
TEST_F(BallShot, HitKeyTimerAndNoHit) {
  {
    RecordingHost& h = make(false);
    ball->hit_key = 0x46;
    ball->delay_ms = 0;
    shoot_and_wait();
    ASSERT_EQ(h.calls.size(), 18u);
    EXPECT_EQ(h.calls[8].key, 0x46);
    EXPECT_EQ(h.calls[9].at - h.calls[8].at, 8'000);
    EXPECT_EQ(h.waited, 0);
    EXPECT_EQ(h.timers_closed, 0);
  }
  {
    RecordingHost& h = make(true);
    ball->hit = false;
    shoot_and_wait();
    ASSERT_EQ(h.calls.size(), 16u);
    for (const auto& c : h.calls) EXPECT_EQ(c.key, 0);
  }
}

// Requests within 100 ms of the last accepted one, or while one is pending, are dropped.
TEST_F(BallShot, RequestsAreDroppedNotQueued) {
  RecordingHost& h = make(true);
  EXPECT_TRUE(ball->fire(200, -3));  // no thread runs: it stays pending
  EXPECT_EQ(ball->angle, 90);
  EXPECT_EQ(ball->strength, 1);
  h.clock += 150'000;
  EXPECT_FALSE(ball->fire(0, 100)) << "accepted while a shot was pending";
  ball->busy = false;
  h.clock += 50'000;
  EXPECT_TRUE(ball->fire(0, 100));
  ball->busy = false;
  h.clock += 99'000;
  EXPECT_FALSE(ball->fire(0, 100)) << "accepted 99 ms after the last one";
  h.clock += 1'000;
  EXPECT_TRUE(ball->fire(0, 100));
}

// The thread starts and ends on request, also many times over with shots in flight.
TEST_F(BallShot, ThreadStartsAndEndsCleanly) {
  RecordingHost& h = make(true);
  ball->run(false);  // not running: nothing
  for (int round = 0; round < 50; ++round) {
    ball->run(true);
    ball->run(true);
    h.clock += 200'000;
    ball->fire(round % 2 ? 90 : -90, 100);
    if (round % 3 == 0) wait_idle();  // every third shot is let through to its end
    ball->run(false);
  }
  EXPECT_GT(ball->shots, 0);
}

}  // namespace
}  // namespace ravek
