#include "bench_report.h"

#include <gtest/gtest.h>

#include <map>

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

Summary one(const Row& r) { return summarize({r}).front(); }

TEST(BenchReport, TargetsApplyOnlyWithinTheCeiling) {
  Row ok = make_row("engine", "Classic", 1000);
  ok.sent = ok.seen = 1000;
  ok.seconds = 1;
  EXPECT_EQ(missed_targets(one(ok), 5000), "");

  Row slow = ok;
  slow.sent = 980;
  slow.seen = 900;
  slow.late_us.p99 = 500;
  slow.allocs = 3;
  EXPECT_EQ(missed_targets(one(slow), 5000), "rate +-1%, accepted 99%, no allocation");
  EXPECT_EQ(missed_targets(one(slow), 1000), "");  // 1000 KPS is above 90% of this ceiling

  Row top = make_row("engine-max", "Classic", 10000);
  top.sent = 4000;
  top.seconds = 1;
  EXPECT_EQ(missed_targets(one(top), 5000), "top 90% of ceiling");
  top.sent = 4600;
  EXPECT_EQ(missed_targets(one(top), 5000), "");
}

// Figures of the same row across rounds: the median (the middle two averaged for an even
// count) and the range; rows keep the order of their first appearance.
TEST(BenchReport, SummariesTakeMediansAcrossRounds) {
  EXPECT_EQ(spread({}).n, 0);
  const Spread odd = spread({5, 1, 3});
  EXPECT_EQ(odd.median, 3);
  EXPECT_EQ(odd.lo, 1);
  EXPECT_EQ(odd.hi, 5);
  EXPECT_EQ(spread({4, 1, 3, 10}).median, 3.5);

  std::vector<Row> rows;
  const double achieved[] = {990, 1000, 1030};  // error -1%, 0%, +3%
  for (int round = 0; round < 3; ++round) {
    Row c = make_row("ceiling", "-", 0);
    c.round = round;
    c.sent = 5000;
    c.seconds = 1;
    rows.push_back(c);
    Row e = make_row("engine", "Classic", 1000);
    e.round = round;
    e.measured_kps = achieved[round];
    e.sent = e.seen = 1000;
    e.late_us.p99 = 100.0 * (round + 1);
    rows.push_back(e);
  }
  const std::vector<Summary> sums = summarize(rows);
  ASSERT_EQ(sums.size(), 2u);
  EXPECT_EQ(sums[0].first.kind, "ceiling");
  EXPECT_EQ(sums[1].error_pct.n, 3);
  EXPECT_NEAR(sums[1].error_pct.median, 0, 1e-9);
  EXPECT_NEAR(sums[1].error_pct.lo, -1, 1e-9);
  EXPECT_NEAR(sums[1].error_pct.hi, 3, 1e-9);
  EXPECT_EQ(sums[1].p99_us.median, 200);
  EXPECT_EQ(missed_targets(sums[1], 5000), "");  // the median is within +-1%
}

// Rows at 90% of the ceiling of the moment ask for a different rate each round: they are one
// row (by mode), its target the rounds' median, and the targets always apply to them.
TEST(BenchReport, RowsAtTheCeilingOfTheMomentGroupByMode) {
  std::vector<Row> rows;
  const double asked[] = {5000, 8000, 6000};
  for (int round = 0; round < 3; ++round)
    for (const char* mode : {"Classic", "FrameSync"}) {
      Row e = make_row("engine-now", mode, asked[round]);
      e.round = round;
      e.measured_kps = asked[round] * (mode[0] == 'C' ? 1.0 : 0.95);
      e.sent = e.seen = 1000;
      rows.push_back(e);
    }
  const std::vector<Summary> sums = summarize(rows);
  ASSERT_EQ(sums.size(), 2u);
  EXPECT_EQ(sums[0].first.key(), "engine-now/Classic/90%");
  EXPECT_EQ(sums[0].first.target_kps, 6000);
  EXPECT_EQ(sums[0].error_pct.n, 3);
  EXPECT_EQ(missed_targets(sums[0], 1000), "") << "whatever the first ceiling was";
  EXPECT_EQ(missed_targets(sums[1], 1000), "rate +-1%");
}

// Ratios pair rows of the same round: a slow round of both rows gives the same ratio as a
// fast one, which is why rows are interleaved.
TEST(BenchReport, RatiosPairRowsOfTheSameRound) {
  std::vector<Row> rows;
  const double ceilings[] = {5000, 2500};
  for (int round = 0; round < 2; ++round) {
    Row c = make_row("ceiling", "-", 0);
    c.round = round;
    c.measured_kps = ceilings[round];
    Row f = make_row("floor", "-", 1000);
    f.round = round;
    f.late_us.p50 = 2;
    f.late_us.p99 = 40.0 * (round + 1);
    f.cpu_ms_per_s = 1000;
    Row top = make_row("engine-max", "Classic", 10000);
    top.round = round;
    top.measured_kps = 0.92 * ceilings[round];
    Row classic = make_row("engine", "Classic", 1000);
    classic.round = round;
    classic.measured_kps = 1000;
    classic.late_us.p50 = 3;
    classic.late_us.p99 = 48.0 * (round + 1);
    classic.cpu_ms_per_s = 250.0 * (round + 1);
    Row common = make_row("common", "-", 1000);
    common.round = round;
    common.measured_kps = 500;
    for (const Row& r : {c, f, top, classic, common}) rows.push_back(r);
  }
  const std::vector<Ratio> got = ratios(rows);
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0].name, "engine top rate / ceiling");
  EXPECT_NEAR(got[0].value.lo, 0.92, 1e-9);
  EXPECT_NEAR(got[0].value.hi, 0.92, 1e-9);
  EXPECT_NEAR(got[1].value.median, 1.2, 1e-9);  // p99 over the floor's
  EXPECT_NEAR(got[2].value.median, 1.5, 1e-9);  // p50
  EXPECT_NEAR(got[3].value.median, 0.375, 1e-9);  // the thread's CPU over the floor's
  EXPECT_NEAR(got[4].value.median, 2.0, 1e-9);  // 100% accuracy over 50%
  EXPECT_EQ(got[3].target, "<= 0.5");
  EXPECT_EQ(got[5].name, "Classic 1000 KPS rate error %");
  EXPECT_EQ(got[5].target, "within +-1");
  const std::string j = to_json(got[0]);
  EXPECT_NE(j.find("\"value\":[0.9200,0.9200,0.9200]"), std::string::npos) << j;
  EXPECT_NE(to_json(summarize(rows).front()).find("\"round\":\"median\""), std::string::npos);

  // A reference measured again after the row compared with it counts as the mean of the two.
  Row again = make_row("ceiling", "-", 0);
  again.round = 1;
  again.measured_kps = 2100;  // the first was 2500: the mean, 2300, is what the top rate is over
  Row floor_again = make_row("floor", "-", 1000);
  floor_again.round = 1;
  floor_again.late_us = {2, 160, 200};  // the first had a p99 of 80
  floor_again.cpu_ms_per_s = 1000;
  rows.push_back(again);
  rows.push_back(floor_again);
  const std::vector<Ratio> both = ratios(rows);
  EXPECT_NEAR(both[0].value.hi, 0.92 * 2500 / 2300, 1e-9);
  EXPECT_NEAR(both[1].value.lo, 96.0 / 120, 1e-9);
}

// The rows the cost of a steady rate is judged by: the thread's CPU at 100 KPS, pinning on
// over off at the same rate in the same round, and the timer's own lateness, each with its
// goal beside; a pinned row without its unpinned twin gives no comparison.
TEST(BenchReport, SteadyRateFigures) {
  std::vector<Row> rows;
  for (int round = 0; round < 3; ++round) {
    Row slow = make_row("engine", "Classic", 100);
    slow.cpu_ms_per_s = 5.0 + round;
    Row free = make_row("engine", "Classic", 500);
    free.late_us.p99 = 100;
    free.cpu_ms_per_s = 200;
    free.measured_kps = 499;
    Row pin = make_row("engine-pin", "Classic", 500);
    pin.late_us.p99 = 50.0 * (round + 1);
    pin.cpu_ms_per_s = 300;
    pin.measured_kps = 497;
    pin.pinned = round == 0 ? 0 : 1;
    Row timer = make_row("timer", "-", 0);
    timer.late_us = {400, 900 + 10.0 * round, 2000};
    for (Row* r : {&slow, &free, &pin, &timer}) {
      r->round = round;
      rows.push_back(*r);
    }
  }
  Row lone = make_row("engine-pin", "Classic", 300);  // its twin did not run
  lone.round = 3;
  lone.late_us.p99 = 70;
  rows.push_back(lone);
  std::map<std::string, Ratio> got;
  for (const Ratio& r : ratios(rows)) got[r.name] = r;
  ASSERT_EQ(got.size(), 5u);
  EXPECT_NEAR(got["Classic 100 KPS thread CPU ms per s"].value.median, 6, 1e-9);
  EXPECT_EQ(got["Classic 100 KPS thread CPU ms per s"].target, "nearly idle: <= 20");
  EXPECT_NEAR(got["Classic 500 KPS pinned / not: p99 lateness"].value.median, 1.0, 1e-9);
  EXPECT_NEAR(got["Classic 500 KPS pinned / not: p99 lateness"].value.hi, 1.5, 1e-9);
  EXPECT_NEAR(got["Classic 500 KPS pinned / not: thread CPU"].value.median, 1.5, 1e-9);
  EXPECT_NEAR(got["Classic 500 KPS pinned / not: rate error % points"].value.median, 0.4, 1e-9);
  EXPECT_NEAR(got["timer wake lateness p99 us"].value.median, 910, 1e-9);
  const std::vector<Summary> sums = summarize(rows);
  EXPECT_EQ(sums[2].first.key(), "engine-pin/Classic/500");
  EXPECT_EQ(sums[2].pinned_rounds, 2);
  EXPECT_NE(to_json(rows[2]).find("\"pinned\":0"), std::string::npos) << to_json(rows[2]);
  EXPECT_NE(to_json(sums[2]).find("\"pinned_rounds\":2"), std::string::npos);
}

TEST(BenchReport, Options) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
    double seconds;
    int rounds, load;
  };
  const Case cases[] = {
      {{"bench"}, true, 2, 5, 0},
      {{"bench", "--seconds", "0.3", "--rounds", "2", "--load", "3"}, true, 0.3, 2, 3},
      {{"bench", "--rounds", "0"}, false, 0, 0, 0},
      {{"bench", "--seconds", "100"}, false, 0, 0, 0},
      {{"bench", "--load", "-1"}, false, 0, 0, 0},
      {{"bench", "--load"}, false, 0, 0, 0},
      {{"bench", "--fast"}, false, 0, 0, 0},
      {{"bench", "--only", ","}, false, 0, 0, 0},
      {{"bench", "--only"}, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Options o;
    std::string error;
    const bool ok = parse_options(static_cast<int>(c.args.size()), c.args.data(), o, error);
    EXPECT_EQ(ok, c.ok) << c.args.size() << " " << error;
    if (!ok || !c.ok) continue;
    EXPECT_EQ(o.seconds, c.seconds);
    EXPECT_EQ(o.rounds, c.rounds);
    EXPECT_EQ(o.load, c.load);
  }
}

// --only keeps the rows whose key holds one of the listed texts; without it every row runs.
TEST(BenchReport, OnlySelectsRowsByKey) {
  std::vector<const char*> args = {"bench", "--only", "engine-max,FrameSync/4000,,ceiling"};
  Options o;
  std::string error;
  ASSERT_TRUE(parse_options(static_cast<int>(args.size()), args.data(), o, error)) << error;
  EXPECT_EQ(o.only, (std::vector<std::string>{"engine-max", "FrameSync/4000", "ceiling"}));
  const struct {
    Row row;
    bool runs;
  } cases[] = {
      {make_row("engine-max", "Classic", 9000), true},
      {make_row("engine", "FrameSync", 4000), true},
      {make_row("engine", "FrameSync", 1000), false},
      {make_row("ceiling", "-", 0), true},
      {make_row("common", "-", 4000), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(selected(o, c.row.key()), c.runs) << c.row.key();
    EXPECT_TRUE(selected(Options{}, c.row.key()));
  }
}

TEST(BenchReport, JsonRowHasEveryFigure) {
  Row r = make_row("common", "-", 100);
  r.sent = 50;
  r.seen = 49;
  r.seconds = 0.5;
  const std::string j = to_json(r);
  for (const char* key : {"\"row\":\"common\"", "\"wake_p99_us\"", "\"pinned\":-1", "\"achieved_kps\":100.0", "\"accepted_share\":0.98000",
                          "\"rate_error_pct\":0.000", "\"late_p99_us\"", "\"round\":0", "\"send_ms_per_s\"", "\"cpu_ms_per_s\"", "\"allocs\":0"})
    EXPECT_NE(j.find(key), std::string::npos) << key << " in " << j;
  EXPECT_EQ(j.front(), '{');
  EXPECT_EQ(j.back(), '}');
}

}  // namespace
}  // namespace ravek::bench
