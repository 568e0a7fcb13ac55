// The engine's schedule, driven turn by turn with a fake clock and a fake injector.
#include "spam_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fake_engine_host.h"

namespace ravek {
namespace {

using testing::FakeHost;
constexpr double F = FakeHost::kFreq;

class SpamRunTest : public ::testing::Test {
 protected:
  SpamRunTest() {
    auto h = std::make_unique<FakeHost>();
    host = h.get();
    state = std::make_unique<SpamState>(std::move(h));
    state->running = true;
  }

  // What the idle engine does between runs: a few sleeps that measure the timer.
  void learn_timer() {
    if (!margin) margin = std::make_unique<TimerMargin>(FakeHost::kFreq, host->fine);
    probe_timer(*host, *margin, [] { return false; });
  }

  SpamRun& begin() {
    if (!margin) margin = std::make_unique<TimerMargin>(FakeHost::kFreq, host->fine);
    run = std::make_unique<SpamRun>(*state, rng, *margin);
    t0 = host->t;
    return *run;
  }

  // Turns the run until the fake clock passes `seconds` after the start, or it ends.
  void run_for(double seconds) {
    const int64_t end = t0 + static_cast<int64_t>(seconds * F);
    for (int guard = 0; host->t < end && state->running; ++guard) {
      ASSERT_LT(guard, 10'000'000) << "schedule makes no progress";
      run->turn();
    }
  }

  uint64_t pairs_between(double from_s, double to_s) const {
    uint64_t n = 0;
    for (const auto& b : host->batches)
      if (static_cast<double>(b.at) >= static_cast<double>(t0) + from_s * F && static_cast<double>(b.at) < static_cast<double>(t0) + to_s * F) n += b.pairs;
    return n;
  }

  FakeHost* host;
  std::unique_ptr<SpamState> state;
  std::mt19937 rng{1};
  std::unique_ptr<TimerMargin> margin;  // made by the first begin(), kept across runs
  std::unique_ptr<SpamRun> run;
  int64_t t0 = 0;
};

// At 100 KPS each keystroke is due exactly F / 100 ticks after the one before.
TEST_F(SpamRunTest, ClassicKeepsTheExactInterval) {
  state->set_kps(100);
  begin();
  run_for(1.0);
  ASSERT_GE(host->batches.size(), 99u);
  for (size_t i = 1; i < host->batches.size(); ++i) {
    EXPECT_EQ(host->batches[i].pairs, 1u);
    EXPECT_DOUBLE_EQ(host->batches[i].due - host->batches[i - 1].due, F / 100);
    EXPECT_EQ(host->batches[i].at, static_cast<int64_t>(std::ceil(host->batches[i].due)));
  }
  EXPECT_EQ(state->sent.load(), host->total_pairs);
  EXPECT_EQ(state->stalls.load(), 0u);
  // It slept between keystrokes instead of spinning the whole 10 ms.
  EXPECT_GE(host->sleeps, 99);
}

// High rates are sent in batches of up to 32 keystrokes per wake-up, at the right total.
TEST_F(SpamRunTest, HighRatesAreBatchedAndKeepTheRate) {
  state->set_kps(5000);
  begin();
  run_for(1.0);
  EXPECT_NEAR(static_cast<double>(host->total_pairs), 5000, 2);
  for (const auto& b : host->batches) EXPECT_LE(b.pairs, kBatchPairs);
}

// A 200 ms gap is one stall and a restart from now, not a burst of the missed keystrokes.
TEST_F(SpamRunTest, StallDropsMissedKeystrokes) {
  state->set_kps(100);
  begin();
  run_for(0.1);
  const size_t before = host->batches.size();
  host->t += static_cast<int64_t>(0.2 * F);  // the thread was suspended
  run->turn();
  ASSERT_EQ(host->batches.size(), before + 1);
  EXPECT_EQ(host->batches.back().pairs, 1u);
  EXPECT_EQ(state->stalls.load(), 1u);
  // The schedule goes on from the restart at the plain interval.
  const int64_t restart = host->t;
  run->turn();
  run->turn();
  EXPECT_EQ(host->batches.back().at, restart + static_cast<int64_t>(F / 100));
}

// Asked for more than the injector takes, the engine is limited by the injection itself: it
// sends full batches back to back and reaches the injector's own top rate. Each call here costs
// 1 ms plus 0.1 ms a pair, so only full calls reach 32 / 4.2 ms = 7619 KPS; a call of one
// keystroke after each stall would waste a millisecond. It still counts how often it fell
// 50 ms behind, which is what the limit watch looks at.
TEST_F(SpamRunTest, SaturatedRunSendsFullBatchesAtTheInjectorsTopRate) {
  host->call_cost = static_cast<int64_t>(0.001 * F);
  host->send_cost = static_cast<int64_t>(0.0001 * F);
  const double top = 32 / 0.0042;
  for (const double asked : {1.2 * top, 2 * top, 10 * top}) {
    state->set_kps(asked);
    state->stalls = 0;
    host->batches.clear();
    host->total_pairs = 0;
    begin();
    run_for(2.0);
    size_t short_calls = 0;
    // (The run starts on time, with the keystrokes due at first; it is saturated within 10 ms.)
    const int64_t settled = t0 + static_cast<int64_t>(0.01 * F);
    for (const auto& b : host->batches) short_calls += b.at > settled && b.pairs < kBatchPairs;
    EXPECT_EQ(short_calls, 0u) << asked;
    EXPECT_GE(static_cast<double>(host->total_pairs), 0.99 * 2 * top) << asked;
    // About one stall per 50 ms the schedule slipped: (1 - top / asked) x 2 s / 50 ms.
    EXPECT_NEAR(static_cast<double>(state->stalls.load()), (1 - top / asked) * 40, 2) << asked;
  }
}

// A small delay (under 50 ms) is caught up, not counted as a stall.
TEST_F(SpamRunTest, SmallDelayIsCaughtUp) {
  state->set_kps(1000);
  begin();
  run_for(0.1);
  host->t += static_cast<int64_t>(0.02 * F);
  run->turn();
  EXPECT_EQ(state->stalls.load(), 0u);
  EXPECT_EQ(host->batches.back().pairs, 20u);  // everything due in the 20 ms, at once
}

double ramp_expected(double t, double q) {
  const double s = t - 0.3;
  if (s < 0) return q;
  if (s >= 0.3) return 1;
  return 1 + (q - 1) * (std::cos(std::numbers::pi * s / 0.3) + 1) / 2;
}

// With Q = 1.6: 1.6 x R for 0.3 s, a half cosine down to R over the next 0.3 s, then R.
TEST_F(SpamRunTest, RampShape) {
  state->set_kps(1000);
  state->set_ramp(1.6);
  begin();
  run_for(1.0);
  const auto& b = host->batches;
  for (size_t i = 1; i < b.size(); ++i) {
    const double t = (b[i - 1].due - static_cast<double>(t0)) / F;
    EXPECT_NEAR(b[i].due - b[i - 1].due, F / (1000 * ramp_expected(t, 1.6)), 1e-6) << t;
  }
  EXPECT_NEAR(static_cast<double>(pairs_between(0, 0.3)), 480, 2);
  EXPECT_NEAR(static_cast<double>(pairs_between(0.6, 1.0)), 400, 2);
}

// A stall during the boost ends it at once; the boost never comes back in that run.
TEST_F(SpamRunTest, RampEndsEarlyOnStall) {
  state->set_kps(1000);
  state->set_ramp(2);
  begin();
  run_for(0.1);
  host->t += static_cast<int64_t>(0.06 * F);
  run->turn();
  ASSERT_EQ(state->stalls.load(), 1u);
  const size_t mark = host->batches.size();
  run_for(0.25);
  for (size_t i = mark + 1; i < host->batches.size(); ++i)
    EXPECT_DOUBLE_EQ(host->batches[i].due - host->batches[i - 1].due, F / 1000);
}

// set_ramp(0) stores 1 and ends a running boost at the next reload.
TEST_F(SpamRunTest, RampSwitchedOffMidRun) {
  state->set_kps(1000);
  state->set_ramp(2);
  begin();
  run_for(0.05);
  state->set_ramp(0);
  EXPECT_EQ(state->ramp.load(), 1.0);
  run_for(0.1);
  const auto& b = host->batches;
  EXPECT_DOUBLE_EQ(b.back().due - b[b.size() - 2].due, F / 1000);
  state->set_ramp(2);  // a new peak does not restart the boost in this run
  run_for(0.2);
  EXPECT_DOUBLE_EQ(b.back().due - b[b.size() - 2].due, F / 1000);
}

// Settings changed during a run reach the schedule at the next wake-up.
TEST_F(SpamRunTest, SettingsReloadMidRun) {
  state->set_kps(100);
  state->set_key(0x45);
  begin();
  run_for(0.2);
  EXPECT_EQ(host->key, 0x45);
  state->set_kps(1000);
  state->set_key(0x46);
  run_for(0.4);
  EXPECT_EQ(host->key, 0x46);
  EXPECT_NEAR(static_cast<double>(pairs_between(0.25, 0.35)), 100, 2);
}

Curve time_curve(const char* text, double span_ms, CurveEnd end) {
  Curve c;
  c.enabled = true;
  c.points = curve_from_string(text);
  c.span = span_ms;
  c.end = end;
  return c;
}

// While value x R is below 1 KPS no keystroke is sent; sending resumes when it rises.
TEST_F(SpamRunTest, CurveBelowOneKpsPausesAndResumes) {
  state->set_kps(10);
  state->set_curve(time_curve("0:0;0.5:0;0.6:1;1:1", 1000, CurveEnd::Hold));
  begin();
  run_for(1.5);
  EXPECT_EQ(pairs_between(0, 0.5), 0u);
  EXPECT_GT(pairs_between(0.6, 1.5), 5u);
}

// Below one keystroke a second there is nothing to send, so the thread sleeps through it: no
// spinning, no wake-up every millisecond (a Repeat curve with a silent part does this every
// cycle). A setting change during the silence is judged at once, not after the sleep.
TEST_F(SpamRunTest, CurveBelowOneKpsSleepsInsteadOfSpinning) {
  state->set_kps(50);
  state->set_curve(time_curve("0:1;0.5:1;0.5001:0;1:0", 1000, CurveEnd::Repeat));
  begin();
  run_for(0.55);
  const int64_t spun = host->spun;
  const int sleeps = host->sleeps;
  const size_t batches = host->batches.size();
  run_for(0.98);
  EXPECT_EQ(host->batches.size(), batches);
  EXPECT_LT(host->spun - spun, static_cast<int64_t>(0.001 * F)) << "spins through the silence";
  EXPECT_LE(host->sleeps - sleeps, 10) << "wakes every millisecond";
  run_for(2.0);
  EXPECT_NEAR(static_cast<double>(pairs_between(1.0, 1.5)), 25, 2);  // the next cycle sends again

  // A rate of 0.5 KPS is silent; raised to 5 KPS it sends at once, not after the look-ahead.
  state->set_curve(time_curve("0:0.05;1:0.05", 1000, CurveEnd::Hold));
  state->set_kps(10);
  run_for(2.5);
  const size_t quiet = host->batches.size();
  run_for(2.95);
  EXPECT_EQ(host->batches.size(), quiet);
  // (The fake's sleeps are not cut short by the change; the Windows host's are.)
  const int64_t raised = host->t;
  state->set_kps(100);
  for (int i = 0; i < 3 && host->batches.size() == quiet; ++i) run->turn();
  ASSERT_GT(host->batches.size(), quiet);
  EXPECT_LE(host->batches[quiet].at - raised, static_cast<int64_t>(0.002 * F));
}

// Switching the curve off mid-run puts the progress back to idle, -1.
TEST_F(SpamRunTest, ProgressIsIdleOnceTheCurveIsSwitchedOff) {
  state->set_kps(1000);
  state->set_curve(time_curve("0:1;1:1", 1000, CurveEnd::Hold));
  begin();
  run_for(0.3);
  EXPECT_NEAR(state->progress.load(), 0.3, 0.01);
  Curve off = state->curve();
  off.enabled = false;
  state->set_curve(off);
  run_for(0.35);
  EXPECT_EQ(state->progress.load(), -1.0f);
  EXPECT_TRUE(state->running.load());
}

// A Stop end ends the run by itself; finish() clears the progress.
TEST_F(SpamRunTest, CurveStopEndEndsTheRun) {
  state->set_kps(1000);
  state->set_curve(time_curve("0:1;1:1", 200, CurveEnd::Stop));
  begin();
  run_for(5.0);
  EXPECT_FALSE(state->running.load());
  EXPECT_LT(host->t - t0, static_cast<int64_t>(0.21 * F));
  EXPECT_NEAR(static_cast<double>(host->total_pairs), 200, 2);
  EXPECT_GT(state->progress.load(), 0.9f);
  run->finish();
  EXPECT_EQ(state->progress.load(), -1.0f);
}

// On the press axis the curve is sampled by press count; Repeat wraps the progress.
TEST_F(SpamRunTest, PressAxisRepeat) {
  Curve c = time_curve("0:1;1:1", 100, CurveEnd::Repeat);
  c.axis = CurveAxis::Presses;
  state->set_kps(1000);
  state->set_curve(c);
  begin();
  run_for(0.25);
  EXPECT_TRUE(state->running.load());
  const double x = std::fmod(static_cast<double>(host->total_pairs) / 100, 1.0);
  EXPECT_NEAR(state->progress.load(), x, 1e-6);
}

// Spread stretches each interval by a random factor within 1 +- s, and on average keeps it.
TEST_F(SpamRunTest, SpreadStaysWithinItsBand) {
  Curve c = time_curve("0:1;1:1", 1000, CurveEnd::Hold);
  c.spread = 0.3;
  state->set_kps(100);
  state->set_curve(c);
  begin();
  run_for(3.0);
  const auto& b = host->batches;
  double lo = 1e9, hi = 0;
  for (size_t i = 1; i < b.size(); ++i) {
    const double r = (b[i].due - b[i - 1].due) / (F / 100);
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  EXPECT_GE(lo, 0.7 - 1e-9);
  EXPECT_LT(hi, 1.3 + 1e-9);
  EXPECT_LT(lo, 0.8);
  EXPECT_GT(hi, 1.2);
  EXPECT_NEAR(static_cast<double>(b.size()), 300, 20);
}

// SendInput may insert fewer records than asked. Every press that went in gets its release:
// at once when possible, else before the next key is loaded and at the end of the run. The
// lone press counts as sent, as raw input counts it.
TEST_F(SpamRunTest, EveryPressGetsItsRelease) {
  struct Case {
    const char* name;
    std::vector<uint32_t> cut;  // records the first calls leave out at their end
    int release_failures;       // ... and failed lone releases after them
    uint32_t last_cut;          // records the run's last call leaves out
    int last_failures;
  };
  const Case cases[] = {
      {"odd counts", {1, 0, 1, 2, 1}, 0, 0, 0},
      // The key changes while the old one is down: it is released before the new key loads.
      {"release refused for a while", {1}, 4, 0, 0},
      // The last call leaves the key down and the release is refused a few times more.
      {"cut short at the end", {}, 0, 1, 12},
  };
  for (const Case& c : cases) {
    auto h = std::make_unique<FakeHost>();
    FakeHost& fake = *h;
    SpamState s(std::move(h));
    s.set_kps(5000);
    s.running = true;
    fake.cut_script.assign(c.cut.begin(), c.cut.end());
    fake.release_failures = c.release_failures;
    TimerMargin m(FakeHost::kFreq, false);
    SpamRun r(s, rng, m);
    bool changed = false;
    while (fake.t < 5 * FakeHost::kFreq + static_cast<int64_t>(0.02 * F)) {
      r.turn();
      if (fake.key_down && !changed) {
        s.set_key(0x46);
        changed = true;
      }
    }
    fake.cut_script = {c.last_cut};
    fake.release_failures = c.last_failures;
    for (const size_t calls = fake.batches.size(); fake.batches.size() == calls;) r.turn();
    r.finish();
    EXPECT_FALSE(fake.key_down) << c.name;
    EXPECT_EQ(fake.presses, fake.releases) << c.name;
    EXPECT_EQ(s.sent.load(), fake.presses) << c.name;
    EXPECT_EQ(fake.loads_while_down, 0) << c.name;
  }
}

// Frame Sync at 60 Hz and 100 KPS owes 5/3 keystrokes a frame: bursts of 1, 2, 2 repeat.
TEST_F(SpamRunTest, FrameSyncCarriesTheFraction) {
  state->set_kps(100);
  state->set_delivery(Delivery::FrameSync);
  begin();
  run_for(0.5);
  const auto& b = host->batches;
  ASSERT_GE(b.size(), 12u);
  for (size_t i = 0; i + 2 < 12; i += 3) {
    EXPECT_EQ(b[i].pairs, 1u) << i;
    EXPECT_EQ(b[i + 1].pairs, 2u) << i;
    EXPECT_EQ(b[i + 2].pairs, 2u) << i;
  }
  EXPECT_EQ(state->stalls.load(), 0u);
}

// Bursts land 1 ms before each vertical blank the display reports.
TEST_F(SpamRunTest, FrameSyncFollowsTheDisplay) {
  host->frame_period = static_cast<int64_t>(F / 125);
  host->frame_vblank = host->t + 12345;
  state->set_kps(1250);
  state->set_delivery(Delivery::FrameSync);
  begin();
  run_for(0.5);
  const double period = static_cast<double>(host->frame_period);
  for (const auto& b : host->batches) {
    const double phase = std::fmod(b.due + F / 1000 - static_cast<double>(host->frame_vblank), period);
    EXPECT_NEAR(std::min(phase, period - phase), 0, 1e-3);
    EXPECT_EQ(b.pairs, 10u);
  }
}

// The display's timing is read again once a second, so a refresh rate that changes (another
// monitor, a new mode) is followed within about a second.
TEST_F(SpamRunTest, FrameSyncRereadsTheDisplayEverySecond) {
  host->frame_period = static_cast<int64_t>(F / 60);
  host->frame_vblank = host->t + 1234;
  state->set_kps(600);
  state->set_delivery(Delivery::FrameSync);
  begin();
  run_for(0.5);
  host->frame_period = static_cast<int64_t>(F / 100);
  host->frame_vblank = host->t + 777;
  run_for(3.0);
  EXPECT_GE(host->timing_reads, 3);
  EXPECT_LE(host->timing_reads, 5);
  const double period = static_cast<double>(host->frame_period);
  size_t checked = 0;
  for (const auto& b : host->batches) {
    if (b.at < t0 + static_cast<int64_t>(2 * F)) continue;
    const double phase = std::fmod(b.due + F / 1000 - static_cast<double>(host->frame_vblank), period);
    EXPECT_NEAR(std::min(std::fabs(phase), period - std::fabs(phase)), 0, 1e-3);
    EXPECT_EQ(b.pairs, 6u);
    ++checked;
  }
  EXPECT_NEAR(static_cast<double>(checked), 100, 2);
}

// A missed frame is a stall: no catch-up burst.
TEST_F(SpamRunTest, FrameSyncMissedFrameIsAStall) {
  state->set_kps(600);
  state->set_delivery(Delivery::FrameSync);
  begin();
  run_for(0.1);
  const uint64_t sent = host->total_pairs;
  host->t += static_cast<int64_t>(0.1 * F);
  run->turn();
  EXPECT_EQ(state->stalls.load(), 1u);
  EXPECT_EQ(host->total_pairs, sent);
  run_for(0.3);
  for (const auto& b : host->batches) EXPECT_LE(b.pairs, 10u);
}

// Huge rates are capped at 4096 keystrokes a frame, split into calls of 32, and the
// overflow is dropped rather than piled up for later frames.
TEST_F(SpamRunTest, FrameSyncCapsTheBurst) {
  state->set_kps(1e6);
  state->set_delivery(Delivery::FrameSync);
  begin();
  run_for(0.1);
  for (const auto& b : host->batches) EXPECT_LE(b.pairs, kBatchPairs);
  const double frames = std::ceil(0.1 * 60);
  EXPECT_LE(static_cast<double>(host->total_pairs), frames * 4096 + 4096);
}

// A burst that does not fit its frame is spread, not lost. Each call costs 1 ms plus 0.1 ms a
// pair, so at 7000 KPS a frame's 117 keystrokes take 15.7 of its 16.7 ms; now and then a call
// is held up 25 ms more (the thread preempted inside it), and the burst runs over the next
// slot. Those keystrokes go out in the bursts that follow: nothing is lost, no stall is
// counted, and the bursts stay on the frame grid.
TEST_F(SpamRunTest, FrameSyncSpreadsWhatDoesNotFitItsFrame) {
  host->call_cost = static_cast<int64_t>(0.001 * F);
  host->send_cost = static_cast<int64_t>(0.0001 * F);
  host->hiccup = static_cast<int64_t>(0.025 * F);
  host->hiccup_every = 150;
  host->frame_period = static_cast<int64_t>(F / 60);
  host->frame_vblank = host->t + 4321;
  state->set_kps(7000);
  state->set_delivery(Delivery::FrameSync);
  begin();
  run_for(3.0);
  EXPECT_EQ(state->stalls.load(), 0u);
  // What a frame owes, but not yet sent, is at most one frame's worth.
  EXPECT_GE(static_cast<double>(host->total_pairs), 3 * 7000 - 7000.0 / 60 - 1);
  EXPECT_LE(static_cast<double>(host->total_pairs), 3 * 7000 + 1);
  const double period = static_cast<double>(host->frame_period);
  size_t bursts = 0;
  for (size_t i = 0; i < host->batches.size(); ++i) {
    if (i > 0 && host->batches[i].due == host->batches[i - 1].due) continue;
    ++bursts;  // a new burst: its schedule time is a slot of the grid
    const double k = (host->batches[i].due - host->batches[0].due) / period;
    EXPECT_NEAR(k, std::round(k), 1e-6) << i;
  }
  // Nine frames in ten have a burst of their own; the rest went out in a burst that was still
  // running over their slot.
  EXPECT_GE(static_cast<double>(bursts), 0.9 * 3 * 60);
  EXPECT_LE(bursts, 3u * 60 + 1);
}

// Asked for far more than the injector takes (here at most 7619 KPS in full calls), Frame Sync
// sends at the injector's pace, in bursts on the frame grid that never hold more than two
// frames' worth: what cannot be sent is dropped and counted as stalls, not piled up.
TEST_F(SpamRunTest, FrameSyncAboveTheInjectorsTopRate) {
  host->call_cost = static_cast<int64_t>(0.001 * F);
  host->send_cost = static_cast<int64_t>(0.0001 * F);
  host->frame_period = static_cast<int64_t>(F / 60);
  host->frame_vblank = host->t + 999;
  state->set_kps(20000);
  state->set_delivery(Delivery::FrameSync);
  begin();
  run_for(2.0);
  const double frame = 20000.0 / 60;
  const double period = static_cast<double>(host->frame_period);
  uint64_t burst = 0;
  for (size_t i = 0; i < host->batches.size(); ++i) {
    const auto& b = host->batches[i];
    if (i > 0 && b.due == host->batches[i - 1].due) {
      burst += b.pairs;
    } else {
      burst = b.pairs;
      EXPECT_LT(static_cast<double>(b.at) - b.due, period) << i;  // a burst starts within its frame
    }
    ASSERT_LE(static_cast<double>(burst), 2 * frame + 1) << i;
  }
  EXPECT_GE(static_cast<double>(host->total_pairs), 0.9 * 2 * 32 / 0.0042);
  EXPECT_GT(state->stalls.load(), 0u);
}

// Adaptive Flow: with everything accepted the scale stays at 1.
TEST_F(SpamRunTest, AdaptiveFlowStaysAtOneWhenAllIsAccepted) {
  state->accepted_count = [this] { return host->accepted; };
  state->set_kps(1000);
  state->set_delivery(Delivery::AdaptiveFlow);
  begin();
  run_for(1.0);
  EXPECT_EQ(state->scale.load(), 1.0f);
  EXPECT_NEAR(static_cast<double>(host->total_pairs), 1000, 2);
}

// Keystrokes still on their way through raw input (up to 2 ms' worth, at least one) are not
// taken for lost ones: everything arrives in the end, so the rate is not trimmed.
class AdaptiveInFlight : public SpamRunTest, public ::testing::WithParamInterface<std::pair<double, uint64_t>> {};

TEST_P(AdaptiveInFlight, KeepsTheRate) {
  const auto [kps, lag] = GetParam();
  host->accept_lag = lag;
  state->accepted_count = [this] { return host->seen(); };
  state->set_kps(kps);
  state->set_delivery(Delivery::AdaptiveFlow);
  begin();
  run_for(2.0);
  EXPECT_EQ(state->scale.load(), 1.0f);
  EXPECT_NEAR(static_cast<double>(host->total_pairs), 2 * kps, 2);
}

INSTANTIATE_TEST_SUITE_P(Lags, AdaptiveInFlight,
                         ::testing::Values(std::make_pair(100.0, uint64_t{1}), std::make_pair(1000.0, uint64_t{2}),
                                           std::make_pair(4000.0, uint64_t{8})));

// When Windows drops a fifth of our keystrokes the scale falls, and the rate with it.
TEST_F(SpamRunTest, AdaptiveFlowTrimsTheRateWhenInputIsLost) {
  host->accept_share = 0.8;
  state->accepted_count = [this] { return host->accepted; };
  state->set_kps(1000);
  state->set_delivery(Delivery::AdaptiveFlow);
  begin();
  run_for(0.45);
  // Two trims (shortfalls seen at 0.1 s and 0.3 s, each still there 0.1 s later), each
  // x 0.97 x the share seen, 0.8.
  EXPECT_NEAR(state->scale.load(), 0.8 * 0.97 * 0.8 * 0.97, 0.02);
  run_for(2.0);
  const float low = state->scale.load();
  EXPECT_LT(low, 0.15f);
  EXPECT_GE(low, 0.02f);  // never below the floor
  host->accept_share = 1.0;
  run_for(2.3);  // the looks whose windows straddle the change are over
  const float settled = state->scale.load();
  EXPECT_LE(settled, low * 1.03f);
  run_for(3.3);
  EXPECT_NEAR(state->scale.load(), std::min(1.0, settled * std::pow(1.02, 10)), 0.02);  // +2% a step
}

// Loss is judged against what raw input has had time to deliver. Raw input here drops a known
// share and delays the rest by a known lag: a real loss (3% or more) is trimmed as soon as
// it has held for 0.1 s, whatever the lag and the rate; a lossless run is never trimmed,
// whatever the lag.
struct LossCase {
  double kps;
  double delay_ms;
  double share;  // accepted
};

class AdaptiveLoss : public SpamRunTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(AdaptiveLoss, TrimsRealLossesOnly) {
  const LossCase c = GetParam();
  host->accept_share = c.share;
  host->accept_delay = static_cast<int64_t>(c.delay_ms * F / 1000);
  state->accepted_count = [this] { return host->seen(); };
  state->set_kps(c.kps);
  state->set_delivery(Delivery::AdaptiveFlow);
  begin();
  if (c.share == 1) {
    run_for(2.0);
    EXPECT_EQ(state->scale.load(), 1.0f);
    EXPECT_NEAR(static_cast<double>(host->total_pairs), 2 * c.kps, 2);
  } else {
    run_for(0.35);  // a look with ten keystrokes to judge, and the shortfall's 0.1 s
    EXPECT_LE(state->scale.load(), c.share * 0.97 + 0.005);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, AdaptiveLoss,
                         ::testing::Values(LossCase{100, 20, 1}, LossCase{1000, 5, 1}, LossCase{1000, 30, 1},
                                           LossCase{5000, 2, 1}, LossCase{5000, 15, 1},
                                           LossCase{100, 20, 0.9}, LossCase{1000, 5, 0.955},
                                           LossCase{1000, 30, 0.955}, LossCase{5000, 2, 0.96},
                                           LossCase{5000, 15, 0.96}));

// Adaptive Flow at `kps` on a fresh fake host, prepared by `setup`, until `until_s` seconds
// on the host's clock: the lowest scale it came to and the keystrokes it sent.
struct AdaptiveOutcome {
  float lowest = 1;
  uint64_t pairs = 0;
};
template <class Setup>
AdaptiveOutcome run_adaptive(double kps, double until_s, Setup setup) {
  auto h = std::make_unique<FakeHost>();
  FakeHost& fake = *h;
  setup(fake);
  SpamState s(std::move(h));
  s.accepted_count = [&fake] { return fake.seen(); };
  s.set_kps(kps);
  s.set_delivery(Delivery::AdaptiveFlow);
  s.running = true;
  std::mt19937 rng{1};
  TimerMargin m(FakeHost::kFreq, false);
  SpamRun r(s, rng, m);
  AdaptiveOutcome out;
  while (fake.t < static_cast<int64_t>(until_s * FakeHost::kFreq)) {
    r.turn();
    out.lowest = std::min(out.lowest, s.scale.load());
  }
  out.pairs = fake.total_pairs;
  return out;
}

// Raw input that now and then runs late (by up to 60 ms, holding up what follows) but loses
// nothing: the late keystrokes arrive before the shortfall has held for 0.1 s, so the rate is
// not trimmed. At 100 KPS one late keystroke is a tenth of a look.
TEST_F(SpamRunTest, AdaptiveFlowRidesOutLateRawInput) {
  struct Case {
    double kps;
    size_t late_every;
    double late_ms;
  };
  for (const Case c : {Case{100, 7, 15}, Case{100, 3, 12}, Case{100, 20, 60}, Case{1000, 40, 15}, Case{1000, 300, 60},
                       Case{4000, 400, 10}}) {
    const AdaptiveOutcome o = run_adaptive(c.kps, 7, [&c](FakeHost& fake) {
      fake.accept_delay = static_cast<int64_t>(0.0003 * F);
      fake.late_every = c.late_every;
      fake.late_extra = static_cast<int64_t>(c.late_ms / 1000 * F);
    });
    EXPECT_EQ(o.lowest, 1.0f) << c.kps << " KPS, every " << c.late_every;
    EXPECT_NEAR(static_cast<double>(o.pairs), 2 * c.kps, 2 + c.kps / 1000) << c.kps;
  }
}

// Raw input that now and then has a keystroke before the call that sent it returns (as
// under Wine), so the shortest lag seen is nil, while the keystroke just sent is usually
// still on its way: at 100 KPS one of ten a look, more than a shortfall may be. A lossless
// run is not trimmed; a real loss still is.
TEST_F(SpamRunTest, AdaptiveFlowJudgesBeforeItSends) {
  struct Case {
    double kps, share;
  };
  for (const Case c : {Case{100, 1}, Case{300, 1}, Case{1000, 1}, Case{100, 0.9}, Case{1000, 0.95}}) {
    const AdaptiveOutcome o = run_adaptive(c.kps, 10, [&c](FakeHost& fake) {
      fake.accept_delay = static_cast<int64_t>(0.003 * F);
      fake.prompt_every = 50;
      fake.accept_share = c.share;
    });
    if (c.share == 1)
      EXPECT_EQ(o.lowest, 1.0f) << c.kps << " KPS";
    else
      EXPECT_LE(o.lowest, c.share * 0.97 + 0.005) << c.kps << " KPS, " << c.share << " accepted";
  }
}

// Fewer than 10 keystrokes in a look are too few to judge: at 50 KPS (5 a look) even a loss
// of a fifth leaves the scale alone.
TEST_F(SpamRunTest, AdaptiveFlowNeedsTenKeystrokesToJudge) {
  host->accept_share = 0.8;
  state->accepted_count = [this] { return host->accepted; };
  state->set_kps(50);
  state->set_delivery(Delivery::AdaptiveFlow);
  begin();
  run_for(1.0);
  EXPECT_EQ(state->scale.load(), 1.0f);
}

// An overload stall - the injector cannot take the rate, the schedule slips batch by batch -
// sets the scale to 90% of the rate achieved over the look against the rate asked for, or
// 85% of the old scale when that is lower. Each call here costs 1 ms plus 0.1 ms a keystroke:
// 7,619 a second at most, asked for 10,000.
TEST_F(SpamRunTest, AdaptiveFlowOverloadStallFollowsTheAchievedRate) {
  host->call_cost = static_cast<int64_t>(0.001 * F);
  host->send_cost = static_cast<int64_t>(0.0001 * F);
  state->accepted_count = [this] { return host->accepted; };
  state->set_kps(10000);
  state->set_delivery(Delivery::AdaptiveFlow);
  begin();
  const double top = 32 / 0.0042;
  float first_trim = 1;
  for (int i = 0; i < 400 && first_trim == 1; ++i) {
    run->turn();
    first_trim = state->scale.load();
  }
  ASSERT_LT(first_trim, 1.0f) << "no overload stall trimmed the rate";
  EXPECT_NEAR(first_trim, std::min(top / 10000 * 0.9, 0.85), 0.03);
  // Below the injector's top rate afterwards: no more stalls, everything sent on time.
  const uint64_t stalls = state->stalls.load();
  run_for(0.3);
  EXPECT_EQ(state->stalls.load(), stalls);
}

// A thread that was not running for a while (another program had the core) also falls a
// stall behind, but the rate it was asked for is no harder than before: the scale stays.
// Cutting it to what the look achieved would lose most of a second climbing back.
TEST_F(SpamRunTest, AdaptiveFlowKeepsTheRateOverAThreadThatWasNotRunning) {
  state->accepted_count = [this] { return host->accepted; };
  state->set_kps(1000);
  state->set_delivery(Delivery::AdaptiveFlow);
  begin();
  run_for(0.1);
  ASSERT_EQ(state->scale.load(), 1.0f);
  for (int gap = 1; gap <= 3; ++gap) {
    host->t += static_cast<int64_t>(0.08 * F);  // suspended: a stall
    run_for(0.1 + 0.3 * gap);
  }
  ASSERT_EQ(state->stalls.load(), 3u);
  EXPECT_EQ(state->scale.load(), 1.0f);
  run_for(1.5);
  EXPECT_NEAR(static_cast<double>(pairs_between(1.0, 1.5)), 500, 2);
}

// Switching the mode resets the scale and the schedule.
TEST_F(SpamRunTest, ModeSwitchResetsTheScale) {
  host->accept_share = 0.5;
  state->accepted_count = [this] { return host->accepted; };
  state->set_kps(1000);
  state->set_delivery(Delivery::AdaptiveFlow);
  begin();
  run_for(0.35);
  ASSERT_LT(state->scale.load(), 1.0f);
  state->set_delivery(Delivery::Classic);
  run_for(0.5);
  EXPECT_EQ(state->scale.load(), 1.0f);
  EXPECT_NEAR(static_cast<double>(pairs_between(0.4, 0.5)), 100, 2);
}

// [timer] With a high-resolution timer the thread sleeps until just before each keystroke,
// by the timer's own lateness, and spins only the rest: at 100 and 1,000 KPS it spins a few
// tens of microseconds a keystroke instead of a millisecond, and every keystroke is still
// sent at its due time.
class TimerRates : public SpamRunTest, public ::testing::WithParamInterface<double> {};

TEST_P(TimerRates, SleepsUpToTheTimersLateness) {
  const double kps = GetParam();
  host->fine = true;
  host->timer_late = static_cast<int64_t>(0.0001 * F);  // 100 us
  host->call_cost = static_cast<int64_t>(0.00005 * F);
  learn_timer();
  state->set_kps(kps);
  const int sleeps = host->sleeps;
  const int64_t spun = host->spun;
  begin();
  run_for(1.0);
  const size_t n = host->batches.size();
  ASSERT_GE(n, static_cast<size_t>(kps * 0.99));
  size_t late = 0;
  for (size_t i = 1; i < n; ++i) late += host->batches[i].at > static_cast<int64_t>(std::ceil(host->batches[i].due));
  EXPECT_EQ(late, 0u);
  EXPECT_GE(host->sleeps - sleeps, static_cast<int>(kps * 0.99));
  // The margin is the lateness and 20 us: 20 us spun a keystroke.
  EXPECT_LE(static_cast<double>(host->spun - spun), kps * 0.000025 * F) << "spins toward every keystroke";
}

INSTANTIATE_TEST_SUITE_P(Rates, TimerRates, ::testing::Values(100.0, 1000.0));

// Where the timer is coarse - no high-resolution timer, or one that wakes a millisecond late
// as Wine's may - the thread wakes 1 ms before a due time as it always did, and never sleeps
// when less than 1.2 ms remain.
TEST_F(SpamRunTest, CoarseTimerKeepsTheFixedMargin) {
  for (const bool fine : {false, true}) {
    SCOPED_TRACE(fine ? "a fine timer measured coarse" : "no high-resolution timer");
    host->fine = fine;
    host->timer_late = static_cast<int64_t>(fine ? 0.0012 * F : 0.0001 * F);
    margin.reset();
    learn_timer();
    EXPECT_FALSE(margin->adaptive());
    state->set_kps(1000);
    const int sleeps = host->sleeps;
    begin();
    run_for(0.5);
    EXPECT_EQ(host->sleeps, sleeps) << "slept with less than 1.2 ms to go";

    state->set_kps(100);
    run_for(0.55);
    const size_t sent = host->batches.size();
    while (host->batches.size() == sent) run->turn();
    const double to_go = run->due() - static_cast<double>(host->t);
    run->turn();
    EXPECT_EQ(host->last_sleep, static_cast<int64_t>(std::floor(to_go - F / 1000))) << "woke other than 1 ms before";
  }
}

// A timer that gets worse mid-run costs at most the few keystrokes that the window's top
// percent absorbs; then the margin has grown and every keystroke is on time again.
TEST_F(SpamRunTest, WorseTimerIsFollowedWithinAFewKeystrokes) {
  host->fine = true;
  host->timer_late = static_cast<int64_t>(0.0001 * F);
  learn_timer();
  state->set_kps(1000);
  begin();
  run_for(0.3);
  const size_t before = host->batches.size();
  host->timer_late = static_cast<int64_t>(0.0004 * F);
  run_for(0.6);
  size_t late = 0;
  for (size_t i = before; i < host->batches.size(); ++i)
    late += host->batches[i].at > static_cast<int64_t>(std::ceil(host->batches[i].due));
  EXPECT_LE(late, 3u);
  EXPECT_NEAR(margin->margin(), 0.00042 * F, 1);
}

// A sleep a signal cut short (a setting changed, stop) says nothing of the timer.
TEST_F(SpamRunTest, EarlyWakesAreNotLearned) {
  host->fine = true;
  state->set_kps(100);
  begin();
  host->late_script = {static_cast<int64_t>(-0.004 * F), static_cast<int64_t>(-0.002 * F)};
  run_for(0.1);
  EXPECT_EQ(margin->wakes(), static_cast<size_t>(host->sleeps - 2));
}

// The pin is applied only with isolation on and below 800 KPS, and undone at the end.
TEST_F(SpamRunTest, PinFollowsIsolationAndRate) {
  state->isolation = true;
  state->chosen_cpu = (int64_t{3} << 24) | 2;
  state->set_kps(500);
  begin();
  run_for(0.05);
  ASSERT_EQ(host->pins.size(), 1u);
  EXPECT_TRUE(state->pinned.load());
  state->set_kps(800);
  run_for(0.1);
  EXPECT_EQ(host->pins.back(), -1);
  EXPECT_FALSE(state->pinned.load());
  state->set_kps(100);
  run_for(0.2);
  EXPECT_TRUE(state->pinned.load());
  run->finish();
  EXPECT_EQ(host->pins.back(), -1);
  EXPECT_FALSE(state->pinned.load());
}

}  // namespace
}  // namespace ravek
