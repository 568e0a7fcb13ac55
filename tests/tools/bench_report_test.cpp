#include "bench_report.h"

#include <gtest/gtest.h>

namespace ravek::bench {
namespace {

TEST(BenchReport, Percentiles) {
  std::vector<double> none;
  EXPECT_EQ(percentiles(none).max, 0);
  std::vector<double> v;
  for (int i = 100; i >= 1; --i) v.push_back(i);  // unsorted on purpose
  Percentiles p = percentiles(v);
  EXPECT_EQ(p.p50, 50);
  EXPECT_EQ(p.p99, 99);
  EXPECT_EQ(p.max, 100);
  std::vector<double> one{7};
  EXPECT_EQ(percentiles(one).p99, 7);
}

// The rate leaves out the last call's keystrokes: they were sent at the end of the span.
TEST(BenchReport, RateBetweenCalls) {
  EXPECT_DOUBLE_EQ(rate_between(101, 1, 0.0, 1.0), 100);
  EXPECT_EQ(rate_between(5, 1, 1.0, 1.0), 0);   // no span
  EXPECT_EQ(rate_between(1, 1, 0.0, 1.0), 0);   // a single call
}

TEST(BenchReport, TargetsApplyOnlyWithinTheCeiling) {
  Row ok = make_row("engine", "Classic", 1000);
  ok.sent = ok.seen = 1000;
  ok.seconds = 1;
  EXPECT_EQ(missed_targets(ok, 5000), "");

  Row slow = ok;
  slow.sent = 980;
  slow.seen = 900;
  slow.late_us.p99 = 500;
  slow.allocs = 3;
  EXPECT_EQ(missed_targets(slow, 5000), "rate +-1%, accepted 99%, p99 200us, no allocation");
  EXPECT_EQ(missed_targets(slow, 1000), "");  // 1000 KPS is above 90% of this ceiling

  Row top = make_row("engine-max", "Classic", 10000);
  top.sent = 4000;
  top.seconds = 1;
  EXPECT_EQ(missed_targets(top, 5000), "top 90% of ceiling");
  top.sent = 4600;
  EXPECT_EQ(missed_targets(top, 5000), "");
}

TEST(BenchReport, JsonRowHasEveryFigure) {
  Row r = make_row("common", "-", 100);
  r.sent = 50;
  r.seen = 49;
  r.seconds = 0.5;
  const std::string j = to_json(r);
  for (const char* key : {"\"row\":\"common\"", "\"achieved_kps\":100.0", "\"accepted_share\":0.98000",
                          "\"rate_error_pct\":0.000", "\"late_p99_us\"", "\"cpu_ms_per_s\"", "\"allocs\":0"})
    EXPECT_NE(j.find(key), std::string::npos) << key << " in " << j;
  EXPECT_EQ(j.front(), '{');
  EXPECT_EQ(j.back(), '}');
}

}  // namespace
}  // namespace ravek::bench
