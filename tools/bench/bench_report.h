// Figures of one benchmark row and how they are printed: a table for people, one JSON
// object per row for machines, and the targets we hold ourselves to beside the figures.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ravek::bench {

struct Percentiles {
  double p50 = 0, p99 = 0, max = 0;
};

// Sorts `values` in place. All zero for an empty vector.
Percentiles percentiles(std::vector<double>& values);

struct Row {
  std::string kind;         // "ceiling", "engine", "engine-max", "common"
  std::string mode;         // delivery mode, or "-" for ceiling/common
  double target_kps = 0;    // 0 for the ceiling
  double seconds = 0;
  uint64_t sent = 0;
  uint64_t seen = 0;
  uint64_t stalls = 0;
  Percentiles late_us;      // lateness of each injection call against its schedule
  double cpu_ms_per_s = 0;  // CPU time of the injecting thread per second of run
  uint64_t allocs = 0;      // heap allocations during the run

  double measured_kps = -1;  // from rate_between, when the row has call times

  double achieved_kps() const {
    if (measured_kps >= 0) return measured_kps;
    return seconds > 0 ? static_cast<double>(sent) / seconds : 0;
  }
  double accepted_share() const {
    return sent ? static_cast<double>(seen) / static_cast<double>(sent) : 1.0;
  }
  double rate_error_pct() const {
    return target_kps > 0 ? (achieved_kps() / target_kps - 1) * 100 : 0;
  }
};

Row make_row(std::string kind, std::string mode, double target_kps);

// Rate from the times of the first and last injection call: the keystrokes after the first
// call over the time they took, which leaves out the start-up and the wait for stop().
double rate_between(uint64_t sent, uint64_t last_call_keystrokes, double first_s, double last_s);

std::string to_json(const Row& row);

// The table with a "targets" column of what each row misses, and the summary ratios.
void print_report(std::FILE* out, const std::vector<Row>& rows);

// What a row misses of our targets, empty when it meets them all (or has none).
std::string missed_targets(const Row& row, double ceiling_kps);

}  // namespace ravek::bench
