// One run's schedule (what it is for: spam_run.h). Where each part lives in this file:
//   [turn]       a pass of the inner loop: reload, pin, sleep on the timer or spin, send
//   [position]   the curve's position and value, the ramp, the spread
//   [even]       Classic and Adaptive Flow: keystrokes at their own due times, in batches
//   [frame]      Frame Sync: one burst per display refresh (next_slot, produce_frame_sync)
//   [adapt]      Adaptive Flow's scale
//   [input lag]  the sent marks Adaptive Flow judges what arrived against
// How early the thread wakes before a due time is learned in timer_margin.*.
#include "spam_run.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ravek {

namespace {

constexpr double kStallSeconds = 0.05;     // Classic/Adaptive Flow: this far behind is a stall
constexpr double kRampHoldSeconds = 0.3;   // full boost, then a half cosine of the same length
constexpr double kAdaptSeconds = 0.1;
// A shortfall is looked at again this often, for this long, before it trims the rate.
constexpr double kHoldSeconds = 0.02;
constexpr double kHoldLongestSeconds = 0.1;
constexpr uint64_t kFrameMaxKeystrokes = 4096;
// How far ahead a stretch below one keystroke a second is stepped through at once: the
// thread then sleeps that long instead of spinning through it a millisecond at a time.
constexpr double kQuietAheadSeconds = 0.1;
// A longer measured input lag is taken as this: the window must stay inside the marks.
constexpr double kMaxInputLagSeconds = 0.1;
constexpr double kMarkSeconds = 0.0001;  // calls closer than this share one sent mark
constexpr int kSendReleaseTries = 3;
constexpr int kFinishReleaseTries = 50;  // a millisecond apart

}  // namespace

SpamRun::SpamRun(SpamState& state, std::mt19937& rng, TimerMargin& margin)
    : s_(state),
      host_(state.host()),
      rng_(rng),
      margin_(margin),
      freq_(static_cast<double>(state.host().freq())) {
  // Force a reload on the first turn.
  generation_ = s_.generation.load() - 1;
  t0_ = static_cast<double>(host_.now());
  due_ = t0_;
  stalls0_ = s_.stalls.load();
  s_.scale = 1;
  ramp_on_ = s_.ramp.load() > 1;
  adapt_t_ = t0_;
  next_look_ = t0_ + freq_ * kAdaptSeconds;
  adapt_sent_ = s_.sent.load();
  adapt_judged_ = adapt_sent_;
  adapt_accepted_ = accepted();
  adapt_stalls_ = stalls0_;
  run_sent0_ = adapt_sent_;
  run_accepted0_ = adapt_accepted_;
}

// [turn]
void SpamRun::turn() {
  if (s_.generation.load() != generation_) reload();
  apply_pin();

  const double now = static_cast<double>(host_.now());
  if (quiet_due_ && due_ > now) {
    // Nothing to send at due_: sleep all the way, there is no keystroke to time.
    sleep_until(now + std::ceil(due_ - now), now);
    return;
  }
  if (due_ - now > margin_.sleep_above()) {
    // Sleep until the timer's margin before the due time and spin the rest; a setting
    // change or stop wakes the sleep early, so go round again either way.
    sleep_until(now + std::floor(due_ - now - margin_.margin()), now);
    return;
  }
  host_.spin_until(static_cast<int64_t>(std::ceil(due_)));

  // NOTE: Adaptive Flow looks before it sends. Right after a call the keystrokes it carried
  // are still on their way through raw input, and the shortest lag measured can be nil (a
  // monitor thread awake on the other core sees some before the call returns): at 100 KPS
  // the one just sent was a tenth of a look, taken for lost.
  if (mode_ == Delivery::AdaptiveFlow) adapt_scale();
  if (mode_ == Delivery::FrameSync)
    produce_frame_sync();
  else
    produce_even();
  publish_progress();
  if (stop_end_) s_.running = false;
}

void SpamRun::finish() {
  settle_release(kFinishReleaseTries);
  if (pin_ >= 0 || s_.pinned.load()) {
    s_.pinned = host_.apply_pin(-1);
    pin_ = -1;
  }
  s_.progress = -1;
}

void SpamRun::reload() {
  generation_ = s_.generation.load();
  rate_ = s_.kps.load();
  peak_ = s_.ramp.load();
  // A key left down must be released before the buffer holds another key's records.
  settle_release(kSendReleaseTries);
  host_.load_key(s_.key.load());
  curve_ = s_.curve();
  const Delivery d = s_.delivery.load();
  if (d != mode_) {
    s_.scale = 1;
    scale_ = 1;
    const double now = static_cast<double>(host_.now());
    due_ = d == Delivery::FrameSync ? next_slot(now) : now;
    mode_ = d;
  } else if (quiet_ahead_) {
    // The look-ahead used the old settings; judge the new ones from now.
    due_ = static_cast<double>(host_.now());
  }
  quiet_ahead_ = quiet_due_ = false;
  if (peak_ <= 1) ramp_on_ = false;  // a ramp never restarts within a run
}

// Sleeps on the timer until `wake` and tells the margin how late it woke. A wake before the
// time was a signal's (a setting changed, stop), which says nothing about the timer.
void SpamRun::sleep_until(double wake, double now) {
  host_.sleep_ticks(static_cast<int64_t>(wake - now));
  const double late = static_cast<double>(host_.now()) - wake;
  if (late >= 0) margin_.observe(late);
}

void SpamRun::apply_pin() {
  const int64_t wanted = (s_.isolation.load() && rate_ < kIsolationMaxKps) ? s_.chosen_cpu.load() : -1;
  if (wanted == pin_) return;
  s_.pinned = host_.apply_pin(wanted);
  pin_ = wanted;
}

// [position] Curve position of time t (time axis) or of a press count (press axis).
double SpamRun::position(double t, uint64_t presses) const {
  if (curve_.span <= 0) return 1;
  if (curve_.axis == CurveAxis::Presses) return static_cast<double>(presses) / curve_.span;
  return (t - t0_) / freq_ * 1000 / curve_.span;
}

SpamRun::CurveSample SpamRun::sample(double x) const {
  if (!curve_.enabled) return {};
  if (x < 1) return {false, curve_.at(x)};
  switch (curve_.end) {
    case CurveEnd::Repeat: return {false, curve_.at(std::fmod(x, 1.0))};
    case CurveEnd::Stop: return {true, 0};
    case CurveEnd::Hold:
    default: return {false, curve_.at(1)};
  }
}

double SpamRun::ramp_factor(double t) {
  if (!ramp_on_) return 1;
  const double s = (t - t0_) / freq_ - kRampHoldSeconds;
  if (s >= kRampHoldSeconds || s_.stalls.load() != stalls0_) {
    ramp_on_ = false;  // over, or the PC cannot keep up with the boost
    return 1;
  }
  if (s < 0) return peak_;
  return 1 + (peak_ - 1) * (std::cos(std::numbers::pi * s / kRampHoldSeconds) + 1) / 2;
}

double SpamRun::spread_factor() {
  if (!(curve_.spread > 0)) return 1;
  const uint64_t hi = rng_(), lo = rng_();
  const double unit = static_cast<double>((hi << 32) | lo) * 0x1p-64;  // [0, 1)
  return 1 + curve_.spread * (unit * 2 - 1);
}

uint64_t SpamRun::accepted() const {
  return s_.accepted_count ? s_.accepted_count() : s_.sent.load();
}

// NOTE: SendInput may insert fewer records than asked (another thread's input, a blocked
// desktop). Records go press, release, ...: an odd count leaves the key down, so its
// release goes in alone. The lone press counts as sent, as raw input counts it.
void SpamRun::send(uint64_t keystrokes, double first_due) {
  while (keystrokes > 0) {
    const uint32_t pairs = static_cast<uint32_t>(std::min<uint64_t>(keystrokes, kBatchPairs));
    const uint32_t records = host_.send(pairs, first_due);
    s_.sent += (records + 1) / 2;
    if (records % 2 == 1)
      release_owed_ = true;
    else if (records > 0)
      release_owed_ = false;  // a whole pair went in after it: the key is up again
    settle_release(kSendReleaseTries);
    presses_ += pairs;
    keystrokes -= pairs;
  }
  mark_sent(static_cast<double>(host_.now()));
}

void SpamRun::settle_release(int tries) {
  for (int i = 0; release_owed_ && i < tries; ++i) {
    if (host_.send_release())
      release_owed_ = false;
    else if (tries > kSendReleaseTries)
      host_.sleep_ticks(static_cast<int64_t>(freq_ / 1000));
  }
}

// [even] Classic and Adaptive Flow: keystrokes at their own due times, up to one batch per
// wake-up. Falling far behind restarts the schedule instead of catching up in a burst.
void SpamRun::produce_even() {
  const double now = static_cast<double>(host_.now());
  if (now - due_ > freq_ * kStallSeconds) {
    ++s_.stalls;
    // Behind by a stall's worth after full batches for at least as long: the PC cannot take
    // this rate. Otherwise the thread was simply not running for a while (another program
    // had the core), and that says nothing about the rate.
    if (saturated_ && now - saturated_since_ >= freq_ * kStallSeconds) ++overload_stalls_;
    due_ = now;
  }
  if (now < due_) return;
  // NOTE: when the last batch was full and the schedule was still due after it, the
  // injection itself is the limit: the batch is filled with the keystrokes coming next even
  // if they are not due yet. Cutting it at the due ones - a few after each call, one after a
  // stall's restart - would pay the call's fixed cost for a handful of keystrokes and halve
  // the top rate. The schedule still advances one interval a keystroke, so the rate never
  // goes above the one asked for.
  const bool fill = saturated_;

  const double first_due = due_;
  uint64_t count = 0;
  bool quiet = false;
  do {
    quiet = false;
    const double rate = scale_ * rate_ * ramp_factor(due_);
    double interval;
    if (!curve_.enabled) {
      interval = freq_ / rate;
      ++count;
    } else {
      const CurveSample here = sample(position(due_, presses_ + count));
      if (here.stop) {
        stop_end_ = true;
        break;
      }
      double v = here.value * rate;
      if (curve_.axis == CurveAxis::Time && v < 1) {
        // Below one keystroke a second: step time forward without pressing.
        due_ += freq_ / 1000;
        quiet = true;
        continue;
      }
      if (curve_.axis == CurveAxis::Time) {
        // Take the speed at the middle of the coming interval, not at its start, so steep
        // parts of the curve are not lagged by one interval.
        const double mid = position(due_ + freq_ / v / 2, 0);
        const CurveSample m = sample(mid);
        if (!m.stop) {
          const double corrected = rate * m.value;
          if (corrected >= 1) v = corrected;
        }
      }
      interval = freq_ / std::max(1.0, v) * spread_factor();
      ++count;
    }
    due_ += interval;
  } while ((due_ <= now || (fill && !quiet)) && count < kBatchPairs);

  quiet_due_ = false;
  if (count > 0) {
    quiet_ahead_ = false;
    send(count, first_due);
  }
  // Saturated: a full batch went out and the schedule is still due, so the next turn sends
  // again at once.
  const bool was_saturated = saturated_;
  saturated_ = count == kBatchPairs && due_ <= static_cast<double>(host_.now());
  if (saturated_ && !was_saturated) saturated_since_ = now;
  if (quiet) look_ahead_quiet(now);
}

// Goes on stepping through a stretch below one keystroke a second past `now`, up to where
// the rate rises again or a horizon, so the next wait sleeps through it.
void SpamRun::look_ahead_quiet(double now) {
  while (due_ - now < freq_ * kQuietAheadSeconds) {
    const CurveSample here = sample(position(due_, presses_));
    if (here.stop || here.value * scale_ * rate_ * ramp_factor(due_) >= 1) return;
    due_ += freq_ / 1000;
    quiet_ahead_ = true;
  }
  quiet_due_ = true;
}

// [frame] Frame Sync: one burst per display refresh, 1 ms before the vertical blank, with
// the fraction of a keystroke carried to the next frame.
double SpamRun::next_slot(double t) {
  int64_t period = 0, vblank = 0;
  double anchor;
  if (host_.frame_timing(period, vblank) && period > 0) {
    period_ = static_cast<double>(period);
    anchor = static_cast<double>(vblank);
  } else {
    period_ = freq_ / 60;
    anchor = static_cast<double>(host_.now());
  }
  last_sync_ = static_cast<double>(host_.now());
  const double ms = freq_ / 1000;
  return std::ceil((t + ms - anchor) / period_) * period_ + anchor - ms;
}

void SpamRun::produce_frame_sync() {
  const double now = static_cast<double>(host_.now());
  const CurveSample e = sample(position(now, presses_));
  const double frame = e.stop ? 0 : e.value * rate_ * ramp_factor(now) * period_ / freq_;
  if (now - due_ > period_) {
    if (burst_end_ <= due_) {
      // The thread was away over a whole frame: its keystrokes are not sent later.
      due_ = next_slot(now);
      ++s_.stalls;
      return;
    }
    // Our own burst ran over the next slots (more owed than one frame can send): what those
    // frames owed goes to the bursts that follow instead of being lost, within the cap
    // below. The burst goes out now, on the slot grid.
    const double over = std::floor((now - due_) / period_);
    due_ += over * period_;
    carry_ += over * frame;
  }
  if (e.stop) {
    stop_end_ = true;
    return;
  }
  // What did not fit is spread over the next bursts, but never more than a frame's worth is
  // carried: beyond that the engine is a frame behind, which is a stall, and the rest is
  // dropped rather than piled up into ever longer bursts.
  const double most = frame + 1;  // a frame and the fraction of a keystroke owed before it
  bool behind = false;
  if (carry_ > most) {
    carry_ = most;
    behind = true;
  }
  const double owed = carry_ + frame;
  // NOTE: the epsilon keeps a carry like 1.9999999 (5/3 summed three times) from losing a
  // keystroke to rounding; what it takes early is paid back by a tiny negative carry.
  const double burst = std::floor(std::min(owed, static_cast<double>(kFrameMaxKeystrokes)) + 1e-9);
  carry_ = owed - burst;
  if (carry_ > most) {
    carry_ = most;
    behind = true;
  }
  if (behind) ++s_.stalls;
  send(static_cast<uint64_t>(burst), due_);
  burst_end_ = static_cast<double>(host_.now());

  // The display's timing is read again once a second; the slot taken is the one nearest a
  // period on, so a burst that ran long does not skip a frame.
  if (now - last_sync_ > freq_)
    due_ = next_slot(due_ + period_ / 2);
  else
    due_ += period_;
}

// [adapt] Adaptive Flow: follow the share of our keystrokes that Windows really accepted.
// Keystrokes still on their way through raw input are not lost ones. So what arrived is
// judged against what was sent up to one measured input lag ago: a window of the sent count
// that ends that long before now.
void SpamRun::adapt_scale() {
  const double now = static_cast<double>(host_.now());
  observe_input_lag(now);
  if (now < next_look_) return;

  const uint64_t s1 = s_.sent.load(), a1 = accepted(), k1 = s_.stalls.load();
  const double lag = std::clamp(input_lag_, 0.0, freq_ * kMaxInputLagSeconds);
  const uint64_t judged = std::max(sent_at(now - lag), adapt_judged_);
  const double ds = static_cast<double>(judged - adapt_judged_);
  const double da = static_cast<double>(a1) - static_cast<double>(adapt_accepted_);
  const double v = ds == 0 ? 1 : da / ds;
  double scale = scale_;
  if (overload_stalls_ != adapt_overloads_) {
    const double elapsed = (now - adapt_t_) / freq_;
    const double achieved = static_cast<double>(s1 - adapt_sent_) / elapsed;
    const double target = std::max(1.0, sample(position(now, presses_)).value * rate_);
    scale = std::min(achieved / target * 0.9, scale * 0.85);
  } else if (k1 == adapt_stalls_) {
    if (ds >= 10 && v < 0.97) {
      // NOTE: raw input's delay is not steady: on a busy PC the monitor thread runs late
      // now and then (by 60 ms and more under load), holding up what follows, and at low
      // rates one keystroke still on its way is a tenth of a look. A shortfall is looked at
      // again every 20 ms, over the same window grown by then, and trims the rate only if
      // it is still there after 0.1 s; a real loss is.
      if (hold_until_ < 0) hold_until_ = now + freq_ * kHoldLongestSeconds;
      if (now < hold_until_) {
        next_look_ = std::min(now + freq_ * kHoldSeconds, hold_until_);
        return;
      }
      scale *= std::max(v, 0.5) * 0.97;
    } else if (v > 0.99) {
      scale *= 1.02;
    }
  }
  // NOTE: a stall of a thread that was not running leaves the scale as it was. Following the
  // rate achieved over such a look cut the rate to a fraction on every time slice another
  // program took, and it came back at 2% a look; what Windows accepted is judged again at
  // the next look, whose window starts after the gap.
  scale_ = static_cast<float>(std::clamp(scale, 0.02, 1.0));
  s_.scale = scale_;
  hold_until_ = -1;
  next_look_ = now + freq_ * kAdaptSeconds;
  adapt_t_ = now;
  adapt_sent_ = s1;
  adapt_judged_ = judged;
  adapt_accepted_ = a1;
  adapt_stalls_ = k1;
  adapt_overloads_ = overload_stalls_;
}

// [input lag] The sent marks: the count after each call, in a ring.
void SpamRun::mark_sent(double t) {
  const uint64_t sent = s_.sent.load();
  if (mark_end_ > 0) {
    SentMark& last = marks_[(mark_end_ - 1) % kMarks];
    if (t - last.t < freq_ * kMarkSeconds) {
      last = {t, sent};
      return;
    }
  }
  marks_[mark_end_++ % kMarks] = {t, sent};
}

// The sent count as it stood at time t (of this run; older than the ring: its oldest mark).
uint64_t SpamRun::sent_at(double t) const {
  const size_t n = std::min(mark_end_, kMarks), first = mark_end_ - n;
  if (n == 0 || t < marks_[first % kMarks].t) return n == mark_end_ ? run_sent0_ : marks_[first % kMarks].sent;
  size_t lo = first, hi = mark_end_ - 1;  // the last mark at or before t
  while (lo < hi) {
    const size_t mid = hi - (hi - lo) / 2;
    if (marks_[mid % kMarks].t <= t) lo = mid; else hi = mid - 1;
  }
  return marks_[lo % kMarks].sent;
}

// Without losses, what raw input has seen by now is what we had sent one lag ago, so the time
// since the sent count reached the accepted count is at least the lag, and near it early in
// the run, before losses add up. The smallest such time is taken.
void SpamRun::observe_input_lag(double now) {
  const uint64_t seen = accepted() - run_accepted0_, sent = s_.sent.load() - run_sent0_;
  if (seen == 0 || seen > sent) return;  // nothing yet, or stragglers of an earlier run
  const size_t n = std::min(mark_end_, kMarks), first = mark_end_ - n;
  size_t lo = first, hi = mark_end_;  // the first mark whose count reached `seen`
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (marks_[mid % kMarks].sent - run_sent0_ >= seen) hi = mid; else lo = mid + 1;
  }
  if (lo == mark_end_) return;
  const double lag = now - marks_[lo % kMarks].t;
  if (input_lag_ < 0 || lag < input_lag_) input_lag_ = lag;
}

void SpamRun::publish_progress() {
  if (!curve_.enabled) {
    s_.progress = -1;  // switched off mid-run
    return;
  }
  double x = position(static_cast<double>(host_.now()), presses_);
  if (x >= 1) x = curve_.end == CurveEnd::Repeat ? std::fmod(x, 1.0) : 1.0;
  s_.progress = static_cast<float>(x);
}

}  // namespace ravek
