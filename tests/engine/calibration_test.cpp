// The calibration ladder against scripted PCs, the step rule, and calibrate/measure on an
// engine that injects nothing.
#include "calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "input_monitor.h"
#include "null_host.h"
#include "spam_engine.h"

namespace ravek {
namespace {

// A PC that takes up to `capacity` KPS; confirmations (the longer steps) pass only when
// `confirm_ok`.
struct ScriptedPc {
  double capacity = 1e9;
  bool confirm_ok = true;
  std::vector<double> seconds;

  Measure measure() {
    return [this](double kps, double s) {
      seconds.push_back(s);
      const bool ok = kps <= capacity && (s < 0.5 || confirm_ok);
      return make_step(kps, ok ? kps : kps / 2, ok ? kps : 0, 1);
    };
  }
};

std::vector<double> targets(const CalResult& r) {
  std::vector<double> t;
  for (const CalStep& s : r.steps) t.push_back(s.target);
  return t;
}

TEST(CalibrationLadder, ScriptedPcs) {
  const struct {
    const char* what;
    double capacity;
    bool confirm_ok;
    std::vector<double> targets;
    int limit;
  } cases[] = {
      // Passes every doubling step: confirmed at the top of the ladder, no narrowing.
      {"passes everything", 1e9, true,
       {250, 500, 1000, 2000, 4000, 8000, 16000, 32000, 32000}, 32000},
      // Fails at 250: narrows between 0 and 250, 125 first, then the half that remains.
      {"fails at 250", 240, true, {250, 125, 187.5, 218.75, 218.75}, 210},
      // Narrowing between 1000 and 2000 ends on 1250; the confirmation holds.
      {"narrows in", 1300, true, {250, 500, 1000, 2000, 1500, 1250, 1375, 1250}, 1250},
      // Five failed confirmations from 1000 leave 1000 × 0.9^5 = 590.49, never measured.
      {"confirmations fail", 1100, false,
       {250, 500, 1000, 2000, 1500, 1250, 1125, 1000, 900, 810, 729, 656.1}, 590},
      // Nothing passes: the ladder bottoms out below 10 and confirms nothing.
      {"nothing passes", 0, true, {250, 125, 62.5, 31.25}, 0},
  };
  for (const auto& c : cases) {
    ScriptedPc pc{c.capacity, c.confirm_ok, {}};
    std::vector<double> reported;
    const CalResult r = run_ladder(pc.measure(), [&](const CalStep& s) { reported.push_back(s.target); });
    ASSERT_EQ(targets(r).size(), c.targets.size()) << c.what;
    for (size_t i = 0; i < c.targets.size(); ++i) EXPECT_NEAR(targets(r)[i], c.targets[i], 1e-6) << c.what << " " << i;
    EXPECT_EQ(r.limit, c.limit) << c.what;
    EXPECT_EQ(reported, targets(r)) << c.what << ": every step is reported, in order";
  }
}

// Ladder steps last 0.35 s, confirmations 0.7 s: a fast PC is done in about five seconds.
TEST(CalibrationLadder, StepLengths) {
  ScriptedPc pc;
  run_ladder(pc.measure(), nullptr);
  ASSERT_EQ(pc.seconds.size(), 9u);
  for (size_t i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(pc.seconds[i], 0.35);
  EXPECT_DOUBLE_EQ(pc.seconds[8], 0.7);
}

TEST(CalibrationStep, PassesAt97PercentOfTargetAnd98PercentAccepted) {
  const struct {
    double sent, seen;
    bool pass;
  } cases[] = {
      {970, 970, true},     // exactly 97% of the target, all accepted
      {969, 969, false},    // short of the target
      {1000, 980, true},    // exactly 98% accepted
      {1000, 979, false},   // lost more than 2%
      {0, 0, false},        // nothing sent: accepted counts as 0
  };
  for (const auto& c : cases) {
    const CalStep s = make_step(1000, c.sent, c.seen, 1);
    EXPECT_EQ(s.pass, c.pass) << c.sent << " " << c.seen;
    EXPECT_DOUBLE_EQ(s.achieved, c.sent);
    EXPECT_DOUBLE_EQ(s.accepted, c.sent > 0 ? c.seen / c.sent : 0);
  }
}

// The calibration presses F24 plainly (no curve, Classic, no ramp) and gives the engine its
// own settings back afterwards.
TEST(Calibrate, UsesPlainF24AndRestoresTheEngine) {
  SpamEngine engine(make_null_host());
  InputMonitor monitor;
  Curve curve;
  curve.enabled = true;
  curve.points = curve_preset(CurvePreset::Smooth);
  curve.span = 900;
  engine.set_key(0x46);
  engine.set_kps(321);
  engine.set_curve(curve);
  engine.set_delivery(Delivery::FrameSync);
  engine.set_ramp(1.6);

  int steps = 0;
  const Measure scripted = [&](double kps, double) {
    EXPECT_EQ(engine.key.load(), kCalibrationKey);
    EXPECT_FALSE(engine.curve().enabled);
    EXPECT_EQ(engine.delivery.load(), Delivery::Classic);
    EXPECT_EQ(engine.ramp.load(), 1.0);
    ++steps;
    return make_step(kps, kps, kps, 1);
  };
  const CalResult r = calibrate(engine, monitor, nullptr, scripted);
  EXPECT_EQ(r.limit, 32000);
  EXPECT_EQ(steps, 9);

  EXPECT_EQ(engine.key.load(), 0x46);
  EXPECT_EQ(engine.kps.load(), 321.0);
  EXPECT_TRUE(engine.curve().enabled);
  EXPECT_EQ(engine.curve().span, 900);
  EXPECT_EQ(engine.delivery.load(), Delivery::FrameSync);
  EXPECT_EQ(engine.ramp.load(), 1.6);
}

// A real step on an engine whose keystrokes never reach raw input: it sends, nothing is
// accepted, so it fails; the engine is left stopped.
TEST(Calibrate, MeasureCountsWhatRawInputSaw) {
  SpamEngine engine(make_null_host());
  InputMonitor monitor;
  engine.set_key(kCalibrationKey);
  const CalStep s = measure(engine, monitor, 500, 0.1);
  EXPECT_EQ(s.target, 500);
  EXPECT_GT(s.achieved, 0);
  EXPECT_EQ(s.accepted, 0);
  EXPECT_FALSE(s.pass);
  EXPECT_FALSE(engine.running.load());
  EXPECT_FALSE(engine.busy.load());
  EXPECT_EQ(engine.kps.load(), 500);
}

}  // namespace
}  // namespace ravek
