#include "timer_margin.h"

#include <algorithm>
#include <cmath>

#include "spam_engine.h"

namespace ravek {

namespace {

constexpr double kPercentile = 0.99;
constexpr size_t kProbeSleeps = 32;
// The probe's sleeps, in turn: the lengths a run at 1,000 KPS and above sleeps.
constexpr int kProbeUs[] = {300, 500, 700};

double us_to_ticks(int64_t freq, int us) { return static_cast<double>(freq) * us / 1e6; }

}  // namespace

TimerMargin::TimerMargin(int64_t freq, bool fine)
    : fixed_(us_to_ticks(freq, kFixedUs)),
      min_sleep_(us_to_ticks(freq, kMinSleepUs)),
      floor_(us_to_ticks(freq, kFloorUs)),
      pad_(us_to_ticks(freq, kPadUs)),
      fine_(fine),
      margin_(fixed_) {}

void TimerMargin::observe(double late_ticks) {
  if (!fine_) return;
  const double late = late_ticks > 0 ? late_ticks : 0;
  const size_t n = std::min(count_, kWindow);
  double* const end = sorted_.data() + n;
  double* slot;
  if (n == kWindow) {
    // The oldest wake leaves the sorted window; the new one takes its place there, moved
    // along to where it belongs.
    slot = std::lower_bound(sorted_.data(), end, ring_[count_ % kWindow]);
    while (slot + 1 < end && slot[1] < late) {
      slot[0] = slot[1];
      ++slot;
    }
    while (slot > sorted_.data() && slot[-1] > late) {
      slot[0] = slot[-1];
      --slot;
    }
  } else {
    slot = end;
    while (slot > sorted_.data() && slot[-1] > late) {
      slot[0] = slot[-1];
      --slot;
    }
  }
  *slot = late;
  ring_[count_ % kWindow] = late;
  ++count_;
  update();
}

double TimerMargin::lateness() const {
  const size_t n = std::min(count_, kWindow);
  if (n < kMinWakes) return -1;
  const size_t rank = static_cast<size_t>(std::ceil(kPercentile * static_cast<double>(n)));
  return sorted_[std::clamp<size_t>(rank, 1, n) - 1];
}

void TimerMargin::update() {
  const double late = lateness();
  if (!fine_ || late < 0) {
    margin_ = fixed_;
    return;
  }
  // A timer as late as the fixed margin is a coarse one: arming it closer gains nothing and
  // would only send late, so the margin stays what it always was.
  margin_ = std::min(fixed_, std::max(floor_, late + pad_));
}

void probe_timer(EngineHost& host, TimerMargin& margin, const std::function<bool()>& interrupted) {
  if (!margin.fine()) return;
  for (size_t i = 0; i < kProbeSleeps && !interrupted(); ++i) {
    const auto ticks = static_cast<int64_t>(us_to_ticks(host.freq(), kProbeUs[i % std::size(kProbeUs)]));
    const int64_t wake = host.now() + ticks;
    host.sleep_ticks(ticks);
    // Woken before the time by a signal: that says nothing about the timer.
    const int64_t late = host.now() - wake;
    if (late >= 0) margin.observe(static_cast<double>(late));
  }
}

}  // namespace ravek
