#include "spam_engine.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "spam_run.h"

namespace ravek {

namespace {

constexpr std::chrono::seconds kIsolationPeriod{1};

}  // namespace

SpamState::SpamState(std::unique_ptr<EngineHost> host) : host_(std::move(host)) {
  curve_.span = 1500;
}

void SpamState::changed() {
  ++generation;
  host_->signal();
}

void SpamState::set_key(uint16_t k) {
  key = k;
  changed();
}

void SpamState::set_kps(double v) {
  // NaN would otherwise pass through max() and poison every interval.
  kps = v >= 1 ? v : 1;
  changed();
}

void SpamState::set_delivery(Delivery d) {
  delivery = d;
  changed();
}

void SpamState::set_ramp(double peak) {
  ramp = peak >= 1 ? peak : 1;
  changed();
}

void SpamState::set_curve(Curve c) {
  c.prepare();
  {
    std::lock_guard lock(curve_mutex_);
    curve_ = std::move(c);
  }
  changed();
}

Curve SpamState::curve() const {
  std::lock_guard lock(curve_mutex_);
  return curve_;
}

SpamEngine::SpamEngine() : SpamEngine(make_platform_host()) {}

SpamEngine::SpamEngine(std::unique_ptr<EngineHost> host) : SpamState(std::move(host)) {
  thread_ = std::thread([this] { loop(); });
}

SpamEngine::~SpamEngine() {
  set_isolation(false);
  quit = true;
  running = false;
  host().signal();
  if (thread_.joinable()) thread_.join();
}

void SpamEngine::start() {
  running = true;
  host().signal();
}

void SpamEngine::stop() {
  // Everything under the gate's lock, which the engine thread also takes to begin a run: either
  // the run began before, and we wait for exactly that run to end (it ends at its next turn,
  // as stop_seq_ moved), or it begins after, and then it sees `running` false or a later
  // start(). A start() from another thread meanwhile never makes us wait for its new run.
  bool wait = false;
  uint64_t run = 0;
  idle_.update([&] {
    ++stop_seq_;
    running = false;
    wait = busy.load();
    run = runs_started_;
  });
  host().signal();
  if (wait) idle_.wait([&] { return runs_ended_ >= run; });
}

void SpamEngine::set_isolation(bool on) {
  if (isolation.exchange(on) == on) return;
  if (on) {
    if (!probe_) probe_ = host().make_cpu_probe();
    if (probe_) {
      {
        std::lock_guard lock(iso_mutex_);
        iso_stop_ = false;
      }
      iso_thread_ = std::thread([this] { isolation_loop(); });
    }
  } else {
    {
      std::lock_guard lock(iso_mutex_);
      iso_stop_ = true;
    }
    iso_cv_.notify_all();
    if (iso_thread_.joinable()) iso_thread_.join();
    // Reset after the join, so no late choice of the thread survives.
    chosen_cpu = -1;
    core_last = -1;
    core_first = -1;
    core_load = 0;
  }
  host().signal();
}

// The isolation thread: a sample and a choice once a second until isolation is turned off.
// A failed query is simply tried again a second later.
void SpamEngine::isolation_loop() {
  CpuProbe& probe = *probe_;
  probe.on_thread_start();
  Isolator iso(probe);
  const bool can_sample = probe.available();
  std::unique_lock lock(iso_mutex_);
  while (!iso_stop_) {
    if (can_sample) {
      lock.unlock();
      if (const std::optional<CoreChoice> c = iso.cycle(chosen_cpu.load(), pinned.load())) {
        core_first = c->first;
        core_last = c->last;
        core_load = c->load;
        chosen_cpu = c->cpu;  // last: whoever sees the choice sees its range and load
      }
      lock.lock();
    }
    iso_cv_.wait_for(lock, kIsolationPeriod, [this] { return iso_stop_; });
  }
}

void SpamEngine::loop() {
  EngineHost& h = host();
  h.on_thread_start();
  // NOTE: the first key-code lookup of a process can take hundreds of milliseconds (the
  // system loads the keyboard layout); paying it now keeps the first run on time.
  h.load_key(key.load());
  std::mt19937 rng(static_cast<uint32_t>(h.now()));
  TimerMargin margin(h.freq(), h.fine_timer());
  // The timer is measured before the first run and again after each: idle time costs no
  // keystroke, and a run at a high rate sleeps too little to learn it by itself.
  bool probe = true;
  while (!quit) {
    if (!running) {
      if (probe) {
        probe = false;
        probe_timer(h, margin, [this] { return running.load() || quit.load(); });
        continue;  // the probe's sleeps may have taken the signal of a start
      }
      h.wait_signal();
      continue;
    }
    uint64_t stops = 0;
    idle_.update([&] {
      busy = true;
      ++runs_started_;
      stops = stop_seq_.load();
    });
    SpamRun run(*this, rng, margin);
    while (running && !quit && stop_seq_.load() == stops) run.turn();
    run.finish();
    probe = true;
    idle_.update([this] {
      busy = false;
      ++runs_ended_;
    });
  }
}

}  // namespace ravek
