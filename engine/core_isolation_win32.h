// The Windows side of core isolation: per-processor times, the CPU-set list and the
// process affinity for the isolation thread, and the pin itself, applied by the engine
// thread to itself. The choosing is portable (core_isolation.h).
//
// NOTE: CPU sets exist from Windows 10 on and Wine lacks some of their functions, so every
//       processor-topology function is looked up at run time; what is missing is skipped.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core_isolation.h"

namespace ravek {

// The isolation thread's probe. `engine_thread` holds a handle of the engine thread once
// that thread runs (null before), for its CPU time.
std::unique_ptr<CpuProbe> make_win32_cpu_probe(const std::atomic<void*>& engine_thread);

// The system's processors from its CPU-set list; empty when the list is unavailable.
std::vector<Cpu> cpu_sets();

// The pin of the calling thread to one core. It remembers the thread's affinity and ideal
// processor from before the first pin, and puts them back when the pin is undone. Engine
// thread only.
class ThreadPin {
 public:
  // Pins to the core of an encoded choice, or undoes the pin for -1. Returns whether the
  // thread is pinned afterwards.
  bool apply(int64_t cpu);

 private:
  void undo();

  bool pinned_ = false;
  bool saved_ = false;
  uint64_t saved_mask_ = 0;
  uint16_t saved_group_ = 0;
  uint16_t saved_ideal_group_ = 0;
  uint8_t saved_ideal_number_ = 0;
  bool saved_ideal_ = false;
};

}  // namespace ravek
