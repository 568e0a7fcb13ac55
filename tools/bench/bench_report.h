// Figures of the benchmark's rows and how they are printed: the rows run interleaved in
// rounds (A B C ... A B C ...), so that what a shared, noisy machine does to them falls on all
// alike; the report gives each figure's median and spread across rounds, the ratios that
// compare rows of the same round, and one JSON object per row and round plus the medians, for
// comparing one run with a later one. The targets we hold ourselves to are printed beside
// the figures; nothing is judged.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ravek::bench {

struct Options {
  double seconds = 2;  // per row and round
  int rounds = 5;
  int load = 0;        // busy threads beside the rows
  // Substrings of row keys ("engine-max", "FrameSync", "ceiling", ...): only rows whose key
  // holds one of them run. Empty: every row.
  std::vector<std::string> only;
};

// Whether a row of this key runs under these options.
bool selected(const Options& options, const std::string& key);

// False with a message for bad options; "--help" is an error too (with the usage).
bool parse_options(int argc, const char* const* argv, Options& out, std::string& error);
extern const char kUsage[];

struct Percentiles {
  double p50 = 0, p99 = 0, max = 0;
};

// Sorts `values` in place. All zero for an empty vector.
Percentiles percentiles(std::vector<double>& values);

// Where the injecting thread's time went during a row, in ms per second of run.
struct TimeSplit {
  double sleep = 0, spin = 0, send = 0, other = 0;
  double calls_per_s = 0, pairs_per_call = 0;
  double rest_cpu = 0;  // CPU of the rest of the process: the input monitor, mostly
};

struct Row {
  // "ceiling", "floor", "engine", "engine-max", "common"; "engine-now": the engine at 90% of
  // the ceiling measured just before it, so its rate differs from round to round;
  // "engine-pin": the engine with core isolation on; "timer": the engine's timer alone, its
  // wakes' lateness in late_us.
  std::string kind;
  std::string mode;         // delivery mode, or "-"
  double target_kps = 0;    // 0 for the ceiling
  int round = 0;
  double seconds = 0;
  uint64_t sent = 0;
  uint64_t seen = 0;
  uint64_t stalls = 0;
  Percentiles late_us;      // lateness of each injection call against its schedule
  Percentiles wake_us;      // lateness of the injecting thread's timer wakes
  int pinned = -1;          // the thread was pinned at the end of the run: 1 yes, 0 no, -1 n/a
  double cpu_ms_per_s = 0;  // CPU time of the injecting thread per second of run
  uint64_t allocs = 0;      // heap allocations during the run
  TimeSplit split;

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
  // Same kind, mode and rate: the same row of another round ("engine-now" rows by mode).
  std::string key() const;
};

Row make_row(std::string kind, std::string mode, double target_kps);

// Rate from the times of the first and last injection call: the keystrokes after the first
// call over the time they took, which leaves out the start-up and the wait for stop().
double rate_between(uint64_t sent, uint64_t last_call_keystrokes, double first_s, double last_s);

// Median and range of one figure across rounds.
struct Spread {
  double median = 0, lo = 0, hi = 0;
  int n = 0;
};
Spread spread(std::vector<double> values);

// A figure of one row, or a ratio of two rows of the same round, across rounds.
struct Summary {
  Row first;  // kind, mode and target of the row; the target is the rounds' median
  Spread error_pct, accepted_pct, p50_us, p99_us, stalls, cpu, achieved;
  Spread sleep, spin, send, other, calls_per_s, pairs_per_call, rest_cpu, wake_p99_us;
  uint64_t allocs = 0;  // the most in any round
  int pinned_rounds = 0;  // rounds whose thread was pinned
};

// One summary per row key, in the order rows first appear.
std::vector<Summary> summarize(const std::vector<Row>& rows);

struct Ratio {
  std::string name;
  Spread value;
  std::string target;  // printed beside, empty for none
};

// Figures compared within a round, each with its goal when it has one: the engine's top rate
// over the ceiling; its lateness and CPU at 1,000 KPS over the spin floor's, and its rate
// there; its CPU at 100 KPS; pinned over not pinned; the timer's lateness; its accuracy over
// the common approach's.
std::vector<Ratio> ratios(const std::vector<Row>& rows);

std::string to_json(const Row& row);
std::string to_json(const Summary& s);
std::string to_json(const Ratio& r);

// What a row's medians miss of our targets, empty when they meet them all (or it has none).
std::string missed_targets(const Summary& s, double ceiling_kps);

// The table of medians with spreads, the time split, the ratios and the targets.
void print_report(std::FILE* out, const std::vector<Row>& rows, const Options& options);

}  // namespace ravek::bench
