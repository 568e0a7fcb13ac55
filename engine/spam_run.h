// One run of the spam engine: the schedule from `start` to `stop`. All timing decisions live
// here - due times, batch sizes, stalls, the ramp, the curve position, Frame Sync's slots
// and carry, Adaptive Flow's scale - so that tests drive them with a fake clock and a fake
// injector. The engine thread calls turn() until the run ends, then finish().
#pragma once

#include <array>
#include <cstdint>
#include <random>

#include "spam_engine.h"
#include "timer_margin.h"

namespace ravek {

class SpamRun {
 public:
  // `margin` outlives the run: what one run learned of the timer serves the next.
  SpamRun(SpamState& state, std::mt19937& rng, TimerMargin& margin);

  // One pass of the inner loop: reload changed settings, apply the CPU pin, wait or spin
  // toward the next due time, then produce and send the keystrokes that are due.
  void turn();
  // Undoes the pin and publishes that no run is going on.
  void finish();

  // For tests and tracing: the next due time, in ticks.
  double due() const { return due_; }

 private:
  struct CurveSample {
    bool stop = false;   // the curve's Stop end was reached
    double value = 1;    // share of the speed, 1 when the curve is off
  };

  // Sent keystrokes over the engine's life after a call that ended at time t.
  struct SentMark {
    double t;
    uint64_t sent;
  };
  static constexpr size_t kMarks = 2048;

  void reload();
  void apply_pin();
  void sleep_until(double wake, double now);
  void produce_even();       // Classic and Adaptive Flow
  void look_ahead_quiet(double now);
  void produce_frame_sync();
  void adapt_scale();
  void publish_progress();
  void mark_sent(double t);
  uint64_t sent_at(double t) const;
  void observe_input_lag(double now);

  double position(double t, uint64_t presses) const;
  CurveSample sample(double x) const;
  double ramp_factor(double t);
  double spread_factor();
  double next_slot(double t);
  uint64_t accepted() const;
  void send(uint64_t keystrokes, double first_due);
  void settle_release(int tries);

  SpamState& s_;
  EngineHost& host_;
  std::mt19937& rng_;
  TimerMargin& margin_;
  const double freq_;

  // Settings as last loaded.
  int generation_;
  double rate_ = 1;     // R
  double peak_ = 1;     // Q
  Curve curve_;
  Delivery mode_ = Delivery::Classic;
  int64_t pin_ = -1;

  // Run state.
  double t0_;
  double due_;          // D
  uint64_t stalls0_;
  uint64_t presses_ = 0;
  double carry_ = 0;    // Frame Sync's fraction of a keystroke owed
  float scale_ = 1;
  bool ramp_on_;
  bool stop_end_ = false;
  bool quiet_ahead_ = false;   // due_ was moved ahead over a stretch below one keystroke a second
  bool quiet_due_ = false;     // ... and nothing is due at due_ itself: no need to wake early
  bool release_owed_ = false;  // a send stopped after a press: the key is down
  bool saturated_ = false;     // the last batch was full and the schedule still due after it
  double saturated_since_ = 0;  // when the current stretch of full batches began
  // Stalls that came while the injection itself was the limit: the schedule slipped batch by
  // batch, not in one gap while the thread was not running.
  uint64_t overload_stalls_ = 0;

  // Frame Sync's display timing.
  double period_ = 0;   // P
  double last_sync_ = 0;
  double burst_end_ = 0;  // when the last burst's calls returned

  // Adaptive Flow's last look. adapt_judged_ is the sent count its window ended with, one
  // input lag before adapt_t_.
  double adapt_t_;
  double next_look_;
  double hold_until_ = -1;  // a shortfall is being looked at again until then; < 0 none
  uint64_t adapt_sent_, adapt_judged_, adapt_accepted_, adapt_stalls_, adapt_overloads_ = 0;
  // Raw input's delay behind our calls, measured in this run (ticks; < 0 while unknown),
  // from the sent count at each call's end.
  uint64_t run_sent0_, run_accepted0_;
  double input_lag_ = -1;
  std::array<SentMark, kMarks> marks_;
  size_t mark_end_ = 0;  // marks written; the ring holds the last kMarks
};

}  // namespace ravek
