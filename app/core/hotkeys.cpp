// Hotkeys, the event queue, rebinding and the engine's apply functions.
#include "hotkeys.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <mutex>
#include <utility>
#include <vector>

#include "app.h"
#include "app_settings.h"
#include "keys.h"
#include "tunables.h"

namespace rvapp {

Hooks g_hooks;

namespace {

constexpr double kNoticeSeconds = 2.5;
constexpr double kLabPeriod = 0.1;  // seconds of UI time between Input Lab samples

// The hotkey a rebind target sets; null for a value that names none.
std::atomic<uint16_t>* hotkey_of(App& a, int target) {
  switch (target) {
    case kRebindStart: return &a.start_key;
    case kRebindSpam: return &a.spam_key;
    case kRebindHide: return &a.hide_key;
    case kRebindLock: return &a.lock_key;
    case kRebindBall: return &a.ball_key;
    case kRebindBallHit: return &a.ball.hit_key;
    default: return nullptr;
  }
}

bool takes_mouse_buttons(int target) { return target == kRebindSpam || target == kRebindBallHit; }

// The hotkeys that may not share a key, in the order of `binding_allowed`'s `others`.
constexpr std::array<int, 5> kExclusive{kRebindStart, kRebindSpam, kRebindHide, kRebindLock, kRebindBall};

std::array<uint16_t, 5> exclusive_keys(App& a) {
  std::array<uint16_t, 5> keys{};
  for (size_t i = 0; i < kExclusive.size(); ++i) keys[i] = hotkey_of(a, kExclusive[i])->load();
  return keys;
}

// A hotkey may not share its key with another hotkey; the ball's hit key is exempt both
// ways (it is pressed by the ball worker, not watched).
bool conflicts(int target, uint16_t key, const std::array<uint16_t, 5>& others) {
  if (target == kRebindBallHit) return false;
  for (size_t i = 0; i < kExclusive.size(); ++i)
    if (kExclusive[i] != target && others[i] == key) return true;
  return false;
}

bool mouse_refused(int target, uint16_t key) { return (key == 1 || key == 2) && !takes_mouse_buttons(target); }

// The press that ends a pending rebinding: bind it, or refuse it with a notice; Escape
// cancels without one.
void finish_rebind(App& a, uint16_t key) {
  const int t = a.rebinding;
  if (key == kKeyEscape) {
    // Cancelled: nothing is bound and nothing is said.
  } else if (mouse_refused(t, key)) {
    flash(ui::tr("LMB/RMB can only be the spam key.", "ЛКМ/ПКМ можно назначить только клавишей спама."));
  } else if (conflicts(t, key, exclusive_keys(a))) {
    flash(ui::tr("This key is already used by another function.", "Эта клавиша уже занята другой функцией."));
  } else if (std::atomic<uint16_t>* hotkey = hotkey_of(a, t)) {
    *hotkey = key;
    if (t == kRebindSpam) apply_key();
  }
  a.rebinding = kRebindNone;
  a.keys_blocked = calibration_owns_engine();
  save_settings();
}

// A calibration that ended since the last frame: take its result and hand the engine
// back, with every setting changed meanwhile.
void finish_calibration(App& a) {
  const bool now = a.calibrating;
  if (a.event_memory.was_calibrating && !now) {
    if (a.cal_thread.joinable()) a.cal_thread.join();
    // Taken once: a result left in cal_result would otherwise undo, at shut-down, a limit
    // the watch lowered since.
    a.max_kps = a.cal_result.exchange(0);
    // Handed back before the hotkeys open again: a start must find the user's settings.
    a.cal_owns_engine = false;
    apply_key();
    apply_kps();
    apply_curve();
    apply_delivery();
    apply_isolation();
    a.keys_blocked = a.rebinding != kRebindNone;
    save_settings();
    a.lab_base_sent = a.engine.sent;
    a.lab_base_seen = a.monitor.own_seen;
  }
  a.event_memory.was_calibrating = now;
}

// Sent and accepted rates over the last 0.1 s into the Input Lab rings. A motion script
// feeds its simulated counters instead of the real ones.
void sample_lab(App& a) {
  EventMemory& m = a.event_memory;
  const double t = ui_time();
  if (m.lab_primed && t - m.lab_time < kLabPeriod) return;
  const double s = a.scripted ? a.sim_sent : static_cast<double>(a.engine.sent.load());
  const double seen = a.scripted ? a.sim_seen : static_cast<double>(a.monitor.own_seen.load());
  if (m.lab_primed && !a.calibrating) {
    const double dt = t - m.lab_time;
    a.lab_sent[a.lab_index] = static_cast<float>((s - m.lab_sent) / dt);
    a.lab_seen[a.lab_index] = static_cast<float>((seen - m.lab_seen) / dt);
    a.lab_index = (a.lab_index + 1) % kLabSamples;
  }
  m.lab_primed = true;
  m.lab_time = t;
  m.lab_sent = s;
  m.lab_seen = seen;
}

// Start a run from the game, unless the service or the game guard forbids it.
void start_from_hotkey(App& a) {
  if (!allowed()) return;
  a.ui_started = false;
  if (!start_engine()) return;
  // The service may switch the macro off on the UI thread between the check above and the
  // start; its stop() could then come first and leave this run going. Both sides use
  // sequentially consistent atomics, so looking again after starting closes that gap.
  if (a.macro_off) stop_engine();
}

}  // namespace

double ui_time() {
  if (g_hooks.ui_time) return g_hooks.ui_time();
  static const auto t0 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void on_input(uint16_t key, bool down) {
  if (g_hooks.key_sound) g_hooks.key_sound(key, down);
  {
    std::lock_guard lock(g->event_mutex);
    if (g->events.size() < kMaxQueuedEvents) g->events.emplace_back(key, down);
  }
  on_hotkey(key, down);
}

void on_hotkey(uint16_t key, bool down) {
  App& a = *g;
  // Closing: the run has been stopped for good and the mouse lock is released on the way.
  if (a.quit) return;
  // A locked mouse is released at once by Escape, F2 or the lock key, even while hotkeys
  // are blocked: the user must never be stuck with a pinned cursor.
  if (down && a.mouse_locked && (key == kKeyEscape || key == kKeyF2 || key == a.lock_key)) {
    release_lock();
    if (key == a.lock_key) return;
  }
  if (a.keys_blocked) {
    // Blocking holds back new actions only: a run held by the start key still ends with
    // its release (the user may have clicked a key box meanwhile), since stopping is safe.
    if (!down && key == a.start_key && !a.toggle_mode) stop_engine();
    return;
  }
  if (down) {
    if (key == a.hide_key) {
      if (g_hooks.toggle_hidden) g_hooks.toggle_hidden();
      return;
    }
    if (key == a.lock_key && a.lock_on) {
      if (g_hooks.lock_mouse) g_hooks.lock_mouse(!a.mouse_locked);
      return;
    }
    if (key == a.ball_key && a.ball_on && allowed() && g_hooks.ball_fire) g_hooks.ball_fire();
  }
  if (key != a.start_key) return;
  if (!a.toggle_mode) {
    if (down)
      start_from_hotkey(a);
    else
      stop_engine();
  } else if (down) {
    if (a.engine.running)
      stop_engine();
    else
      start_from_hotkey(a);
  }
}

void handle_events() {
  App& a = *g;
  ++a.event_memory.handled;
  std::vector<std::pair<uint16_t, bool>> batch;
  {
    std::lock_guard lock(a.event_mutex);
    batch.swap(a.events);
  }
  for (auto [key, down] : batch) {
    if (!down) continue;
    if (a.rebinding == kRebindNone && !ravek::is_mouse(key) && g_hooks.focused && g_hooks.focused() &&
        g_hooks.react_key)
      g_hooks.react_key(key);
    if (a.rebinding != kRebindNone) finish_rebind(a, key);
  }
  finish_calibration(a);
  sample_lab(a);
  if (g_hooks.limit_watch) g_hooks.limit_watch();
}

void rebind(int target) {
  App& a = *g;
  a.rebinding = target == a.rebinding ? kRebindNone : target;
  a.keys_blocked = a.rebinding != kRebindNone || calibration_owns_engine();
}

void flash(std::string text) {
  g->notice = std::move(text);
  g->notice_until = ui_time() + kNoticeSeconds;
}

void apply_kps() {
  App& a = *g;
  // The chosen speed is the player's setting and stays; only the engine's rate is held to
  // the limit, so that a limit a busy moment lowered gives the speed back once it rises.
  a.kps = std::max(a.kps, 10.0f);
  if (calibration_owns_engine()) return;
  const float rate = run_kps();
  a.engine.set_kps(rate);
  const float peak = ramp_peak();
  a.engine.set_ramp(peak > 0 ? peak / rate : 1.0);
}

float run_kps() { return std::min(g->kps, static_cast<float>(limit())); }

void apply_curve() {
  App& a = *g;
  a.curve.span = a.curve_len[static_cast<size_t>(a.curve.axis)];
  a.curve.prepare();
  if (!calibration_owns_engine()) a.engine.set_curve(a.curve);
}

void apply_delivery() {
  if (!calibration_owns_engine()) g->engine.set_delivery(g->delivery);
}

void apply_isolation() {
  if (!calibration_owns_engine()) g->engine.set_isolation(g->isolation);
}

void apply_key() {
  if (calibration_owns_engine()) return;
  const uint16_t pinned = g->pinned_key;
  g->engine.set_key(pinned ? pinned : g->spam_key.load());
}

bool start_engine() {
  App& a = *g;
  std::lock_guard lock(a.engine_mutex);
  // Once quitting, the run stopped for the exit stays stopped.
  if (calibration_owns_engine() || a.quit) return false;
  a.engine.start();
  return true;
}

void stop_engine() {
  App& a = *g;
  std::lock_guard lock(a.engine_mutex);
  if (!calibration_owns_engine()) a.engine.stop();
}

// `calibrating` alone counts too: it is never set without the other.
bool calibration_owns_engine() { return g->cal_owns_engine || g->calibrating; }

bool macro_running() { return g->engine.running && !calibration_owns_engine(); }

void set_toggle_mode(bool toggle) {
  stop_engine();
  g->toggle_mode = toggle;
  save_settings();
}

bool binding_allowed(int target, uint16_t key, const std::array<uint16_t, 5>& others) {
  return key >= 1 && key <= 254 && !mouse_refused(target, key) && !conflicts(target, key, others);
}

void settle_hotkeys() {
  App& a = *g;
  // In RebindTarget order, each against those settled before it, as if rebound one by one.
  std::array<uint16_t, 5> keys = exclusive_keys(a);
  const std::array<uint16_t, 5> defaults{kDefaultStartKey, kDefaultSpamKey, kDefaultHideKey, kDefaultLockKey,
                                         kDefaultBallKey};
  std::array<uint16_t, 5> settled{};  // 0: not settled yet
  for (size_t i = 0; i < keys.size(); ++i) {
    if (!binding_allowed(kExclusive[i], keys[i], settled)) keys[i] = defaults[i];
    settled[i] = keys[i];
  }
  // A default can meet a key kept from the file further on; then none of them is trusted.
  for (size_t i = 0; i < keys.size(); ++i) {
    std::array<uint16_t, 5> others = keys;
    others[i] = 0;
    if (conflicts(kExclusive[i], keys[i], others)) keys = defaults;
  }
  for (size_t i = 0; i < keys.size(); ++i) *hotkey_of(a, kExclusive[i]) = keys[i];
  if (!binding_allowed(kRebindBallHit, a.ball.hit_key, keys)) a.ball.hit_key = 1;
}

float ramp_peak() {
  const App& a = *g;
  if (!a.smart_ramp) return 0;
  // 1.6x the speed, but never past 90% of what the PC was measured to take.
  const float rate = run_kps();
  const float peak = std::min(1.6f * rate, 0.9f * static_cast<float>(a.max_kps));
  return peak > rate ? peak : 0;
}

int limit() {
  const long long m = g->max_kps > 0 ? g->max_kps : 150;
  // max_kps comes from a file a user can edit: twice it must not overflow.
  return static_cast<int>(std::min<long long>(g->overdrive ? 2 * m : m, INT_MAX));
}

float lab_avg(const std::array<float, 100>& ring, int n) {
  n = std::clamp(n, 1, kLabSamples);
  float sum = 0;
  for (int k = 1; k <= n; ++k)
    sum += ring[static_cast<size_t>((g->lab_index - k + kLabSamples) % kLabSamples)];
  return sum / static_cast<float>(n);
}

void release_lock() {
  App& a = *g;
  std::lock_guard lock(a.lock_mutex);
  if (!a.mouse_locked) return;
  if (g_hooks.release_mouse) g_hooks.release_mouse();
  a.mouse_locked = false;
}

bool allowed() {
  const App& a = *g;
  if (a.macro_off) return false;
  return a.roblox_front || !a.only_roblox;
}

}  // namespace rvapp
