// ravek-bench: the spam engine against this machine's ceiling, its scheduling floor and the
// common approach of auto-clickers, counted as sent and as seen by raw input.
//
//   ravek-bench [--seconds S] [--rounds N] [--load N] [--only A,B,...]
//
// Rows: ceiling (SendInput of 32 pairs in a tight loop), floor (a thread that only
// busy-waits on the performance counter and injects at exact times, 1000 KPS: this
// machine's scheduling floor for lateness), timer (how late the engine's own timer wakes),
// the engine in each delivery mode at 100, 1000, 4000 KPS and 90% of the ceiling (the first
// one, and the one measured just before the row), Classic at 500 KPS with core pinning off
// and on, the engine asked for ten times the ceiling (its top rate), and the common approach
// (one keystroke per turn, Sleep after timeBeginPeriod(1)) at the same rates. All rows run once per round, rounds one after the other, so a machine busy with
// other work weighs on every row alike; the report gives medians across rounds.
#include <windows.h>
#include <mmsystem.h>

#include <immintrin.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "bench_report.h"
#include "core_isolation_win32.h"
#include "foreground.h"
#include "input_monitor.h"
#include "keys.h"
#include "keystroke_win32.h"
#include "spam_engine.h"

// [allocations] Every heap allocation of the process is counted, so a row can show that
// the engine allocates nothing per keystroke.
namespace {
std::atomic<uint64_t> g_allocs{0};
}  // namespace

// NOTE: GCC cannot see that these two replace the global pair together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  ++g_allocs;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace ravek::bench {
namespace {

constexpr uint16_t kKey = 0x87;  // F24: nothing reacts to it
// The top-rate row asks for this many times the ceiling measured first: on a shared machine
// the ceiling of one moment can be twice that of another, and the row must ask for more than
// the machine can send in every round.
constexpr double kTopAsk = 10;
// Core pinning is compared at this rate: below 800 KPS, where the engine pins at all.
constexpr double kPinKps = 500;

int64_t qpc() {
  LARGE_INTEGER v;
  QueryPerformanceCounter(&v);
  return v.QuadPart;
}

double qpf() {
  LARGE_INTEGER v;
  QueryPerformanceFrequency(&v);
  return static_cast<double>(v.QuadPart);
}

double thread_cpu_ms(HANDLE thread) {
  FILETIME created, exited, kernel, user;
  if (!thread || !GetThreadTimes(thread, &created, &exited, &kernel, &user)) return 0;
  auto ticks = [](FILETIME f) { return (static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

double process_cpu_ms() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  auto ticks = [](FILETIME f) { return (static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

// [tracing host] The platform host, plus the time of every injection call against the
// schedule time of its first keystroke, into a buffer sized before the run, and where the
// engine thread's time goes: asleep, spinning, inside SendInput.
class TracingHost final : public EngineHost {
 public:
  TracingHost() : inner_(make_platform_host()) {
    late_ticks_.reserve(4'000'000);
    wake_ticks_.reserve(1'000'000);
  }

  void on_thread_start() override {
    inner_->on_thread_start();
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread_,
                    THREAD_QUERY_LIMITED_INFORMATION, FALSE, 0);
  }
  int64_t freq() const override { return inner_->freq(); }
  int64_t now() override { return inner_->now(); }
  void signal() override { inner_->signal(); }
  void wait_signal() override { inner_->wait_signal(); }
  bool fine_timer() const override { return inner_->fine_timer(); }
  void sleep_ticks(int64_t t) override {
    const int64_t t0 = inner_->now();
    inner_->sleep_ticks(t);
    const int64_t slept = inner_->now() - t0;
    sleep_ += slept;
    // Woken before the time: a signal's wake, not the timer's.
    if (recording_ && slept >= t && wake_ticks_.size() < wake_ticks_.capacity())
      wake_ticks_.push_back(static_cast<double>(slept - t));
  }
  void spin_until(int64_t due) override {
    const int64_t t0 = inner_->now();
    inner_->spin_until(due);
    spin_ += inner_->now() - t0;
  }
  void load_key(uint16_t key) override { inner_->load_key(key); }
  uint32_t send(uint32_t pairs, double due) override {
    const int64_t now = inner_->now();
    if (recording_) {
      if (late_ticks_.size() < late_ticks_.capacity()) late_ticks_.push_back(static_cast<double>(now) - due);
      if (first_call_ == 0) first_call_ = now;
      last_call_ = now;
    }
    const uint32_t inserted = inner_->send(pairs, due);
    if (recording_) last_call_keystrokes_ = inserted / 2;
    send_ += inner_->now() - now;
    ++calls_;
    pairs_ += pairs;
    return inserted;
  }
  bool send_release() override { return inner_->send_release(); }
  bool frame_timing(int64_t& p, int64_t& v) override { return inner_->frame_timing(p, v); }
  bool apply_pin(int64_t cpu) override { return inner_->apply_pin(cpu); }
  std::unique_ptr<CpuProbe> make_cpu_probe() override { return inner_->make_cpu_probe(); }

  // Only while the bench thread waits for the engine; read after stop().
  void begin() {
    late_ticks_.clear();
    wake_ticks_.clear();
    first_call_ = last_call_ = 0;
    last_call_keystrokes_ = 0;
    sleep_ = spin_ = send_ = 0;
    calls_ = pairs_ = 0;
    begin_ = inner_->now();
    recording_ = true;
  }
  // Per second of the run since begin(); read after stop().
  TimeSplit split() const {
    const double f = static_cast<double>(inner_->freq());
    const double wall = static_cast<double>(inner_->now() - begin_) / f;
    TimeSplit t;
    if (wall <= 0) return t;
    auto ms = [&](int64_t ticks) { return static_cast<double>(ticks) / f * 1000 / wall; };
    t.sleep = ms(sleep_);
    t.spin = ms(spin_);
    t.send = ms(send_);
    t.other = std::max(0.0, 1000 - t.sleep - t.spin - t.send);
    t.calls_per_s = static_cast<double>(calls_) / wall;
    t.pairs_per_call = calls_ ? static_cast<double>(pairs_) / static_cast<double>(calls_) : 0;
    return t;
  }
  // Keystrokes per second between the first and the last call of the run.
  double call_rate(uint64_t sent) const {
    const double f = static_cast<double>(inner_->freq());
    return rate_between(sent, last_call_keystrokes_, static_cast<double>(first_call_) / f,
                        static_cast<double>(last_call_) / f);
  }
  std::vector<double> end_us() {
    recording_ = false;
    return to_us(late_ticks_);
  }
  // The timer wakes' lateness of the run that end_us() ended.
  std::vector<double> wake_us() const { return to_us(wake_ticks_); }
  HANDLE thread() const { return thread_; }

 private:
  std::vector<double> to_us(const std::vector<double>& ticks) const {
    std::vector<double> us(ticks.size());
    const double f = static_cast<double>(inner_->freq());
    for (size_t i = 0; i < us.size(); ++i) us[i] = ticks[i] * 1e6 / f;
    return us;
  }

  std::unique_ptr<EngineHost> inner_;
  std::vector<double> late_ticks_, wake_ticks_;
  std::atomic<bool> recording_{false};
  int64_t first_call_ = 0, last_call_ = 0;
  uint64_t last_call_keystrokes_ = 0;
  HANDLE thread_ = nullptr;
  // Written by the engine thread during a run, read by the bench thread after stop().
  int64_t begin_ = 0, sleep_ = 0, spin_ = 0, send_ = 0;
  uint64_t calls_ = 0, pairs_ = 0;
};

// Raw input trails the injection a little; wait until it caught up, or a second passed.
void settle(const InputMonitor& monitor, uint64_t seen0, uint64_t sent) {
  for (int i = 0; i < 100 && monitor.own_seen.load() - seen0 < sent; ++i) Sleep(10);
}

// [ceiling] The most keystrokes a second this machine accepts: 32 pairs a call, no timing.
Row measure_ceiling(InputMonitor& monitor, double seconds) {
  INPUT batch[2 * kBatchPairs];
  for (uint32_t i = 0; i < kBatchPairs; ++i) make_keystroke(kKey, batch[2 * i], batch[2 * i + 1]);
  Row row = make_row("ceiling", "-", 0);
  const uint64_t seen0 = monitor.own_seen.load();
  std::thread worker([&] {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    const double f = qpf();
    const double cpu0 = thread_cpu_ms(GetCurrentThread());
    const int64_t t0 = qpc(), end = t0 + static_cast<int64_t>(seconds * f);
    while (qpc() < end) row.sent += SendInput(2 * kBatchPairs, batch, sizeof(INPUT)) / 2;
    row.seconds = static_cast<double>(qpc() - t0) / f;
    row.cpu_ms_per_s = (thread_cpu_ms(GetCurrentThread()) - cpu0) / row.seconds;
  });
  worker.join();
  settle(monitor, seen0, row.sent);
  row.seen = monitor.own_seen.load() - seen0;
  return row;
}

// [floor] This machine's scheduling floor: a time-critical thread that does nothing but
// busy-wait on the performance counter and inject one keystroke at each exact due time. The
// engine's lateness can be no better than this; it is reported as a ratio to it.
Row measure_floor(InputMonitor& monitor, double kps, double seconds) {
  INPUT pair[2];
  make_keystroke(kKey, pair[0], pair[1]);
  Row row = make_row("floor", "-", kps);
  std::vector<double> late;
  late.reserve(static_cast<size_t>(kps * seconds) + 16);
  const uint64_t seen0 = monitor.own_seen.load();
  std::thread worker([&] {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    const double f = qpf(), interval = f / kps;
    const double cpu0 = thread_cpu_ms(GetCurrentThread());
    const int64_t t0 = qpc(), end = t0 + static_cast<int64_t>(seconds * f);
    int64_t last = t0;
    for (uint64_t k = 0;; ++k) {
      const double due = static_cast<double>(t0) + static_cast<double>(k) * interval;
      if (due >= static_cast<double>(end)) break;
      int64_t now;
      while (static_cast<double>(now = qpc()) < due) _mm_pause();
      late.push_back((static_cast<double>(now) - due) * 1e6 / f);
      row.sent += SendInput(2, pair, sizeof(INPUT)) / 2;
      last = now;
    }
    row.measured_kps = rate_between(row.sent, 1, 0, static_cast<double>(last - t0) / f);
    row.seconds = static_cast<double>(qpc() - t0) / f;
    row.cpu_ms_per_s = (thread_cpu_ms(GetCurrentThread()) - cpu0) / row.seconds;
  });
  worker.join();
  row.late_us = percentiles(late);
  settle(monitor, seen0, row.sent);
  row.seen = monitor.own_seen.load() - seen0;
  return row;
}

// [common approach] What typical auto-clickers do: one keystroke per loop turn, then
// Sleep for the interval in whole milliseconds (at least 1) after timeBeginPeriod(1).
Row measure_common(InputMonitor& monitor, double kps, double seconds) {
  INPUT pair[2];
  make_keystroke(kKey, pair[0], pair[1]);
  Row row = make_row("common", "-", kps);
  std::vector<double> late;
  late.reserve(static_cast<size_t>(kps * seconds * 1.2) + 16);
  const uint64_t seen0 = monitor.own_seen.load();
  std::thread worker([&] {
    timeBeginPeriod(1);
    const DWORD delay_ms = std::max<DWORD>(1, static_cast<DWORD>(1000 / kps));
    const double f = qpf();
    const double cpu0 = thread_cpu_ms(GetCurrentThread());
    const int64_t t0 = qpc(), end = t0 + static_cast<int64_t>(seconds * f);
    int64_t last = t0;
    for (uint64_t k = 0;; ++k) {
      const int64_t now = qpc();
      if (now >= end) break;
      late.push_back((static_cast<double>(now - t0) - static_cast<double>(k) * f / kps) * 1e6 / f);
      row.sent += SendInput(2, pair, sizeof(INPUT)) / 2;
      last = now;
      Sleep(delay_ms);
    }
    row.measured_kps = rate_between(row.sent, 1, 0, static_cast<double>(last - t0) / f);
    row.seconds = static_cast<double>(qpc() - t0) / f;
    row.cpu_ms_per_s = (thread_cpu_ms(GetCurrentThread()) - cpu0) / row.seconds;
    timeEndPeriod(1);
  });
  worker.join();
  row.late_us = percentiles(late);
  settle(monitor, seen0, row.sent);
  row.seen = monitor.own_seen.load() - seen0;
  return row;
}

// [timer] The engine's own timer alone: a time-critical thread arms it for 0.3 to 0.7 ms
// again and again, as a run at 1,000 KPS would, and each wake's lateness against the time
// it was armed for is kept. The engine wakes that much before a due time, at most 1 ms.
Row measure_timer(double seconds) {
  Row row = make_row("timer", "-", 0);
  std::vector<double> late;
  late.reserve(static_cast<size_t>(seconds * 4000) + 16);
  std::thread worker([&] {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    const std::unique_ptr<EngineHost> host = make_platform_host();
    const double f = qpf();
    const double cpu0 = thread_cpu_ms(GetCurrentThread());
    const int64_t t0 = qpc(), end = t0 + static_cast<int64_t>(seconds * f);
    for (int i = 0; qpc() < end; ++i) {
      const auto ticks = static_cast<int64_t>(f * (0.0003 + 0.0002 * (i % 3)));
      const int64_t wake = qpc() + ticks;
      host->sleep_ticks(ticks);
      late.push_back(static_cast<double>(qpc() - wake) * 1e6 / f);
    }
    row.seconds = static_cast<double>(qpc() - t0) / f;
    row.cpu_ms_per_s = (thread_cpu_ms(GetCurrentThread()) - cpu0) / row.seconds;
    row.sent = late.size();
  });
  worker.join();
  row.late_us = percentiles(late);
  row.wake_us = row.late_us;
  row.seen = row.sent;
  return row;
}

const char* mode_name(Delivery d) {
  switch (d) {
    case Delivery::AdaptiveFlow: return "AdaptiveFlow";
    case Delivery::FrameSync: return "FrameSync";
    default: return "Classic";
  }
}

// [engine] One run of the real engine thread.
Row measure_engine(SpamEngine& engine, TracingHost& host, InputMonitor& monitor, Delivery mode,
                   double kps, double seconds, const char* kind = "engine") {
  engine.set_delivery(mode);
  engine.set_kps(kps);
  Row row = make_row(kind, mode_name(mode), kps);
  const uint64_t sent0 = engine.sent.load(), seen0 = monitor.own_seen.load();
  const uint64_t stalls0 = engine.stalls.load();
  const double cpu0 = thread_cpu_ms(host.thread()), process0 = process_cpu_ms();
  host.begin();
  const uint64_t allocs0 = g_allocs.load();
  const auto t0 = std::chrono::steady_clock::now();
  engine.start();
  Sleep(static_cast<DWORD>(seconds * 1000));
  if (engine.isolation.load()) row.pinned = engine.pinned.load() ? 1 : 0;
  engine.stop();
  row.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  row.allocs = g_allocs.load() - allocs0;
  row.split = host.split();
  const double engine_cpu = thread_cpu_ms(host.thread()) - cpu0;
  row.split.rest_cpu = std::max(0.0, process_cpu_ms() - process0 - engine_cpu) / row.seconds;
  std::vector<double> late = host.end_us();
  row.late_us = percentiles(late);
  std::vector<double> wakes = host.wake_us();
  row.wake_us = percentiles(wakes);
  row.sent = engine.sent.load() - sent0;
  row.measured_kps = host.call_rate(row.sent);
  row.stalls = engine.stalls.load() - stalls0;
  row.cpu_ms_per_s = engine_cpu / row.seconds;
  settle(monitor, seen0, row.sent);
  row.seen = monitor.own_seen.load() - seen0;
  return row;
}

// [pinned] The engine with core isolation on. The isolation thread chooses a core from its
// second sample on, a second after it starts; the row waits for that (3 s at most) and
// reports whether the thread really was pinned.
// NOTE: Wine has no per-processor times, so its isolation thread never chooses; the row then
//       chooses the last processor itself, so that the pin is measured all the same.
Row measure_pinned(SpamEngine& engine, TracingHost& host, InputMonitor& monitor, double kps, double seconds) {
  engine.set_isolation(true);
  for (int i = 0; i < 300 && engine.chosen_cpu.load() < 0; ++i) Sleep(10);
  if (engine.chosen_cpu.load() < 0) {
    const std::vector<Cpu> cpus = cpu_sets();
    if (!cpus.empty()) engine.chosen_cpu = encode_cpu(cpus.back());
  }
  Row row = measure_engine(engine, host, monitor, Delivery::Classic, kps, seconds, "engine-pin");
  engine.set_isolation(false);
  return row;
}

// [load] Busy threads beside the rows, to show how each figure holds under contention.
class Load {
 public:
  explicit Load(int threads) {
    for (int i = 0; i < threads; ++i)
      threads_.emplace_back([this] {
        volatile uint64_t n = 0;
        while (!stop_.load(std::memory_order_relaxed)) n = n + 1;
      });
  }
  ~Load() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

int run(const Options& options) {
  hold_foreground();
  InputMonitor monitor;
  if (!monitor.start(nullptr)) {
    std::fprintf(stderr, "ravek-bench: raw input registration failed\n");
    return 1;
  }
  auto host_ptr = std::make_unique<TracingHost>();
  TracingHost& host = *host_ptr;
  SpamEngine engine(std::move(host_ptr));
  engine.accepted_count = [&] { return monitor.own_seen.load(); };
  engine.set_key(kKey);
  Load load(options.load);

  // The rates must be the same in every round: they follow one ceiling measured first.
  const double seconds = options.seconds;
  const double ceiling = measure_ceiling(monitor, seconds).achieved_kps();
  const std::vector<double> rates = {100, 1000, 4000, std::floor(0.9 * ceiling)};
  std::vector<Row> rows;
  auto wanted = [&](const char* kind, const char* mode, double kps) {
    return selected(options, make_row(kind, mode, kps).key());
  };
  // Rows compared by a ratio run next to each other, the reference on both sides, so that the
  // ratio sees the same moment of a machine whose load changes from second to second: the
  // ceiling around the top rate, the spin floor around Classic at 1000 KPS.
  for (int round = 0; round < options.rounds; ++round) {
    std::vector<Row> r;
    auto engine_row = [&](Delivery mode, double kps) {
      if (wanted("engine", mode_name(mode), kps)) r.push_back(measure_engine(engine, host, monitor, mode, kps, seconds));
    };
    if (wanted("ceiling", "-", 0)) r.push_back(measure_ceiling(monitor, seconds));
    if (wanted("engine-max", "Classic", kTopAsk * ceiling)) {
      r.push_back(measure_engine(engine, host, monitor, Delivery::Classic, kTopAsk * ceiling, seconds, "engine-max"));
      if (wanted("ceiling", "-", 0)) r.push_back(measure_ceiling(monitor, seconds));
    }
    if (wanted("floor", "-", 1000)) r.push_back(measure_floor(monitor, 1000, seconds));
    if (wanted("engine", "Classic", 1000)) {
      engine_row(Delivery::Classic, 1000);
      if (wanted("floor", "-", 1000)) r.push_back(measure_floor(monitor, 1000, seconds));
    }
    if (wanted("timer", "-", 0)) r.push_back(measure_timer(seconds));
    // Pinning off and on side by side, in turns of which goes first: a 2-core PC shows
    // whether the pin helps or hurts there.
    const bool pin_first = round % 2 == 1;
    if (pin_first && wanted("engine-pin", "Classic", kPinKps))
      r.push_back(measure_pinned(engine, host, monitor, kPinKps, seconds));
    engine_row(Delivery::Classic, kPinKps);
    if (!pin_first && wanted("engine-pin", "Classic", kPinKps))
      r.push_back(measure_pinned(engine, host, monitor, kPinKps, seconds));
    for (Delivery mode : {Delivery::Classic, Delivery::AdaptiveFlow, Delivery::FrameSync})
      for (double kps : rates)
        if (mode != Delivery::Classic || kps != 1000) engine_row(mode, kps);
    // NOTE: this machine's ceiling moves by a third from one second to the next, so a rate
    //       fixed at 90% of the first one is over the ceiling of some moments. These rows ask
    //       for 90% of the ceiling measured just before them.
    for (Delivery mode : {Delivery::Classic, Delivery::AdaptiveFlow, Delivery::FrameSync})
      if (wanted("engine-now", mode_name(mode), 0)) {
        const double now_ceiling = measure_ceiling(monitor, seconds / 2).achieved_kps();
        r.push_back(measure_engine(engine, host, monitor, mode, std::floor(0.9 * now_ceiling), seconds, "engine-now"));
      }
    for (double kps : rates)
      if (wanted("common", "-", kps)) r.push_back(measure_common(monitor, kps, seconds));
    for (Row& row : r) {
      row.round = round;
      std::printf("%s\n", to_json(row).c_str());
      rows.push_back(row);
    }
    std::fflush(stdout);
  }
  for (const Summary& s : summarize(rows)) std::printf("%s\n", to_json(s).c_str());
  for (const Ratio& r : ratios(rows)) std::printf("%s\n", to_json(r).c_str());
  std::printf("\n");
  print_report(stdout, rows, options);
  return 0;
}

}  // namespace
}  // namespace ravek::bench

int main(int argc, char** argv) {
  ravek::bench::Options options;
  std::string error;
  if (!ravek::bench::parse_options(argc, argv, options, error)) {
    std::fprintf(stderr, "ravek-bench: %s\n%s", error.c_str(), ravek::bench::kUsage);
    return 2;
  }
  return ravek::bench::run(options);
}
