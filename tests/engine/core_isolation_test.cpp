// The choice of a core from synthetic topologies and loads, its hysteresis, the CPU-set
// list parser, the pin plan, and the isolation thread on a scripted probe.
#include "core_isolation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "null_host.h"
#include "spam_engine.h"

namespace ravek {
namespace {

using namespace std::chrono_literals;

// `cores` physical cores with `threads` logical processors each, in one group; processor i
// has CPU set id 256 + i.
std::vector<Cpu> topology(int cores, int threads = 1) {
  std::vector<Cpu> out;
  for (int c = 0; c < cores; ++c)
    for (int t = 0; t < threads; ++t) {
      Cpu p;
      p.index = static_cast<uint8_t>(out.size());
      p.id = 256 + p.index;
      p.core = static_cast<uint8_t>(c);
      p.number = p.index;
      out.push_back(p);
    }
  return out;
}

// Two samples one second apart in which processor i was busy loads[i] of the time.
struct Samples {
  CpuSample before, now;
  explicit Samples(const std::vector<double>& loads) {
    before.emplace_back(loads.size());
    auto& n = now.emplace_back();
    for (double l : loads) {
      const auto idle = static_cast<uint64_t>((1 - l) * 1e7), busy = static_cast<uint64_t>(l * 1e7);
      n.push_back({idle, idle, busy});  // kernel time includes idle
    }
  }
};

ChoiceInput input(std::vector<Cpu> cpus, const Samples& s) {
  ChoiceInput in;
  in.cpus = std::move(cpus);
  in.before = &s.before;
  in.now = &s.now;
  in.t_before = 0;
  in.t_now = 1;
  return in;
}

int64_t code_of(const std::vector<Cpu>& cpus, int i) { return encode_cpu(cpus[static_cast<size_t>(i)]); }

TEST(CoreChoice, PicksFromTopologyAndLoad) {
  const struct {
    const char* what;
    std::vector<Cpu> cpus;
    std::vector<double> loads;
    int chosen;  // index into cpus, -1 = none
  } cases[] = {
      // The least loaded core, avoiding processor 0's core while two others remain.
      {"quietest core", topology(4), {0, 0.5, 0.2, 0.4}, 2},
      {"processor 0's core dropped", topology(3), {0, 0.3, 0.3}, 1},
      // With only one other core, processor 0's core stays a candidate.
      {"processor 0's core kept", topology(2), {0, 0.5}, 0},
      // Equal core loads (within 1e-9): the core whose best processor is quieter wins.
      {"tie broken by processor", topology(3, 2), {0, 0, 0.2, 0.2, 0.1, 0.3}, 4},
      // Full ties: the first in the system's list.
      {"full tie", topology(4), {0, 0.3, 0.3, 0.3}, 1},
      {"nothing usable", [] { auto t = topology(2); for (Cpu& p : t) p.usable = false; return t; }(),
       {0, 0}, -1},
  };
  for (const auto& c : cases) {
    const Samples s(c.loads);
    CoreChooser chooser;
    const CoreChoice got = chooser.choose(input(c.cpus, s));
    EXPECT_EQ(got.cpu, c.chosen < 0 ? -1 : code_of(c.cpus, c.chosen)) << c.what;
    if (c.chosen < 0) {
      EXPECT_EQ(got.first, -1) << c.what;
      EXPECT_EQ(got.last, -1) << c.what;
    }
  }
}

// On a hybrid processor only the fastest efficiency class is ever chosen, however idle the
// efficient cores are.
TEST(CoreChoice, HybridKeepsToPerformanceCores) {
  std::vector<Cpu> cpus = topology(6);
  for (int i = 0; i < 6; ++i) cpus[static_cast<size_t>(i)].efficiency = i < 3 ? 1 : 0;
  const Samples s({0.9, 0.6, 0.7, 0, 0, 0});
  CoreChooser chooser;
  EXPECT_EQ(chooser.choose(input(cpus, s)).cpu, code_of(cpus, 1));
}

// With one processor group, processors outside the process affinity mask are not chosen.
TEST(CoreChoice, RespectsTheAffinityMask) {
  const auto cpus = topology(4);
  const Samples s({0, 0.5, 0, 0.5});
  ChoiceInput in = input(cpus, s);
  in.affinity = 0b1011;  // processor 2, the quietest but for 0, is not ours
  CoreChooser chooser;
  EXPECT_EQ(chooser.choose(in).cpu, code_of(cpus, 1));
}

// The published range spans the chosen core's usable processors, and its load is the
// core's mean.
TEST(CoreChoice, PublishesTheCoreRangeAndLoad) {
  std::vector<Cpu> cpus = topology(3, 2);
  const Samples s({0.5, 0.5, 0.9, 0.9, 0.1, 0.3});
  CoreChooser chooser;
  CoreChoice got = chooser.choose(input(cpus, s));
  EXPECT_EQ(got.cpu, code_of(cpus, 4));
  EXPECT_EQ(got.first, 4);
  EXPECT_EQ(got.last, 5);
  EXPECT_NEAR(got.load, 0.2, 1e-6);
  cpus[5].usable = false;
  got = chooser.choose(input(cpus, s));
  EXPECT_EQ(got.first, 4);
  EXPECT_EQ(got.last, 4);
}

// Not pinned: the current core is kept unless another is more than 0.1 quieter.
TEST(CoreChoice, UnpinnedStaysWithinPointOne) {
  const auto cpus = topology(3);
  CoreChooser chooser;
  const Samples close({0, 0.35, 0.3});
  ChoiceInput in = input(cpus, close);
  in.current = code_of(cpus, 1);
  EXPECT_EQ(chooser.choose(in).cpu, code_of(cpus, 1));
  const Samples far({0, 0.45, 0.3});
  in = input(cpus, far);
  in.current = code_of(cpus, 1);
  EXPECT_EQ(chooser.choose(in).cpu, code_of(cpus, 2));
}

// Pinned: a core 0.2 quieter never causes a move; one 0.3 quieter does once it has been so
// for more than 3 s, counted from the sample before it was first seen.
TEST(CoreChoice, PinnedMovesOnlyForALastingClearGain) {
  const auto cpus = topology(3);
  const Samples slight({0, 0.5, 0.3}), clear({0, 0.5, 0.2});
  const auto at = [&](const Samples& s, double t) {
    ChoiceInput in = input(cpus, s);
    in.pinned = true;
    in.current = code_of(cpus, 1);
    in.t_before = t - 1;
    in.t_now = t;
    return in;
  };
  CoreChooser chooser;
  for (double t = 1; t <= 10; ++t) EXPECT_EQ(chooser.choose(at(slight, t)).cpu, code_of(cpus, 1)) << t;
  for (double t = 11; t <= 13; ++t) EXPECT_EQ(chooser.choose(at(clear, t)).cpu, code_of(cpus, 1)) << t;
  EXPECT_EQ(chooser.choose(at(clear, 14)).cpu, code_of(cpus, 2));

  // A gap in the gain starts the wait afresh.
  CoreChooser again;
  again.choose(at(clear, 1));
  again.choose(at(clear, 2));
  again.choose(at(slight, 3));
  EXPECT_EQ(again.choose(at(clear, 4)).cpu, code_of(cpus, 1));
  EXPECT_EQ(again.choose(at(clear, 6)).cpu, code_of(cpus, 1));
  EXPECT_EQ(again.choose(at(clear, 7)).cpu, code_of(cpus, 2));
}

// The engine's own work does not count against the core it is pinned to.
TEST(CoreChoice, OwnLoadIsNotHeldAgainstThePinnedCore) {
  const auto cpus = topology(3, 2);
  const Samples s({0, 0, 1.0, 0, 0.3, 0.3});  // core 1: 0.5 of which the engine is 0.6 of one
  ChoiceInput in = input(cpus, s);
  in.current = code_of(cpus, 2);
  in.pinned = true;
  in.own_load = 0.6;
  CoreChooser chooser;
  const CoreChoice got = chooser.choose(in);
  EXPECT_EQ(got.cpu, code_of(cpus, 2));
  EXPECT_NEAR(got.load, 0.2, 1e-6);
  in.pinned = false;  // unpinned, the same load is someone else's: 0.2 more than core 2
  EXPECT_EQ(chooser.choose(in).cpu, code_of(cpus, 4));
}

// A processor missing from a sample counts as fully loaded.
TEST(CoreChoice, MissingProcessorCountsAsBusy) {
  const auto cpus = topology(2);
  Samples s({0.5, 0});
  s.now[0].resize(1);  // processor 1, idle before, is not in the newer sample
  CoreChooser chooser;
  EXPECT_EQ(chooser.choose(input(cpus, s)).cpu, code_of(cpus, 0));
}

TEST(CoreIsolation, OwnLoadIsAClampedShare) {
  EXPECT_DOUBLE_EQ(own_load(5e6, 1e7), 0.5);
  EXPECT_DOUBLE_EQ(own_load(2e7, 1e7), 1.0);
  EXPECT_DOUBLE_EQ(own_load(-5, 1e7), 0.0);
  EXPECT_DOUBLE_EQ(own_load(5e6, 0), 0.0);
}

// One SYSTEM_CPU_SET_INFORMATION entry as Windows lays it out (32 bytes).
std::vector<uint8_t> cpu_set_entry(uint32_t id, uint16_t group, uint8_t index, uint8_t core, uint8_t eff,
                                   uint8_t flags, uint32_t type = 0, uint32_t size = 32) {
  std::vector<uint8_t> e(size < 32 ? 32 : size, 0);
  std::memcpy(&e[0], &size, 4);
  std::memcpy(&e[4], &type, 4);
  std::memcpy(&e[8], &id, 4);
  std::memcpy(&e[12], &group, 2);
  e[14] = index;
  e[15] = core;
  e[18] = eff;
  e[19] = flags;
  e.resize(size);
  return e;
}

TEST(CoreIsolation, ParsesTheCpuSetList) {
  std::vector<uint8_t> buf;
  const auto add = [&](std::vector<uint8_t> e) { buf.insert(buf.end(), e.begin(), e.end()); };
  add(cpu_set_entry(256, 0, 0, 0, 1, 0));
  add(cpu_set_entry(257, 0, 1, 0, 1, 0x1));       // parked
  add(cpu_set_entry(0, 0, 0, 0, 0, 0, 7, 24));    // another kind of entry: skipped
  add(cpu_set_entry(258, 1, 0, 1, 0, 0x2));       // allocated to another process
  add(cpu_set_entry(259, 1, 1, 1, 0, 0x2 | 0x4)); // allocated to us
  add(cpu_set_entry(260, 1, 2, 2, 0, 0x8));       // real-time
  const uint32_t groups[] = {2, 3};
  const std::vector<Cpu> cpus = parse_cpu_sets(buf, groups);
  ASSERT_EQ(cpus.size(), 5u);
  EXPECT_EQ(cpus[0].id, 256u);
  EXPECT_EQ(cpus[0].efficiency, 1);
  EXPECT_TRUE(cpus[0].usable);
  EXPECT_FALSE(cpus[1].usable);
  EXPECT_FALSE(cpus[2].usable);
  EXPECT_TRUE(cpus[3].usable);
  EXPECT_FALSE(cpus[4].usable);
  EXPECT_EQ(cpus[3].group, 1);
  EXPECT_EQ(cpus[3].core, 1);
  EXPECT_EQ(cpus[3].number, 3);  // index 1 after group 0's two processors

  // A damaged size ends the walk instead of running past the buffer or in place.
  for (uint32_t bad : {0u, 4u, 1000u}) {
    std::vector<uint8_t> b = cpu_set_entry(256, 0, 0, 0, 0, 0);
    std::vector<uint8_t> damaged = cpu_set_entry(300, 0, 2, 0, 0, 0);
    std::memcpy(&damaged[0], &bad, 4);
    b.insert(b.end(), damaged.begin(), damaged.end());
    EXPECT_EQ(parse_cpu_sets(b, groups).size(), 1u) << bad;
  }
}

TEST(CoreIsolation, PinPlanSplitsTheCoreFromTheRest) {
  std::vector<Cpu> cpus = topology(3, 2);
  cpus[3].usable = false;  // the chosen core's sibling is parked
  const auto plan = plan_pin(cpus, code_of(cpus, 2));
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->engine_ids, (std::vector<uint32_t>{258}));
  EXPECT_EQ(plan->rest_ids, (std::vector<uint32_t>{256, 257, 259, 260, 261}));
  EXPECT_EQ(plan->mask, 0b100u);
  EXPECT_EQ(plan->ideal, 2);
  // The choice itself always belongs to the engine's set.
  cpus[2].usable = false;
  EXPECT_EQ(plan_pin(cpus, code_of(cpus, 2))->engine_ids, (std::vector<uint32_t>{258}));
  EXPECT_FALSE(plan_pin(cpus, -1));
  EXPECT_FALSE(plan_pin(cpus, (int64_t{999} << 24) | (7 << 8)));  // not in the list
}

// A probe that plays back a script of processor loads, one entry per sample.
class ScriptedProbe : public CpuProbe {
 public:
  explicit ScriptedProbe(std::vector<Cpu> cpus) : cpus_(std::move(cpus)) { acc_.resize(cpus_.size()); }
  bool available() override { return true; }
  bool sample(CpuSample& out) override {
    if (fail_next) {
      fail_next = false;
      return false;
    }
    out.assign(1, acc_);
    for (size_t i = 0; i < acc_.size(); ++i) {
      const double l = i < loads.size() ? loads[i] : 0;
      acc_[i].idle += static_cast<uint64_t>((1 - l) * 1e7);
      acc_[i].kernel += static_cast<uint64_t>((1 - l) * 1e7);
      acc_[i].user += static_cast<uint64_t>(l * 1e7);
    }
    ++samples;
    return true;
  }
  std::vector<Cpu> cpus() override { return cpus_; }
  uint64_t engine_cpu_time() override { return 0; }
  uint64_t affinity_mask() override { return ~0ull; }
  int64_t now_100ns() override { return t += 10'000'000; }

  std::vector<double> loads;
  bool fail_next = false;
  std::atomic<int> samples{0};

 private:
  std::vector<Cpu> cpus_;
  std::vector<CpuTimes> acc_;
  int64_t t = 0;
};

TEST(CoreIsolation, IsolatorChoosesFromTheSecondSampleOn) {
  ScriptedProbe probe(topology(4));
  probe.loads = {0, 0.4, 0.1, 0.3};
  Isolator iso(probe);
  EXPECT_FALSE(iso.cycle(-1, false)) << "one sample is no load yet";
  probe.fail_next = true;
  EXPECT_FALSE(iso.cycle(-1, false)) << "a failed query chooses nothing";
  const auto c = iso.cycle(-1, false);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->cpu, encode_cpu(topology(4)[2]));
}

// An engine host whose isolation thread reads a scripted probe.
class ProbeHost : public EngineHost {
 public:
  explicit ProbeHost(ScriptedProbe*& probe) : inner_(make_null_host()), probe_(probe) {}
  int64_t freq() const override { return inner_->freq(); }
  int64_t now() override { return inner_->now(); }
  void signal() override { inner_->signal(); }
  void wait_signal() override { inner_->wait_signal(); }
  void sleep_ticks(int64_t t) override { inner_->sleep_ticks(t); }
  void spin_until(int64_t d) override { inner_->spin_until(d); }
  void load_key(uint16_t k) override { inner_->load_key(k); }
  uint32_t send(uint32_t p, double d) override { return inner_->send(p, d); }
  bool send_release() override { return inner_->send_release(); }
  bool frame_timing(int64_t& p, int64_t& v) override { return inner_->frame_timing(p, v); }
  std::unique_ptr<CpuProbe> make_cpu_probe() override {
    auto p = std::make_unique<ScriptedProbe>(topology(4));
    p->loads = {0, 0.4, 0.1, 0.3};
    probe_ = p.get();
    return p;
  }

 private:
  std::unique_ptr<EngineHost> inner_;
  ScriptedProbe*& probe_;
};

// Turning isolation on starts the thread, which publishes a choice after its second
// sample; turning it off ends the thread and clears what it published.
TEST(CoreIsolation, SetIsolationRunsAndEndsTheThread) {
  ScriptedProbe* probe = nullptr;
  SpamEngine engine(std::make_unique<ProbeHost>(probe));
  engine.set_isolation(true);
  ASSERT_TRUE(probe);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (engine.chosen_cpu.load() < 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  EXPECT_EQ(engine.chosen_cpu.load(), encode_cpu(topology(4)[2]));
  EXPECT_EQ(engine.core_first.load(), 2);
  EXPECT_EQ(engine.core_last.load(), 2);
  EXPECT_NEAR(engine.core_load.load(), 0.1, 1e-6);

  engine.set_isolation(false);
  EXPECT_EQ(engine.chosen_cpu.load(), -1);
  EXPECT_EQ(engine.core_first.load(), -1);
  EXPECT_EQ(engine.core_last.load(), -1);
  EXPECT_EQ(engine.core_load.load(), 0);
  const int samples = probe->samples;
  std::this_thread::sleep_for(1200ms);
  EXPECT_EQ(probe->samples.load(), samples) << "the thread still samples";
  engine.set_isolation(true);  // on again after off: a fresh thread
  engine.set_isolation(true);  // unchanged: nothing happens
}

}  // namespace
}  // namespace ravek
