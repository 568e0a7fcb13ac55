// Core isolation: keeps the spam engine's thread on the quietest performance core and the
// application's other threads off it, so that keystroke timing is disturbed less on a
// busy PC. An isolation thread samples every logical processor's load once a second and
// publishes a choice; the engine thread applies the pin itself (EngineHost::apply_pin) and
// only below 800 KPS.
//
// Everything here is portable: the processor list and its load are data, the choice with
// its hysteresis is CoreChooser, the once-a-second memory is Isolator, and the OS is
// reached through CpuProbe (core_isolation_win32.cpp on Windows).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ravek {

// From this base rate on the engine is never pinned: above it the pin costs more than it
// gives.
inline constexpr double kIsolationMaxKps = 800;

// One logical processor as the system's CPU-set list describes it.
struct Cpu {
  uint32_t id = 0;          // CPU set id
  uint16_t group = 0;       // processor group
  uint8_t index = 0;        // logical processor index within the group
  uint8_t core = 0;         // shared by the logical processors of one physical core
  uint8_t efficiency = 0;   // higher = faster core on hybrid processors
  bool usable = true;       // not parked, not real-time, not another process's
  int32_t number = 0;       // index plus the processor counts of all lower groups
};

// The published form of a chosen processor: id × 2^24 + group × 2^8 + index; -1 = none.
int64_t encode_cpu(const Cpu& c);
// The processor of `cpus` an encoded choice names (by group and index), or null.
const Cpu* find_cpu(const std::vector<Cpu>& cpus, int64_t code);

// Times of one logical processor since boot, in 100 ns units. Kernel time includes idle.
struct CpuTimes {
  uint64_t idle = 0, kernel = 0, user = 0;
};
// One sample of every processor: per active group, one record per logical processor.
using CpuSample = std::vector<std::vector<CpuTimes>>;

// The system's CPU-set records (the layout of SYSTEM_CPU_SET_INFORMATION, each entry led by
// its own size) as processors. `group_sizes` holds the active processor count of each group,
// for `number`. Entries that are not CPU sets are skipped; a damaged list ends the walk.
std::vector<Cpu> parse_cpu_sets(std::span<const uint8_t> bytes, std::span<const uint32_t> group_sizes);

struct CoreChoice {
  int64_t cpu = -1;                 // encode_cpu of the chosen processor
  int32_t first = -1, last = -1;    // `number` range of the chosen core's usable processors
  float load = 0;                   // the chosen core's load, 0..1
};

// What one choice looks at.
struct ChoiceInput {
  std::vector<Cpu> cpus;
  const CpuSample* before = nullptr;
  const CpuSample* now = nullptr;
  double own_load = 0;        // the engine thread's share of one processor, 0..1
  bool pinned = false;        // the engine thread is pinned now
  int64_t current = -1;       // the choice published last
  uint64_t affinity = ~0ull;  // the process's affinity mask; only looked at with one group
  double t_before = 0;        // seconds, the two samples' times
  double t_now = 0;
};

// The choice of a processor, with the memory of a pending switch: a pinned engine moves
// only when another core stays clearly quieter for more than 3 s.
class CoreChooser {
 public:
  CoreChoice choose(const ChoiceInput& in);

 private:
  double pending_since_ = -1;  // seconds; a switch away from the current core is wanted
};

// The engine thread's CPU time over the wall time between two samples, clamped to 0..1.
double own_load(double cpu_100ns, double wall_100ns);

// How to pin a thread to the core of an encoded choice.
struct PinPlan {
  uint16_t group = 0;
  uint64_t mask = 0;                   // the engine set's `index` bits in `group`
  uint8_t ideal = 0;                   // the chosen processor's index
  std::vector<uint32_t> engine_ids;    // the core's usable processors (and the choice)
  std::vector<uint32_t> rest_ids;      // every other processor: for the other threads
};
std::optional<PinPlan> plan_pin(const std::vector<Cpu>& cpus, int64_t code);

// The OS's side of the isolation thread.
class CpuProbe {
 public:
  virtual ~CpuProbe() = default;
  // Called first on the isolation thread (its priority).
  virtual void on_thread_start() {}
  // Whether per-processor times can be read at all; without them nothing is ever chosen.
  virtual bool available() = 0;
  // Every active group's per-processor times; false when a query failed.
  virtual bool sample(CpuSample& out) = 0;
  virtual std::vector<Cpu> cpus() = 0;
  // The engine thread's kernel plus user time, 100 ns units; 0 when unknown.
  virtual uint64_t engine_cpu_time() = 0;
  virtual uint64_t affinity_mask() = 0;
  virtual int64_t now_100ns() = 0;
};

// The isolation thread's memory from one sample to the next. The thread calls cycle() once
// a second and publishes what it returns.
class Isolator {
 public:
  explicit Isolator(CpuProbe& probe) : probe_(probe) {}

  // Takes a sample and, from the second one on, chooses. Nothing when the query failed
  // (the previous sample is kept) or on the first sample.
  std::optional<CoreChoice> cycle(int64_t current, bool pinned);

 private:
  CpuProbe& probe_;
  CoreChooser chooser_;
  bool primed_ = false;
  CpuSample before_;
  int64_t t_before_ = 0;
  uint64_t thread_before_ = 0;
};

}  // namespace ravek
