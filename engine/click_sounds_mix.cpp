// The Real speed stream mixer.
#include "click_sounds_mix.h"

#include <algorithm>
#include <cmath>

namespace ravek {

float soft_limit(float x) {
  const float a = std::fabs(x);
  if (!(a > 0.8f)) return x;
  const float y = 0.8f + 0.2f * std::tanh((a - 0.8f) / 0.2f);
  return x < 0 ? -y : y;
}

void StreamMixer::setup(uint32_t rate) {
  rate_ = rate;
  block_len_ = static_cast<uint32_t>(static_cast<uint64_t>(rate) * 10 / 1000);
  blocks_.assign(static_cast<size_t>(block_len_) * kBlocks, 0.0f);
  hits_.clear();
  hits_.reserve(kReserveHits);
  ring_.fill(0);
  ring_pos_ = 0;
  next_block_ = 0;
  seed_ = 0;
}

void StreamMixer::add_hit(const std::vector<Samples>& list, float base_gain, double delay) {
  // Three draws per hit whether or not there is a sound to take, so that the sequence of a
  // seeded run does not depend on which kinds a pack happens to have.
  const uint32_t pick = lcg_next(seed_);
  const uint32_t g = lcg_next(seed_);
  const uint32_t st = lcg_next(seed_);
  if (list.empty()) return;
  const Samples& s = list[lcg_index(pick, list.size())];
  Hit h;
  h.samples = s.data();
  h.count = static_cast<uint32_t>(s.size());
  h.gain = base_gain * (0.8f + static_cast<float>(lcg_r8(g)) * 0.2f / 255.0f);
  h.step = 0.97f + static_cast<float>(lcg_r8(st)) * 0.06f / 255.0f;
  h.delay = static_cast<int>(delay);
  hits_.push_back(h);
}

void StreamMixer::add_presses(const std::vector<Samples>& press, const std::vector<Samples>& release, float volume,
                              int presses) {
  const int n = std::max(presses, 0);
  ring_[static_cast<size_t>(ring_pos_)] = n;
  // The five most recent slots end at the one just written.
  int sum_all = 0, sum_recent = 0;
  for (int i = 0; i < kRing; ++i) {
    const int v = ring_[static_cast<size_t>((ring_pos_ - i + kRing) % kRing)];
    sum_all += v;
    if (i < 5) sum_recent += v;
  }
  ring_pos_ = (ring_pos_ + 1) % kRing;
  long_rate_ = sum_all * 1000.0 / 250.0;
  short_rate_ = sum_recent * 1000.0 / 50.0;

  // Many presses at once sound as loud as a few: the gain falls with the square root of the rate.
  const double a = std::sqrt(std::max(short_rate_, long_rate_) * 0.06);
  const float base_gain = static_cast<float>(volume / std::max(a, 1.0) / 32768.0);
  double release_offset = -1;
  if (long_rate_ > 0 && long_rate_ < 25) release_offset = rate_ * std::min(0.06, 0.5 / long_rate_);

  const double len = block_len_;
  for (int i = 0; i < n; ++i) {
    const double offset = (i + 0.5) * len / n;
    add_hit(press, base_gain, offset);
    if (release_offset >= 0) add_hit(release, base_gain, release_offset + offset);
  }
}

const float* StreamMixer::mix_next() {
  const uint32_t len = block_len_;
  float* out = blocks_.data() + static_cast<size_t>(next_block_) * len;
  next_block_ = (next_block_ + 1) % kBlocks;
  if (len == 0) return out;
  std::fill(out, out + len, 0.0f);
  size_t keep = 0;
  for (size_t k = 0; k < hits_.size(); ++k) {
    Hit h = hits_[k];
    if (h.delay >= static_cast<int>(len)) {
      h.delay -= static_cast<int>(len);
      hits_[keep++] = h;
      continue;
    }
    bool finished = false;
    for (uint32_t j = static_cast<uint32_t>(std::max(h.delay, 0)); j < len; ++j) {
      const auto i = static_cast<uint64_t>(h.pos);
      if (i + 1 >= h.count) {
        finished = true;
        break;
      }
      const float frac = static_cast<float>(h.pos - static_cast<double>(i));
      const float a = h.samples[i], b = h.samples[i + 1];
      out[j] += (a + (b - a) * frac) * h.gain;
      h.pos += h.step;
    }
    h.delay = 0;
    if (!finished) hits_[keep++] = h;
  }
  hits_.resize(keep);
  for (uint32_t j = 0; j < len; ++j) out[j] = soft_limit(out[j]);
  return out;
}

}  // namespace ravek
