#include "bench_report.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

namespace ravek::bench {

const char kUsage[] =
    "usage: ravek-bench [--seconds S] [--rounds N] [--load N] [--only A,B,...]\n"
    "  --seconds S  seconds per row and round (0.05..60, default 2)\n"
    "  --rounds N   rounds of interleaved rows (1..50, default 5)\n"
    "  --load N     busy threads running beside the rows (0..64, default 0)\n"
    "  --only A,B   run only the rows whose key (kind/mode/rate) holds one of these texts\n";

bool parse_options(int argc, const char* const* argv, Options& out, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const bool has_value = i + 1 < argc;
    if (!std::strcmp(a, "--seconds") && has_value) {
      out.seconds = std::atof(argv[++i]);
      if (!(out.seconds >= 0.05 && out.seconds <= 60)) {
        error = "--seconds must lie within 0.05..60";
        return false;
      }
    } else if (!std::strcmp(a, "--rounds") && has_value) {
      out.rounds = std::atoi(argv[++i]);
      if (out.rounds < 1 || out.rounds > 50) {
        error = "--rounds must lie within 1..50";
        return false;
      }
    } else if (!std::strcmp(a, "--load") && has_value) {
      out.load = std::atoi(argv[++i]);
      if (out.load < 0 || out.load > 64) {
        error = "--load must lie within 0..64";
        return false;
      }
    } else if (!std::strcmp(a, "--only") && has_value) {
      out.only.clear();
      std::string list = argv[++i];
      for (size_t start = 0; start <= list.size();) {
        const size_t comma = std::min(list.find(',', start), list.size());
        if (comma > start) out.only.push_back(list.substr(start, comma - start));
        start = comma + 1;
      }
      if (out.only.empty()) {
        error = "--only needs at least one text";
        return false;
      }
    } else {
      error = std::string("unknown option ") + a;
      return false;
    }
  }
  return true;
}

bool selected(const Options& options, const std::string& key) {
  if (options.only.empty()) return true;
  for (const std::string& part : options.only)
    if (key.find(part) != std::string::npos) return true;
  return false;
}

Percentiles percentiles(std::vector<double>& v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  auto at = [&](double q) {
    const size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size())));
    return v[std::min(v.size() - 1, i == 0 ? 0 : i - 1)];
  };
  return {at(0.5), at(0.99), v.back()};
}

std::string Row::key() const {
  char buf[96];
  if (kind == "engine-now")
    std::snprintf(buf, sizeof buf, "%s/%s/90%%", kind.c_str(), mode.c_str());
  else
    std::snprintf(buf, sizeof buf, "%s/%s/%.0f", kind.c_str(), mode.c_str(), target_kps);
  return buf;
}

Row make_row(std::string kind, std::string mode, double target_kps) {
  Row r;
  r.kind = std::move(kind);
  r.mode = std::move(mode);
  r.target_kps = target_kps;
  return r;
}

double rate_between(uint64_t sent, uint64_t last_call_keystrokes, double first_s, double last_s) {
  if (!(last_s > first_s) || sent <= last_call_keystrokes) return 0;
  return static_cast<double>(sent - last_call_keystrokes) / (last_s - first_s);
}

// [summaries]
Spread spread(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  return {median, v.front(), v.back(), static_cast<int>(n)};
}

std::vector<Summary> summarize(const std::vector<Row>& rows) {
  std::vector<std::string> order;
  std::map<std::string, std::vector<const Row*>> groups;
  for (const Row& r : rows) {
    auto& g = groups[r.key()];
    if (g.empty()) order.push_back(r.key());
    g.push_back(&r);
  }
  std::vector<Summary> out;
  for (const std::string& key : order) {
    const auto& g = groups[key];
    auto figure = [&](auto get) {
      std::vector<double> v;
      for (const Row* r : g) v.push_back(get(*r));
      return spread(std::move(v));
    };
    Summary s;
    s.first = *g.front();
    s.first.target_kps = figure([](const Row& r) { return r.target_kps; }).median;
    s.error_pct = figure([](const Row& r) { return r.rate_error_pct(); });
    s.accepted_pct = figure([](const Row& r) { return r.accepted_share() * 100; });
    s.p50_us = figure([](const Row& r) { return r.late_us.p50; });
    s.p99_us = figure([](const Row& r) { return r.late_us.p99; });
    s.stalls = figure([](const Row& r) { return static_cast<double>(r.stalls); });
    s.cpu = figure([](const Row& r) { return r.cpu_ms_per_s; });
    s.achieved = figure([](const Row& r) { return r.achieved_kps(); });
    s.sleep = figure([](const Row& r) { return r.split.sleep; });
    s.spin = figure([](const Row& r) { return r.split.spin; });
    s.send = figure([](const Row& r) { return r.split.send; });
    s.other = figure([](const Row& r) { return r.split.other; });
    s.calls_per_s = figure([](const Row& r) { return r.split.calls_per_s; });
    s.pairs_per_call = figure([](const Row& r) { return r.split.pairs_per_call; });
    s.rest_cpu = figure([](const Row& r) { return r.split.rest_cpu; });
    s.wake_p99_us = figure([](const Row& r) { return r.wake_us.p99; });
    for (const Row* r : g) {
      s.allocs = std::max(s.allocs, r->allocs);
      s.pinned_rounds += r->pinned == 1;
    }
    out.push_back(s);
  }
  return out;
}

namespace {

double accuracy(const Row& r) { return std::max(0.0, 100 - std::fabs(r.rate_error_pct())); }

const Row* find(const std::vector<Row>& rows, int round, const char* kind, const char* mode, double kps) {
  for (const Row& r : rows)
    if (r.round == round && r.kind == kind && (!mode || r.mode == mode) && (kps < 0 || r.target_kps == kps))
      return &r;
  return nullptr;
}

}  // namespace

std::vector<Ratio> ratios(const std::vector<Row>& rows) {
  std::map<std::string, std::vector<double>> values;
  std::vector<std::pair<std::string, std::string>> order;  // name, target
  auto add = [&](const std::string& name, const char* target, double v) {
    if (!values.count(name)) order.emplace_back(name, target);
    values[name].push_back(v);
  };
  int last_round = 0;
  for (const Row& r : rows) last_round = std::max(last_round, r.round);
  for (int round = 0; round <= last_round; ++round) {
    // A reference measured on both sides of the row it is compared with counts as the mean
    // of the two: the machine's load drifts during a round.
    auto mean = [&](const char* kind, auto get) {
      double sum = 0;
      int n = 0;
      for (const Row& r : rows)
        if (r.round == round && r.kind == kind) sum += get(r), ++n;
      return n ? sum / n : 0.0;
    };
    const double ceiling = mean("ceiling", [](const Row& r) { return r.achieved_kps(); });
    const Row* top = find(rows, round, "engine-max", nullptr, -1);
    if (top && ceiling > 0) add("engine top rate / ceiling", ">= 0.90", top->achieved_kps() / ceiling);
    const Row* classic = find(rows, round, "engine", "Classic", 1000);
    const double floor_p99 = mean("floor", [](const Row& r) { return r.late_us.p99; });
    const double floor_p50 = mean("floor", [](const Row& r) { return r.late_us.p50; });
    const double floor_cpu = mean("floor", [](const Row& r) { return r.cpu_ms_per_s; });
    if (classic && floor_p99 > 0) {
      add("Classic 1000 KPS p99 lateness / spin floor p99", "<= 1.5", classic->late_us.p99 / floor_p99);
      add("Classic 1000 KPS p50 lateness / spin floor p50", "", floor_p50 > 0 ? classic->late_us.p50 / floor_p50 : 0);
      // Beside the lateness, what it costs: the engine sleeps where the floor spins.
      if (floor_cpu > 0)
        add("Classic 1000 KPS thread CPU / spin floor thread CPU", "<= 0.5", classic->cpu_ms_per_s / floor_cpu);
    }
    for (const Row& r : rows) {
      if (r.round != round || r.kind != "engine") continue;
      const Row* common = find(rows, round, "common", nullptr, r.target_kps);
      if (!common || accuracy(*common) <= 0) continue;
      char name[96];
      std::snprintf(name, sizeof name, "%s %.0f KPS accuracy / common approach's", r.mode.c_str(), r.target_kps);
      add(name, "", accuracy(r) / accuracy(*common));
    }
    if (classic) add("Classic 1000 KPS rate error %", "within +-1", classic->rate_error_pct());
    if (const Row* slow = find(rows, round, "engine", "Classic", 100))
      add("Classic 100 KPS thread CPU ms per s", "nearly idle: <= 20", slow->cpu_ms_per_s);
    // Pinning on beside off at the same rate: below 1 it helps this machine, above it hurts.
    const Row* pin = find(rows, round, "engine-pin", "Classic", -1);
    const Row* free = pin ? find(rows, round, "engine", "Classic", pin->target_kps) : nullptr;
    if (pin && free) {
      char name[96];
      std::snprintf(name, sizeof name, "Classic %.0f KPS pinned / not: p99 lateness", pin->target_kps);
      if (free->late_us.p99 > 0) add(name, "< 1 helps", pin->late_us.p99 / free->late_us.p99);
      std::snprintf(name, sizeof name, "Classic %.0f KPS pinned / not: thread CPU", pin->target_kps);
      if (free->cpu_ms_per_s > 0) add(name, "< 1 helps", pin->cpu_ms_per_s / free->cpu_ms_per_s);
      std::snprintf(name, sizeof name, "Classic %.0f KPS pinned / not: rate error %% points", pin->target_kps);
      add(name, "", std::fabs(pin->rate_error_pct()) - std::fabs(free->rate_error_pct()));
    }
    if (const Row* timer = find(rows, round, "timer", nullptr, -1))
      add("timer wake lateness p99 us", "< 980: the engine wakes closer than 1 ms", timer->late_us.p99);
  }
  std::vector<Ratio> out;
  for (const auto& [name, target] : order) out.push_back({name, spread(values[name]), target});
  return out;
}

// [json]
std::string to_json(const Row& r) {
  char buf[1024];
  std::snprintf(buf, sizeof buf,
                "{\"row\":\"%s\",\"mode\":\"%s\",\"target_kps\":%.0f,\"round\":%d,\"seconds\":%.3f,"
                "\"sent\":%llu,\"seen\":%llu,\"achieved_kps\":%.1f,\"accepted_share\":%.5f,"
                "\"rate_error_pct\":%.3f,\"late_p50_us\":%.1f,\"late_p99_us\":%.1f,"
                "\"late_max_us\":%.1f,\"stalls\":%llu,\"cpu_ms_per_s\":%.1f,\"allocs\":%llu,"
                "\"sleep_ms_per_s\":%.1f,\"spin_ms_per_s\":%.1f,\"send_ms_per_s\":%.1f,"
                "\"other_ms_per_s\":%.1f,\"calls_per_s\":%.0f,\"pairs_per_call\":%.2f,"
                "\"rest_cpu_ms_per_s\":%.1f,\"wake_p50_us\":%.1f,\"wake_p99_us\":%.1f,\"pinned\":%d}",
                r.kind.c_str(), r.mode.c_str(), r.target_kps, r.round, r.seconds,
                static_cast<unsigned long long>(r.sent), static_cast<unsigned long long>(r.seen),
                r.achieved_kps(), r.accepted_share(), r.rate_error_pct(), r.late_us.p50,
                r.late_us.p99, r.late_us.max, static_cast<unsigned long long>(r.stalls),
                r.cpu_ms_per_s, static_cast<unsigned long long>(r.allocs), r.split.sleep, r.split.spin,
                r.split.send, r.split.other, r.split.calls_per_s, r.split.pairs_per_call, r.split.rest_cpu,
                r.wake_us.p50, r.wake_us.p99, r.pinned);
  return buf;
}

namespace {

std::string json_spread(const char* name, const Spread& s, int digits) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "\"%s\":[%.*f,%.*f,%.*f]", name, digits, s.median, digits, s.lo, digits, s.hi);
  return buf;
}

}  // namespace

// Medians as [median, min, max] across rounds.
std::string to_json(const Summary& s) {
  char head[256];
  std::snprintf(head, sizeof head, "{\"row\":\"%s\",\"mode\":\"%s\",\"target_kps\":%.0f,\"round\":\"median\",\"rounds\":%d",
                s.first.kind.c_str(), s.first.mode.c_str(), s.first.target_kps, s.error_pct.n);
  std::string j = head;
  const std::pair<const char*, const Spread*> figures[] = {
      {"achieved_kps", &s.achieved}, {"rate_error_pct", &s.error_pct}, {"accepted_pct", &s.accepted_pct},
      {"late_p50_us", &s.p50_us},    {"late_p99_us", &s.p99_us},       {"stalls", &s.stalls},
      {"cpu_ms_per_s", &s.cpu},      {"sleep_ms_per_s", &s.sleep},     {"spin_ms_per_s", &s.spin},
      {"send_ms_per_s", &s.send},    {"other_ms_per_s", &s.other},     {"calls_per_s", &s.calls_per_s},
      {"pairs_per_call", &s.pairs_per_call}, {"rest_cpu_ms_per_s", &s.rest_cpu}, {"wake_p99_us", &s.wake_p99_us}};
  for (const auto& [name, value] : figures) j += "," + json_spread(name, *value, 3);
  j += ",\"allocs\":" + std::to_string(s.allocs) + ",\"pinned_rounds\":" + std::to_string(s.pinned_rounds) + "}";
  return j;
}

std::string to_json(const Ratio& r) {
  return "{\"ratio\":\"" + r.name + "\",\"round\":\"median\",\"rounds\":" + std::to_string(r.value.n) + "," +
         json_spread("value", r.value, 4) + ",\"target\":\"" + r.target + "\"}";
}

// [report]
std::string missed_targets(const Summary& s, double ceiling_kps) {
  std::string miss;
  auto add = [&](const char* what) {
    if (!miss.empty()) miss += ", ";
    miss += what;
  };
  const Row& r = s.first;
  const bool within_ceiling = ceiling_kps > 0 && r.target_kps <= 0.9 * ceiling_kps + 0.5;
  if ((r.kind == "engine" && within_ceiling) || r.kind == "engine-now") {
    if (std::fabs(s.error_pct.median) > 1) add("rate +-1%");
    if (s.accepted_pct.median < 99) add("accepted 99%");
    if (s.allocs > 0) add("no allocation");
  }
  if (r.kind == "engine-max" && s.achieved.median < 0.9 * ceiling_kps) add("top 90% of ceiling");
  return miss;
}

namespace {

std::string range(const Spread& s, const char* format) {
  char lo[32], hi[32];
  std::snprintf(lo, sizeof lo, format, s.lo);
  std::snprintf(hi, sizeof hi, format, s.hi);
  return std::string(lo) + ".." + hi;
}

void print_figures(std::FILE* out, const std::vector<Summary>& sums, double ceiling) {
  std::fprintf(out, "%-10s %-12s %7s %8s %7s %-15s %8s %8s %8s %-17s %6s %7s  %s\n", "row", "mode", "target",
               "achieved", "error%", "(range)", "accept%", "p50 us", "p99 us", "(range)", "stalls", "cpu/s", "targets missed");
  for (const Summary& s : sums) {
    const std::string miss = missed_targets(s, ceiling);
    std::fprintf(out, "%-10s %-12s %7.0f %8.0f %+7.2f %-15s %8.2f %8.1f %8.1f %-17s %6.0f %7.0f  %s\n",
                 s.first.kind.c_str(), s.first.mode.c_str(), s.first.target_kps, s.achieved.median,
                 s.error_pct.median, range(s.error_pct, "%+.2f").c_str(), s.accepted_pct.median, s.p50_us.median,
                 s.p99_us.median, range(s.p99_us, "%.0f").c_str(), s.stalls.median, s.cpu.median,
                 miss.empty() ? "-" : miss.c_str());
  }
}

// Where the engine thread's time went, per second of run (medians): asleep on the timer,
// spinning toward a due time, inside SendInput, and the rest (schedule, stall rule, Adaptive
// Flow, being preempted); beside it the CPU of the rest of the process (the input monitor).
void print_split(std::FILE* out, const std::vector<Summary>& sums) {
  std::fprintf(out, "\nwhere the engine thread's time goes (ms per s of run, medians):\n");
  std::fprintf(out, "%-10s %-12s %7s %8s %8s %8s %8s %9s %10s %9s %9s  %s\n", "row", "mode", "target", "sleep", "spin",
               "send", "other", "calls/s", "pairs/call", "rest cpu", "wake p99", "pinned");
  for (const Summary& s : sums) {
    if (s.first.kind != "engine" && s.first.kind != "engine-max" && s.first.kind != "engine-pin") continue;
    char pinned[32] = "-";
    if (s.first.kind == "engine-pin") std::snprintf(pinned, sizeof pinned, "%d of %d rounds", s.pinned_rounds, s.error_pct.n);
    std::fprintf(out, "%-10s %-12s %7.0f %8.1f %8.1f %8.1f %8.1f %9.0f %10.2f %9.1f %9.0f  %s\n", s.first.kind.c_str(),
                 s.first.mode.c_str(), s.first.target_kps, s.sleep.median, s.spin.median, s.send.median,
                 s.other.median, s.calls_per_s.median, s.pairs_per_call.median, s.rest_cpu.median,
                 s.wake_p99_us.median, pinned);
  }
  std::fprintf(out, "wake p99: how late the thread's timer woke against the time it was armed for, in us\n");
}

}  // namespace

namespace {

// The table's order: ceiling, floor, the engine by mode and rate, at 90% of the ceiling of the
// moment, its top rate, the common approach.
std::vector<Summary> table_order(std::vector<Summary> sums) {
  auto rank = [](const Summary& s) {
    static const char* const kinds[] = {"ceiling", "floor", "timer", "engine", "engine-pin", "engine-now", "engine-max", "common"};
    static const char* const modes[] = {"Classic", "AdaptiveFlow", "FrameSync"};
    int kind = 8, mode = 3;
    for (int i = 0; i < 8; ++i)
      if (s.first.kind == kinds[i]) kind = i;
    for (int i = 0; i < 3; ++i)
      if (s.first.mode == modes[i]) mode = i;
    return std::make_tuple(kind, mode, s.first.target_kps);
  };
  std::stable_sort(sums.begin(), sums.end(), [&](const Summary& a, const Summary& b) { return rank(a) < rank(b); });
  return sums;
}

}  // namespace

void print_report(std::FILE* out, const std::vector<Row>& rows, const Options& options) {
  const std::vector<Summary> sums = table_order(summarize(rows));
  double ceiling = 0;
  for (const Summary& s : sums)
    if (s.first.kind == "ceiling") ceiling = s.achieved.median;

  std::fprintf(out, "medians of %d interleaved round(s) of %.2f s per row, %d busy thread(s) beside; "
                    "ranges are min..max across rounds\n\n", options.rounds, options.seconds, options.load);
  print_figures(out, sums, ceiling);
  print_split(out, sums);
  std::fprintf(out, "\nfigures compared within a round (median, min..max), the goal beside:\n");
  for (const Ratio& r : ratios(rows))
    std::fprintf(out, "  %-52s %7.3f  (%s)%s%s\n", r.name.c_str(), r.value.median, range(r.value, "%.3f").c_str(),
                 r.target.empty() ? "" : "  target ", r.target.c_str());
  std::fprintf(out, "engine-now: the engine at 90%% of the ceiling measured just before it in the same round "
                    "(its target is the rounds' median)\n");
  std::fprintf(out, "targets: rate within +-1%% and accepted >= 99%% up to 90%% of the ceiling; top >= 90%% of "
                    "the ceiling; Classic at 1000 KPS: p99 lateness <= 1.5x and thread CPU <= 0.5x the spin "
                    "floor's; Classic at 100 KPS nearly idle; no allocation per keystroke\n");
  std::fprintf(out, "engine-pin: core isolation on, beside the same row with it off; timer: the engine's timer "
                    "alone, armed for 0.3-0.7 ms again and again\n");
}

}  // namespace ravek::bench
