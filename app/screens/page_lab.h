// The Input Lab page's figures, apart from the drawing (page_lab() is declared with the other
// pages in screens.h), so that tests read them without a frame: what the engine sent and
// what Windows accepted, as rates from the Input Lab rings and as totals since the page's
// Reset.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app.h"

namespace rvapp {

// The counters the Input Lab reads: the engine's sent count and the monitor's count of our
// own keystrokes; under a motion script, the simulated ones.
struct LabCounters {
  uint64_t sent = 0, seen = 0;
};
LabCounters lab_counters(const App& a);

// Everything the page shows, as numbers.
struct LabFigures {
  float sent_rate = 0;      // "Sent this second": mean of the last 10 sent samples
  float seen_rate = 0;      // "Windows accepted": mean of the last 5 accepted samples
  uint64_t total_sent = 0;  // since the baseline
  uint64_t total_seen = 0;
  uint64_t lost = 0;        // total sent - total accepted, never below 0
  float acceptance = -1;    // total accepted / total sent, < 0 while nothing was sent
};
LabFigures lab_figures(const App& a);

// Reset: the baselines become the counters now.
void lab_reset(App& a);

// The graph's top: 1.1 × the largest of the speed, 100 and every sample of both rings.
float lab_graph_top(float kps, const std::array<float, kLabSamples>& sent,
                    const std::array<float, kLabSamples>& seen);
// The graph's grid: four steps from 0, each step the smallest round number (1, 2, 2.5 or 5
// times a power of ten) whose four steps reach `top`; the graph's scale ends at 4 × step.
inline constexpr int kLabGridSteps = 4;
float lab_grid_step(float top);
// The ring's samples oldest first (the next write position holds the oldest).
std::array<float, kLabSamples> lab_series(const std::array<float, kLabSamples>& ring, int index);
// Accepted ÷ sent per sample, 0..1; negative where nothing was sent (no point is drawn).
std::array<float, kLabSamples> lab_efficiency(const std::array<float, kLabSamples>& sent,
                                              const std::array<float, kLabSamples>& seen);

// The figures the page showed last, as "name value" lines for a test to compare with what
// it counted itself (appended to the "--frame-stats" file after a shot), with the moment
// the counters were read ("lab_at_us", microseconds of std::chrono::steady_clock) and, newest
// first, when the rings took their last samples as far as the page saw ("lab_sample_K_us"):
// the rates average the stretches between them. Empty before the page was drawn.
std::string lab_report();
// Appends lab_report() to the file at `path` (UTF-8); nothing when there is nothing to say.
void append_lab_report(const std::string& path);

}  // namespace rvapp
