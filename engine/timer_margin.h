// How early the engine thread wakes before a keystroke is due. It sleeps on the timer until
// a margin before the due time and spins the rest, so the margin is paid in spinning: at
// 1,000 KPS a fixed millisecond is the whole interval and the thread never sleeps at all.
// TimerMargin learns how late the timer really wakes against the time it was armed for (a
// high percentile over the last wakes) and keeps the margin just above that.
//
// Where the timer is coarse - the host has no high-resolution timer, or the wakes measured
// are as late as the fixed margin itself - the margin is the fixed millisecond and the rule
// for arming stays as it always was. Portable: fed with tick counts, tested with a fake clock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace ravek {

class EngineHost;

class TimerMargin {
 public:
  // Wakes kept to judge from; the lateness taken is their 99th percentile.
  static constexpr size_t kWindow = 256;
  // Fewer wakes than this say nothing yet: the margin stays fixed.
  static constexpr size_t kMinWakes = 32;
  // Microseconds.
  static constexpr int kFixedUs = 1000;
  // A shorter sleep is not worth a wake-up: the wait is spun instead.
  static constexpr int kMinSleepUs = 200;
  // Never less than this is spun, however punctual the timer: the wake path itself varies.
  static constexpr int kFloorUs = 50;
  // Beside the lateness measured, for the reading of the clock and the way back into the loop.
  static constexpr int kPadUs = 20;

  // `fine`: the host's timer is a high-resolution one. Without it the margin never moves.
  TimerMargin(int64_t freq, bool fine);

  // One wake by the timer, `late_ticks` after the time it was armed for (>= 0).
  void observe(double late_ticks);

  // Ticks before a due time to wake; the rest is spun.
  double margin() const { return margin_; }
  // A wait longer than this, in ticks, sleeps on the timer; a shorter one is spun whole.
  double sleep_above() const { return margin_ + min_sleep_; }
  // The window's 99th percentile of lateness in ticks; < 0 while too few wakes were seen.
  double lateness() const;
  bool fine() const { return fine_; }
  // The margin follows the timer (false: fixed, for a coarse timer or too few wakes).
  bool adaptive() const { return margin_ < fixed_; }
  size_t wakes() const { return count_; }

 private:
  void update();

  const double fixed_, min_sleep_, floor_, pad_;
  const bool fine_;
  double margin_;
  // The last wakes in arrival order (a ring) and the same values sorted.
  std::array<double, kWindow> ring_{};
  std::array<double, kWindow> sorted_{};
  size_t count_ = 0;  // wakes seen in all, the window holds the last kWindow
};

// Measures the timer while the engine has nothing to do: a few short sleeps of the kinds a
// run takes, each fed to `margin`, so the first run at a high rate already knows the timer.
// Stops as soon as `interrupted` says so (a run starts, the engine quits); a signal of the
// host wakes the sleep in progress at once.
void probe_timer(EngineHost& host, TimerMargin& margin, const std::function<bool()>& interrupted);

}  // namespace ravek
