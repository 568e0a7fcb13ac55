// The ball curve: its maths, the shot's order and the ball thread.
#include "ball_curve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "keys.h"

namespace ravek {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kFirstPart = 0.22f;
constexpr double kTimerMarginMs = 1.0;  // the timer wakes this early; the rest is spun
constexpr double kTimerMinMs = 1.5;     // shorter waits are spun whole

// To the nearest whole count, halves away from zero.
int32_t whole(float v) { return static_cast<int32_t>(std::lround(v)); }

}  // namespace

// [SECTION] Maths

FlickVector flick_vector(int angle, int strength, int screen_w, int screen_h, int vmax) {
  const float a = static_cast<float>(std::clamp(angle, -90, 90)) * kPi / 180.0f;
  const float sn = std::sin(a), cs = std::cos(a);
  const float k = std::max(std::fabs(sn), std::fabs(cs)) / (static_cast<float>(std::clamp(strength, 1, 100)) / 100.0f);
  const float w = static_cast<float>(std::max(1200, 3 * screen_w / 4));
  const float h = static_cast<float>(std::max(900, 3 * screen_h / 4));
  FlickVector f;
  f.dx = whole(sn / k * w);
  f.dy_raw = whole(-cs / k * h);
  f.dy = std::max(f.dy_raw, -vmax);
  return f;
}

std::vector<BallMove> eased_steps(int x, int y, int n) {
  std::vector<BallMove> steps;
  if ((x == 0 && y == 0) || n <= 0) return steps;
  float ax = 0, ay = 0, prev = 0;
  int32_t sx = 0, sy = 0;
  for (int i = 1; i <= n; ++i) {
    const float e = (1.0f - std::cos(static_cast<float>(i) * kPi / static_cast<float>(n))) / 2.0f;
    ax += (e - prev) * static_cast<float>(x);
    ay += (e - prev) * static_cast<float>(y);
    prev = e;
    const BallMove m{whole(ax), whole(ay)};
    ax -= static_cast<float>(m.dx);
    ay -= static_cast<float>(m.dy);
    sx += m.dx;
    sy += m.dy;
    steps.push_back(m);
  }
  // Rounding may leave a count over or short: the last step takes it.
  steps.back().dx += x - sx;
  steps.back().dy += y - sy;
  return steps;
}

TurnPlan turn_plan(int dx, int dy) {
  const int fx = whole(kFirstPart * static_cast<float>(dx));
  const int fy = whole(kFirstPart * static_cast<float>(dy));
  return {eased_steps(fx, fy, kFirstSteps), eased_steps(dx - fx, dy - fy, kRestSteps)};
}

float BallCurve::offset(float t, const Timing& timing) {
  if (t < 0) return 0;
  if (t < kTurnMs) return (1.0f - std::cos(kPi * t / kTurnMs)) / 2.0f;
  float back = kTurnMs + static_cast<float>(timing.delay_ms);
  if (timing.hit) back += static_cast<float>(is_mouse(timing.hit_key) ? kHoldButtonMs : kHoldKeyMs);
  if (t < back) return 1;
  const float x = std::min((t - back) / kTurnMs, 1.0f);
  return 1.0f - (1.0f - std::cos(kPi * x)) / 2.0f;
}

// [SECTION] The worker

BallCurve::BallCurve() : BallCurve(make_ball_host()) {}

BallCurve::BallCurve(std::unique_ptr<BallHost> host) : host_(std::move(host)) {}

BallCurve::~BallCurve() { run(false); }

void BallCurve::run(bool on) {
  std::unique_lock lock(mutex_);
  if (on && !running_ && !thread_.joinable()) {
    running_ = true;
    thread_ = std::thread([this] { loop(); });
  } else if (!on && running_) {
    running_ = false;
    cv_.notify_all();
    lock.unlock();
    thread_.join();
  }
}

bool BallCurve::fire(int a, int s) {
  const int64_t now = host_->now();
  const int64_t last = last_fire.load();
  if (last != 0 && now - last < host_->freq() / 10) return false;
  if (busy.exchange(true)) return false;
  last_fire = now;
  angle = std::clamp(a, -90, 90);
  strength = std::clamp(s, 1, 100);
  std::lock_guard lock(mutex_);
  fire_flag_ = true;
  cv_.notify_all();
  return true;
}

int BallCurve::flick(int a, int s, int& dx, int& dy, int top) {
  int w = 0, h = 0;
  host_->screen_size(w, h);
  const FlickVector f = flick_vector(a, s, w, h, top);
  dx = f.dx;
  dy = f.dy;
  return f.dy_raw;
}

void BallCurve::loop() {
  host_->on_thread_start();
  std::unique_lock lock(mutex_);
  for (;;) {
    cv_.wait(lock, [this] { return fire_flag_ || !running_; });
    if (!running_) return;
    fire_flag_ = false;
    lock.unlock();
    shoot();
    busy = false;
    lock.lock();
  }
}

int64_t BallCurve::ms_ticks(double ms) const {
  return static_cast<int64_t>(ms * static_cast<double>(host_->freq()) / 1000.0);
}

void BallCurve::wait_until(int64_t due, bool timer) {
  const int64_t left = due - host_->now();
  if (timer && left > ms_ticks(kTimerMinMs)) host_->timer_wait(left - ms_ticks(kTimerMarginMs));
  host_->spin_until(due);
}

// Two moves per SendInput call, a short spin between calls: a burst of many moves in one
// call is what games most often merge or drop.
void BallCurve::send_steps(const std::vector<BallMove>& steps) {
  for (size_t i = 0; i < steps.size(); i += 2) {
    if (i > 0) host_->spin_until(host_->now() + ms_ticks(kSpinMs));
    host_->send_moves(&steps[i], static_cast<int>(std::min<size_t>(2, steps.size() - i)));
  }
}

void BallCurve::shoot() {
  const bool timer = host_->open_timer();
  const int delay = delay_ms.load();
  const bool press = hit.load();
  const uint16_t key = hit_key.load();
  int dx = 0, dy = 0;
  flick(angle.load(), strength.load(), dx, dy, vmax.load());
  const TurnPlan plan = turn_plan(dx, dy);
  ++shots;

  send_steps(plan.first);
  host_->spin_until(host_->now() + ms_ticks(kSpinMs));
  send_steps(plan.rest);
  const int64_t turned = host_->now();

  wait_until(turned + ms_ticks(delay), timer);
  if (press) {
    const int64_t down = host_->now();
    host_->send_key(key, true);
    wait_until(down + ms_ticks(is_mouse(key) ? kHoldButtonMs : kHoldKeyMs), timer);
    host_->send_key(key, false);
  }

  // Back along the same steps, last first, so the camera ends where it began.
  auto back = [](const std::vector<BallMove>& steps) {
    std::vector<BallMove> out(steps.rbegin(), steps.rend());
    for (BallMove& m : out) m = {-m.dx, -m.dy};
    return out;
  };
  send_steps(back(plan.rest));
  host_->spin_until(host_->now() + ms_ticks(kSpinMs));
  send_steps(back(plan.first));
  if (timer) host_->close_timer();
}

}  // namespace ravek
