// The software mixer behind the dense sound of the macro in the Real speed mode: each call
// lays the new presses (and, at low rates, their releases) evenly over one 10 ms block as
// hits, and mixes every sounding hit into the next of four fixed blocks with linear
// interpolation and a soft limit. Portable, deterministic for a given seed, and free of
// allocation in steady state (4096 hits reserved, the blocks fixed), so it is tested natively.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "click_sounds_pack.h"

namespace ravek {

// The generator both sound paths use: seed = seed × 1664525 + 1013904223.
inline uint32_t lcg_next(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed;
}
// The index a generator value picks in a list of `size` (> 0).
inline size_t lcg_index(uint32_t value, size_t size) {
  const size_t i = value >> 16;
  return i < size ? i : i % size;
}
// Bits 8..15 of a generator value, 0..255.
inline uint32_t lcg_r8(uint32_t value) { return (value >> 8) & 255; }

// A sound being mixed.
struct Hit {
  const int16_t* samples = nullptr;
  uint32_t count = 0;
  double pos = 0;    // read position, samples
  float step = 1;    // samples advanced per output sample
  float gain = 0;
  int delay = 0;     // output samples before it starts
};

class StreamMixer {
 public:
  static constexpr int kRing = 25;      // blocks of press history
  static constexpr int kBlocks = 4;     // buffers used in turn
  static constexpr size_t kReserveHits = 4096;

  // Sizes the blocks for `rate` (block length = rate × 10 / 1000) and reserves the hits.
  void setup(uint32_t rate);
  uint32_t block_length() const { return block_len_; }

  // Records `presses` new presses in the ring and appends their hits: the press sounds from
  // `press`, the release sounds from `release` when the rate is low enough to hear them.
  void add_presses(const std::vector<Samples>& press, const std::vector<Samples>& release, float volume,
                   int presses);
  // Mixes the next block and returns it (block_length() samples, valid until the mixer has
  // been used four more times).
  const float* mix_next();
  // Whether hits are still sounding.
  bool sounding() const { return !hits_.empty(); }

  // For tests: the rates the last add_presses saw (presses per second).
  double long_rate() const { return long_rate_; }
  double short_rate() const { return short_rate_; }
  const std::vector<Hit>& hits() const { return hits_; }

 private:
  void add_hit(const std::vector<Samples>& list, float base_gain, double delay);

  uint32_t rate_ = 0, block_len_ = 0;
  uint32_t seed_ = 0;
  std::array<int, kRing> ring_{};
  int ring_pos_ = 0;
  int next_block_ = 0;
  double long_rate_ = 0, short_rate_ = 0;
  std::vector<Hit> hits_;
  std::vector<float> blocks_;  // kBlocks × block_len_
};

// The soft limit: magnitudes above 0.8 bend towards 1 and never reach past it.
float soft_limit(float x);

}  // namespace ravek
