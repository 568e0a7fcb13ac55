#include "bench_report.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace ravek::bench {

Percentiles percentiles(std::vector<double>& v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  auto at = [&](double q) {
    const size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size()))) ;
    return v[std::min(v.size() - 1, i == 0 ? 0 : i - 1)];
  };
  return {at(0.5), at(0.99), v.back()};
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

std::string to_json(const Row& r) {
  char buf[768];
  std::snprintf(buf, sizeof buf,
                "{\"row\":\"%s\",\"mode\":\"%s\",\"target_kps\":%.0f,\"seconds\":%.3f,"
                "\"sent\":%llu,\"seen\":%llu,\"achieved_kps\":%.1f,\"accepted_share\":%.5f,"
                "\"rate_error_pct\":%.3f,\"late_p50_us\":%.1f,\"late_p99_us\":%.1f,"
                "\"late_max_us\":%.1f,\"stalls\":%llu,\"cpu_ms_per_s\":%.1f,\"allocs\":%llu}",
                r.kind.c_str(), r.mode.c_str(), r.target_kps, r.seconds,
                static_cast<unsigned long long>(r.sent), static_cast<unsigned long long>(r.seen),
                r.achieved_kps(), r.accepted_share(), r.rate_error_pct(), r.late_us.p50,
                r.late_us.p99, r.late_us.max, static_cast<unsigned long long>(r.stalls),
                r.cpu_ms_per_s, static_cast<unsigned long long>(r.allocs));
  return buf;
}

std::string missed_targets(const Row& r, double ceiling_kps) {
  std::string miss;
  auto add = [&](const char* what) {
    if (!miss.empty()) miss += ", ";
    miss += what;
  };
  const bool within_ceiling = ceiling_kps > 0 && r.target_kps <= 0.9 * ceiling_kps + 0.5;
  if (r.kind == "engine" && within_ceiling) {
    if (std::fabs(r.rate_error_pct()) > 1) add("rate +-1%");
    if (r.accepted_share() < 0.99) add("accepted 99%");
    if (r.mode == "Classic" && r.target_kps == 1000 && r.late_us.p99 > 200) add("p99 200us");
    if (r.allocs > 0) add("no allocation");
  }
  if (r.kind == "engine-max" && r.achieved_kps() < 0.9 * ceiling_kps) add("top 90% of ceiling");
  return miss;
}

void print_report(std::FILE* out, const std::vector<Row>& rows) {
  double ceiling = 0;
  for (const Row& r : rows)
    if (r.kind == "ceiling") ceiling = r.achieved_kps();

  std::fprintf(out, "%-10s %-13s %8s %10s %8s %9s %9s %9s %9s %6s %8s %6s  %s\n", "row", "mode",
               "target", "achieved", "error%", "accepted", "p50 us", "p99 us", "max us",
               "stalls", "cpu ms/s", "allocs", "targets missed");
  for (const Row& r : rows) {
    const std::string miss = missed_targets(r, ceiling);
    std::fprintf(out, "%-10s %-13s %8.0f %10.0f %+8.2f %8.2f%% %9.1f %9.1f %9.1f %6llu %8.1f %6llu  %s\n",
                 r.kind.c_str(), r.mode.c_str(), r.target_kps, r.achieved_kps(), r.rate_error_pct(),
                 r.accepted_share() * 100, r.late_us.p50, r.late_us.p99, r.late_us.max,
                 static_cast<unsigned long long>(r.stalls), r.cpu_ms_per_s,
                 static_cast<unsigned long long>(r.allocs), miss.empty() ? "-" : miss.c_str());
  }

  // Accuracy = 100% - |rate error|; the ratio says how much closer to the asked rate the
  // engine stays than the common approach, per rate.
  std::map<double, double> common_accuracy;
  for (const Row& r : rows)
    if (r.kind == "common") common_accuracy[r.target_kps] = std::max(0.0, 100 - std::fabs(r.rate_error_pct()));
  std::fprintf(out, "\nengine accuracy / common-approach accuracy (100%% - |rate error|):\n");
  for (const Row& r : rows) {
    auto it = common_accuracy.find(r.target_kps);
    if (r.kind != "engine" || it == common_accuracy.end()) continue;
    const double engine = std::max(0.0, 100 - std::fabs(r.rate_error_pct()));
    std::fprintf(out, "  %-13s at %6.0f KPS: %6.2f%% / %6.2f%% = %.2fx\n", r.mode.c_str(), r.target_kps,
                 engine, it->second, it->second > 0 ? engine / it->second : 0.0);
  }
  for (const Row& r : rows)
    if (r.kind == "engine-max" && ceiling > 0)
      std::fprintf(out, "engine top rate / ceiling: %.0f / %.0f = %.1f%% (target >= 90%%)\n",
                   r.achieved_kps(), ceiling, 100 * r.achieved_kps() / ceiling);
  std::fprintf(out, "targets: rate within +-1%% and accepted >= 99%% up to 90%% of the ceiling; "
                    "p99 <= 200 us at 1000 KPS Classic; top >= 90%% of the ceiling; no allocation "
                    "per keystroke\n");
}

}  // namespace ravek::bench
