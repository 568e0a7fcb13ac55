#include "calibration.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "input_monitor.h"
#include "spam_engine.h"

namespace ravek {

namespace {

constexpr double kStepSeconds = 0.35;
constexpr double kConfirmSeconds = 0.7;
constexpr int kConfirmTries = 5;
constexpr double kConfirmBackoff = 0.9;
constexpr double kMinConfirm = 10;  // below this there is nothing left worth confirming
// The last keystrokes of a step are still on their way through raw input when stop()
// returns; they belong to the step.
constexpr auto kArrivalGrace = std::chrono::milliseconds(120);

// Measures, records and reports one step.
struct Ladder {
  const Measure& measure;
  const StepFn& on_step;
  CalResult result;

  bool step(double kps, double seconds) {
    const CalStep s = measure(kps, seconds);
    result.steps.push_back(s);
    if (on_step) on_step(s);
    return s.pass;
  }
};

}  // namespace

CalStep make_step(double target, double sent, double seen, double seconds) {
  CalStep s;
  s.target = target;
  s.achieved = seconds > 0 ? sent / seconds : 0;
  s.accepted = sent > 0 ? seen / sent : 0;
  s.pass = s.achieved >= 0.97 * target && s.accepted >= 0.98;
  return s;
}

CalResult run_ladder(const Measure& measure, const StepFn& on_step) {
  Ladder l{measure, on_step, {}};

  // Doubling: d is the last rate that passed (0: none), c the first that failed.
  double c = kDoublingStart, d = 0;
  while (l.step(c, kStepSeconds)) {
    d = c;
    if (2 * c > kLadderTop) break;
    c = 2 * c;
  }

  // Narrowing: three halvings between d (passed) and c (failed). The top of the ladder
  // passed means there is nothing above it to narrow towards.
  if (d < kLadderTop) {
    double lo = d, hi = c;
    for (int i = 0; i < 2; ++i) {
      const double m = (lo + hi) / 2;
      (l.step(m, kStepSeconds) ? lo : hi) = m;
    }
    const double m = (lo + hi) / 2;
    d = l.step(m, kStepSeconds) ? m : lo;
  }

  // Confirmation: the result must hold for twice as long; each failure backs off 10%.
  for (int failed = 0; d >= kMinConfirm && failed < kConfirmTries; ++failed) {
    if (l.step(d, kConfirmSeconds)) break;
    d *= kConfirmBackoff;
  }

  // A multiple of 10 at or below d: 1234.5 gives 1230.
  l.result.limit = static_cast<int>(std::floor(d)) / 10 * 10;
  return std::move(l.result);
}

CalStep measure(SpamEngine& engine, InputMonitor& monitor, double kps, double seconds) {
  EngineHost& host = engine.host();
  engine.set_kps(kps);
  const uint64_t s0 = engine.sent.load(), a0 = monitor.own_seen.load();
  const int64_t t0 = host.now();
  engine.start();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  engine.stop();
  const int64_t t1 = host.now();
  std::this_thread::sleep_for(kArrivalGrace);
  const uint64_t s1 = engine.sent.load(), a1 = monitor.own_seen.load();
  const double elapsed = static_cast<double>(t1 - t0) / static_cast<double>(host.freq());
  return make_step(kps, static_cast<double>(s1 - s0), static_cast<double>(a1 - a0), elapsed);
}

CalResult calibrate(SpamEngine& engine, InputMonitor& monitor, const StepFn& on_step,
                    const Measure& scripted) {
  const uint16_t key = engine.key.load();
  const double kps = engine.kps.load();
  Curve curve = engine.curve();
  const Delivery delivery = engine.delivery.load();
  const double ramp = engine.ramp.load();

  engine.stop();
  engine.set_key(kCalibrationKey);
  Curve plain;
  plain.span = 1500;
  engine.set_curve(plain);
  engine.set_delivery(Delivery::Classic);
  engine.set_ramp(1);

  const Measure real = [&](double k, double seconds) { return measure(engine, monitor, k, seconds); };
  CalResult result = run_ladder(scripted ? scripted : real, on_step);

  engine.set_key(key);
  engine.set_kps(kps);
  engine.set_curve(std::move(curve));
  engine.set_delivery(delivery);
  engine.set_ramp(ramp);
  return result;
}

}  // namespace ravek
