// Calibration: how many keystrokes per second this PC really takes. The engine presses F24
// at rising rates for short moments and the input monitor counts how many of them Windows
// delivered to the raw-input stream; the highest rate that passes, confirmed, is the PC's
// stable maximum.
//
// The ladder (which rates to try, when to narrow in and what to confirm) is portable and
// reads its steps through a Measure function, so tests script a PC's answers; `measure`
// is the real one, on a live engine and monitor. Both block for the whole calibration, so
// callers run them on a thread of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace ravek {

class SpamEngine;
class InputMonitor;

// One measured step.
struct CalStep {
  double target = 0;    // the rate asked for, KPS
  double achieved = 0;  // keystrokes the engine sent per second during the step
  double accepted = 0;  // share of the sent keystrokes that reached raw input, 0..1
  bool pass = false;    // achieved >= 97% of target and accepted >= 98%
};

struct CalResult {
  int limit = 0;                // KPS, a multiple of 10; 0 when nothing passed
  std::vector<CalStep> steps;   // in the order measured, failed ones included
};

// A step of `kps` for `seconds`.
using Measure = std::function<CalStep(double kps, double seconds)>;
using StepFn = std::function<void(const CalStep&)>;

inline constexpr uint16_t kCalibrationKey = 0x87;  // F24: no game or window reacts to it
inline constexpr double kDoublingStart = 250;
inline constexpr double kLadderTop = 32000;

// A step from what was counted: `sent` and `seen` keystrokes over `seconds` of sending.
CalStep make_step(double target, double sent, double seen, double seconds);

// The rates to try, in order: doubling from 250 to the first failure (at most 32000),
// three halvings of the interval between the last pass and the first failure, and up to
// five confirmations of the result, each 10% lower than the one that failed. Calls
// `on_step` after every step.
CalResult run_ladder(const Measure& measure, const StepFn& on_step);

// Runs the engine at `kps` for `seconds` and counts what it sent and what the monitor saw.
// Leaves the engine stopped and at `kps`.
CalStep measure(SpamEngine& engine, InputMonitor& monitor, double kps, double seconds);

// The whole calibration on the engine: F24, no curve, Classic, no ramp; the engine's own
// key, rate, curve, delivery and ramp are put back afterwards. `on_step` is called on the
// calling thread after each step. `scripted`, when set, replaces `measure` (tests).
CalResult calibrate(SpamEngine& engine, InputMonitor& monitor, const StepFn& on_step,
                    const Measure& scripted = {});

}  // namespace ravek
