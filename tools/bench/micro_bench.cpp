// Hot paths of the engine, timed natively: sampling the speed curve, one turn of the
// schedule (with a fake clock and injector) and deciding a batch of keystroke records.
#include <benchmark/benchmark.h>

#include <random>

#include "curve.h"
#include "fake_engine_host.h"
#include "keys.h"
#include "spam_run.h"
#include "timer_margin.h"

namespace ravek {
namespace {

void BM_CurveAt(benchmark::State& state) {
  Curve c;
  c.points = curve_preset(CurvePreset::Smooth);
  c.prepare();
  double x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.at(x));
    x += 0.000123;
    if (x > 1) x = 0;
  }
}
BENCHMARK(BM_CurveAt);

// One inner-loop turn at 4000 KPS: spin to the due time, produce, send. With and without
// a time-axis curve and spread, which add the mid-interval correction and two draws.
void BM_ScheduleTurn(benchmark::State& state) {
  auto host = std::make_unique<testing::FakeHost>();
  testing::FakeHost* h = host.get();
  SpamState s(std::move(host));
  s.set_kps(4000);
  if (state.range(0)) {
    Curve c;
    c.enabled = true;
    c.points = curve_preset(CurvePreset::Smooth);
    c.end = CurveEnd::Repeat;
    c.spread = 0.2;
    s.set_curve(c);
  }
  s.running = true;
  std::mt19937 rng(1);
  TimerMargin margin(testing::FakeHost::kFreq, h->fine);
  SpamRun run(s, rng, margin);
  for (auto _ : state) {
    run.turn();
    if (h->batches.size() > 100000) h->batches.clear();
  }
  state.SetItemsProcessed(static_cast<int64_t>(s.sent.load()));
}
BENCHMARK(BM_ScheduleTurn)->Arg(0)->Arg(1);

void BM_BuildBatch(benchmark::State& state) {
  KeystrokePlan plans[32];
  uint16_t key = 0x45;
  for (auto _ : state) {
    for (KeystrokePlan& p : plans) p = keystroke_plan(key, 0x12);
    benchmark::DoNotOptimize(plans);
    key = key == 0x45 ? 1 : 0x45;
  }
}
BENCHMARK(BM_BuildBatch);

}  // namespace
}  // namespace ravek

BENCHMARK_MAIN();
