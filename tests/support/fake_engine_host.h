// A fake engine host: a clock that only moves when the engine sleeps or spins (or the test
// moves it), and an injector that records every call. Drives SpamRun deterministically.
#pragma once

#include <cstdint>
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
    t += ticks;
  }
  void spin_until(int64_t due) override {
    if (t < due) t = due;
  }
  void load_key(uint16_t k) override {
    key = k;
    ++loads;
  }
  uint32_t send(uint32_t pairs, double due) override {
    batches.push_back({t, pairs, due});
    total_pairs += pairs;
    uint32_t accepted_pairs = static_cast<uint32_t>(pairs * accept_share + carry_share);
    carry_share = pairs * accept_share + carry_share - accepted_pairs;
    accepted += accepted_pairs;
    return pairs * 2;
  }
  bool frame_timing(int64_t& p, int64_t& v) override {
    if (frame_period <= 0) return false;
    p = frame_period;
    v = frame_vblank;
    return true;
  }
  bool apply_pin(int64_t cpu) override {
    pins.push_back(cpu);
    return cpu >= 0;
  }

  int64_t t = 5 * kFreq;  // counters do not start at zero
  int signals = 0, sleeps = 0, loads = 0;
  uint16_t key = 0;
  std::vector<SentBatch> batches;
  uint64_t total_pairs = 0;
  // What raw input would see of our keystrokes: a share of them, and the last
  // `accept_lag` not yet.
  double accept_share = 1.0;
  uint64_t accept_lag = 0;
  uint64_t seen() const { return accepted > accept_lag ? accepted - accept_lag : 0; }
  double carry_share = 0;
  uint64_t accepted = 0;
  int64_t frame_period = 0, frame_vblank = 0;
  std::vector<int64_t> pins;
};

}  // namespace ravek::testing
