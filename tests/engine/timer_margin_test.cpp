// The margin the engine wakes before a due time: learned from the timer's lateness, fixed
// where the timer is coarse.
#include "timer_margin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "fake_engine_host.h"

namespace ravek {
namespace {

using testing::FakeHost;
constexpr double F = FakeHost::kFreq;

double ticks(double us) { return us * F / 1e6; }
double us(double ticks) { return ticks * 1e6 / F; }

struct MarginCase {
  const char* what;
  bool fine;
  std::vector<std::pair<int, double>> wakes;  // so many wakes, each so late (us), in order
  double margin_us;
};

class MarginTable : public ::testing::TestWithParam<MarginCase> {};

TEST_P(MarginTable, FollowsTheTimer) {
  const MarginCase& c = GetParam();
  TimerMargin m(FakeHost::kFreq, c.fine);
  for (const auto& [n, late_us] : c.wakes)
    for (int i = 0; i < n; ++i) m.observe(ticks(late_us));
  EXPECT_NEAR(us(m.margin()), c.margin_us, 1e-6);
  // The rule for arming is the margin and a fifth of a millisecond: with the fixed margin
  // exactly the 1.2 ms it always was.
  EXPECT_NEAR(us(m.sleep_above()), c.margin_us + 200, 1e-6);
  EXPECT_EQ(m.adaptive(), c.margin_us < 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarginTable,
    ::testing::Values(
        // Without a high-resolution timer nothing is learned.
        MarginCase{"coarse_host", false, {{256, 10}}, 1000},
        // A few wakes say nothing yet.
        MarginCase{"too_few_wakes", true, {{31, 10}}, 1000},
        MarginCase{"enough_wakes", true, {{32, 100}}, 120},
        // However punctual the timer, the last 50 us are spun.
        MarginCase{"floor", true, {{256, 0}}, 50},
        // The 99th percentile: two late wakes in 256 are the timer's rare hiccups...
        MarginCase{"top_percent_ignored", true, {{254, 100}, {2, 5000}}, 120},
        // ... a third is not.
        MarginCase{"beyond_the_top_percent", true, {{253, 100}, {3, 400}}, 420},
        // A timer as late as the fixed margin is coarse: the margin stays fixed.
        MarginCase{"coarse_by_measure", true, {{256, 1500}}, 1000},
        MarginCase{"just_below_fixed", true, {{256, 970}}, 990},
        // The window slides: a timer that got better is trusted again.
        MarginCase{"old_wakes_slide_out", true, {{256, 800}, {256, 100}}, 120},
        // A timer that got worse is followed as soon as it passes the top percent.
        MarginCase{"worse_is_followed", true, {{256, 100}, {3, 600}}, 620}),
    [](const ::testing::TestParamInfo<MarginCase>& i) { return std::string(i.param.what); });

// The window's percentile is kept in a sorted copy updated wake by wake; it must be the same
// as sorting the last 256 wakes each time, whatever their order, repeats and outliers.
TEST(TimerMargin, PercentileOfTheLastWakes) {
  TimerMargin m(FakeHost::kFreq, true);
  std::mt19937 rng(7);
  std::exponential_distribution<double> jitter(1 / 80.0);
  std::vector<double> all;
  for (int i = 0; i < 3000; ++i) {
    double late = std::round(jitter(rng));  // repeats are common
    if (rng() % 50 == 0) late += 3000;         // and so are outliers
    if (i > 1500 && i < 1800) late = 200;      // a stretch of one value
    m.observe(ticks(late));
    all.push_back(ticks(late));
    const size_t n = std::min<size_t>(all.size(), TimerMargin::kWindow);
    if (n < TimerMargin::kMinWakes) {
      ASSERT_LT(m.lateness(), 0) << i;
      continue;
    }
    std::vector<double> last(all.end() - static_cast<ptrdiff_t>(n), all.end());
    std::sort(last.begin(), last.end());
    const size_t rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(n)));
    ASSERT_DOUBLE_EQ(m.lateness(), last[rank - 1]) << i;
  }
}

// The probe feeds the margin from short sleeps, stops when asked, and learns nothing from a
// sleep a signal cut short or from a timer that is not a high-resolution one.
TEST(TimerMargin, ProbeMeasuresTheTimer) {
  FakeHost host;
  host.fine = true;
  host.timer_late = static_cast<int64_t>(ticks(80));
  TimerMargin m(FakeHost::kFreq, true);
  probe_timer(host, m, [] { return false; });
  EXPECT_EQ(m.wakes(), 32u);
  EXPECT_NEAR(us(m.margin()), 100, 1e-6);

  FakeHost cut;
  cut.fine = true;
  cut.late_script = {-100, 0, -5, 0};  // the first and third woke early: a signal
  TimerMargin m2(FakeHost::kFreq, true);
  int asked = 0;
  probe_timer(cut, m2, [&] { return ++asked > 4; });
  EXPECT_EQ(cut.sleeps, 4);
  EXPECT_EQ(m2.wakes(), 2u);

  FakeHost coarse;
  TimerMargin m3(FakeHost::kFreq, false);
  probe_timer(coarse, m3, [] { return false; });
  EXPECT_EQ(coarse.sleeps, 0);
}

}  // namespace
}  // namespace ravek
