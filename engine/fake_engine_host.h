// A fake engine host, for the engine's tests and the micro-benchmarks: a clock that only
// moves when the engine sleeps, spins or sends (or the test moves it), and an injector that
// records every call. Drives SpamRun deterministically. Its timer wakes exactly on time
// unless told to come late (`timer_late`, `late_script`).
//
// What raw input sees of our keystrokes is modelled too: a share of them is dropped, and the
// rest arrive `accept_delay` ticks after the call that sent them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "spam_engine.h"

namespace ravek::testing {

struct SentBatch {
  int64_t at;       // fake time of the call
  uint32_t pairs;
  double due;       // schedule time of its first keystroke
};

class FakeHost : public EngineHost {
 public:
  static constexpr int64_t kFreq = 10'000'000;  // like Windows' usual 10 MHz counter

  int64_t freq() const override { return kFreq; }
  int64_t now() override { return t; }
  void signal() override { ++signals; }
  void wait_signal() override {}
  void sleep_ticks(int64_t ticks) override {
    ++sleeps;
    last_sleep = ticks;
    int64_t late = timer_late;
    if (!late_script.empty()) {
      late = late_script.front();
      late_script.pop_front();
    }
    t += ticks + late;
    slept += ticks + late;
  }
  bool fine_timer() const override { return fine; }
  void spin_until(int64_t due) override {
    if (t < due) {
      spun += due - t;
      t = due;
    }
  }
  void load_key(uint16_t k) override {
    if (key_down) ++loads_while_down;
    key = k;
    ++loads;
  }
  uint32_t send(uint32_t pairs, double due) override {
    batches.push_back({t, pairs, due});
    total_pairs += pairs;
    uint32_t records = pairs * 2;
    if (!cut_script.empty()) {
      records -= std::min(records, cut_script.front());
      cut_script.pop_front();
    }
    // Records go in press, release, press, ...: an odd count leaves the key down.
    const uint32_t pressed = (records + 1) / 2;
    presses += pressed;
    releases += records / 2;
    key_down = records % 2 == 1;
    t += call_cost + send_cost * pairs;
    if (hiccup_every > 0 && batches.size() % hiccup_every == 0) t += hiccup;
    const double share = pressed * accept_share + carry_share;
    const auto arrived = static_cast<uint64_t>(share);
    carry_share = share - static_cast<double>(arrived);
    accepted += arrived;
    const bool late = late_every > 0 && batches.size() % late_every == 0;
    const bool prompt = prompt_every > 0 && batches.size() % prompt_every == 0;
    in_flight.emplace_back(prompt ? t : t + accept_delay + (late ? late_extra : 0), arrived);
    return records;
  }
  bool send_release() override {
    ++release_calls;
    if (release_failures > 0) {
      --release_failures;
      return false;
    }
    ++releases;
    key_down = false;
    return true;
  }
  bool frame_timing(int64_t& p, int64_t& v) override {
    ++timing_reads;
    if (frame_period <= 0) return false;
    p = frame_period;
    v = frame_vblank;
    return true;
  }
  bool apply_pin(int64_t cpu) override {
    pins.push_back(cpu);
    return cpu >= 0;
  }

  // Our keystrokes raw input has seen by now: those accepted, `accept_delay` after their call,
  // less the last `accept_lag` (a lag counted in keystrokes rather than in time).
  uint64_t seen() {
    while (!in_flight.empty() && in_flight.front().first <= t) {
      arrived_total += in_flight.front().second;
      in_flight.pop_front();
    }
    return arrived_total > accept_lag ? arrived_total - accept_lag : 0;
  }

  int64_t t = 5 * kFreq;  // counters do not start at zero
  int signals = 0, sleeps = 0, loads = 0, timing_reads = 0;
  int64_t spun = 0;        // ticks spent spinning
  int64_t slept = 0;       // ticks spent asleep
  int64_t last_sleep = 0;  // ticks the last sleep was asked for
  bool fine = false;       // a high-resolution timer
  int64_t timer_late = 0;  // every wake of the timer comes this many ticks after its time
  std::deque<int64_t> late_script;  // ... or, for the next wakes, these
  int64_t send_cost = 0;   // ticks one keystroke pair takes to inject
  int64_t call_cost = 0;   // ticks every call takes besides, whatever it carries
  int64_t hiccup = 0;      // ... and every hiccup_every-th call this much more (preempted inside)
  size_t hiccup_every = 0;
  uint16_t key = 0;
  std::vector<SentBatch> batches;
  uint64_t total_pairs = 0;

  // Key state as the OS would see it.
  std::deque<uint32_t> cut_script;  // records the next calls leave out at the end (else none)
  int release_failures = 0;            // send_release calls that fail before one succeeds
  int release_calls = 0;
  int loads_while_down = 0;  // buffer rebuilt for a new key while the old one was down
  uint64_t presses = 0, releases = 0;
  bool key_down = false;

  double accept_share = 1.0;
  int64_t accept_delay = 0;
  // Every late_every-th call reaches raw input late_extra later still, and holds up the calls
  // behind it (raw input keeps its order): a monitor thread that now and then runs late.
  size_t late_every = 0;
  int64_t late_extra = 0;
  uint64_t accept_lag = 0;
  // Every prompt_every-th call reaches raw input before the call returns (no delay at all):
  // a monitor thread that happened to be awake on the other core.
  size_t prompt_every = 0;
  double carry_share = 0;
  uint64_t accepted = 0;  // accepted at the call, whether or not raw input has it yet
  std::deque<std::pair<int64_t, uint64_t>> in_flight;
  uint64_t arrived_total = 0;

  int64_t frame_period = 0, frame_vblank = 0;
  std::vector<int64_t> pins;
};

}  // namespace ravek::testing
