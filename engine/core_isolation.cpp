#include "core_isolation.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <utility>

namespace ravek {

namespace {

constexpr double kTie = 1e-9;             // loads this close are equal
constexpr double kStayUnpinned = 0.1;     // not pinned yet: stay on the current core unless
                                          // another one is this much quieter
constexpr double kStayPinned = 0.25;      // pinned: moving costs more, so the margin is wider
constexpr double kSwitchAfterSeconds = 3; // ... and must last this long

// Layout of a SYSTEM_CPU_SET_INFORMATION entry (winnt.h), byte offsets.
constexpr size_t kSetSize = 0, kSetType = 4, kSetId = 8, kSetGroup = 12, kSetIndex = 14,
                 kSetCore = 15, kSetEfficiency = 18, kSetFlags = 19, kSetMinBytes = 20;
constexpr uint32_t kCpuSetInformation = 0;
constexpr uint8_t kParked = 0x1, kAllocated = 0x2, kAllocatedToUs = 0x4, kRealTime = 0x8;

template <class T>
T read_at(std::span<const uint8_t> b, size_t at) {
  T v;
  std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}

bool same_core(const Cpu& a, const Cpu& b) { return a.group == b.group && a.core == b.core; }

// The share of time processor p was busy between two samples; a processor missing from
// either sample counts as fully loaded, so it is never preferred.
double processor_load(const Cpu& p, const CpuSample& before, const CpuSample& now) {
  if (p.group >= before.size() || p.group >= now.size() || p.index >= before[p.group].size() ||
      p.index >= now[p.group].size())
    return 1;
  const CpuTimes& a = before[p.group][p.index];
  const CpuTimes& b = now[p.group][p.index];
  const double total = (static_cast<double>(b.kernel) + static_cast<double>(b.user)) -
                       (static_cast<double>(a.kernel) + static_cast<double>(a.user));
  if (total <= 0) return 0;
  const double idle = static_cast<double>(b.idle) - static_cast<double>(a.idle);
  return std::clamp(1 - idle / total, 0.0, 1.0);
}

struct Loads {
  std::vector<double> cpu;   // per entry of the list
  std::vector<double> core;  // the mean over the entry's core
};

// Processor and core loads. The engine's own work does not count against the core it is
// pinned to: otherwise a busy engine would chase itself from core to core.
Loads loads_of(const ChoiceInput& in, const Cpu* current) {
  Loads l;
  for (const Cpu& p : in.cpus) l.cpu.push_back(processor_load(p, *in.before, *in.now));
  for (const Cpu& p : in.cpus) {
    double sum = 0;
    int n = 0;
    for (size_t j = 0; j < in.cpus.size(); ++j) {
      if (!same_core(in.cpus[j], p)) continue;
      sum += l.cpu[j];
      ++n;
    }
    if (in.pinned && current && same_core(p, *current)) sum -= in.own_load;
    l.core.push_back(std::clamp(sum / n, 0.0, 1.0));
  }
  return l;
}

// Indices of the processors the engine may go to: the usable ones of the fastest class
// (performance cores on a hybrid processor) that the process may run on, without processor
// 0's core, which takes most of the system's interrupts, when there are at least two others.
std::vector<size_t> candidates_of(const ChoiceInput& in) {
  int best_class = -1;
  for (const Cpu& p : in.cpus)
    if (p.usable) best_class = std::max<int>(best_class, p.efficiency);
  const bool one_group = in.now->size() == 1;
  std::vector<size_t> out;
  for (size_t i = 0; i < in.cpus.size(); ++i) {
    const Cpu& p = in.cpus[i];
    if (!p.usable || p.efficiency != best_class) continue;
    if (one_group && (p.index >= 64 || !((in.affinity >> p.index) & 1))) continue;
    out.push_back(i);
  }

  const auto zero = std::find_if(in.cpus.begin(), in.cpus.end(),
                                 [](const Cpu& p) { return p.group == 0 && p.index == 0; });
  if (zero == in.cpus.end()) return out;
  std::set<std::pair<uint16_t, uint8_t>> other_cores;
  for (size_t i : out)
    if (!same_core(in.cpus[i], *zero)) other_cores.insert({in.cpus[i].group, in.cpus[i].core});
  if (other_cores.size() >= 2)
    std::erase_if(out, [&](size_t i) { return same_core(in.cpus[i], *zero); });
  return out;
}

// The quietest candidate: lowest core load, then lowest processor load, then the first.
size_t quietest(const std::vector<size_t>& cand, const Loads& l) {
  size_t b = cand.front();
  for (size_t i : cand) {
    const double d = l.core[i] - l.core[b];
    if (d < -kTie || (d <= kTie && l.cpu[i] < l.cpu[b])) b = i;
  }
  return b;
}

CoreChoice publish(const ChoiceInput& in, const Loads& l, size_t k) {
  CoreChoice c;
  const Cpu& chosen = in.cpus[k];
  for (const Cpu& p : in.cpus) {
    if (!p.usable || !same_core(p, chosen)) continue;
    c.first = c.first < 0 ? p.number : std::min(c.first, p.number);
    c.last = std::max(c.last, p.number);
  }
  c.load = static_cast<float>(l.core[k]);
  c.cpu = encode_cpu(chosen);
  return c;
}

}  // namespace

int64_t encode_cpu(const Cpu& c) {
  return (static_cast<int64_t>(c.id) << 24) + (static_cast<int64_t>(c.group) << 8) + c.index;
}

const Cpu* find_cpu(const std::vector<Cpu>& cpus, int64_t code) {
  if (code < 0) return nullptr;
  const auto group = static_cast<uint16_t>((code >> 8) & 0xFFFF);
  const auto index = static_cast<uint8_t>(code & 0xFF);
  for (const Cpu& p : cpus)
    if (p.group == group && p.index == index) return &p;
  return nullptr;
}

std::vector<Cpu> parse_cpu_sets(std::span<const uint8_t> bytes, std::span<const uint32_t> group_sizes) {
  std::vector<Cpu> out;
  size_t at = 0;
  while (bytes.size() - at >= 8) {
    const uint32_t size = read_at<uint32_t>(bytes, at + kSetSize);
    // A size that cannot hold its own header, or runs past the end, leaves no way to
    // find the next entry.
    if (size < 8 || size > bytes.size() - at) break;
    const auto entry = bytes.subspan(at, size);
    at += size;
    if (read_at<uint32_t>(entry, kSetType) != kCpuSetInformation || size < kSetMinBytes) continue;
    Cpu c;
    c.id = read_at<uint32_t>(entry, kSetId);
    c.group = read_at<uint16_t>(entry, kSetGroup);
    c.index = entry[kSetIndex];
    c.core = entry[kSetCore];
    c.efficiency = entry[kSetEfficiency];
    const uint8_t flags = entry[kSetFlags];
    c.usable = !(flags & kParked) && !(flags & kRealTime) && (!(flags & kAllocated) || (flags & kAllocatedToUs));
    int64_t number = c.index;
    for (size_t g = 0; g < c.group && g < group_sizes.size(); ++g) number += group_sizes[g];
    c.number = static_cast<int32_t>(std::min<int64_t>(number, INT32_MAX));
    out.push_back(c);
  }
  return out;
}

double own_load(double cpu_100ns, double wall_100ns) {
  if (!(wall_100ns > 0)) return 0;
  return std::clamp(cpu_100ns / wall_100ns, 0.0, 1.0);
}

CoreChoice CoreChooser::choose(const ChoiceInput& in) {
  const std::vector<size_t> cand = candidates_of(in);
  if (cand.empty()) return {};  // the pending switch is kept for when there are some again
  const Cpu* current = find_cpu(in.cpus, in.current);
  const Loads l = loads_of(in, current);
  const size_t b = quietest(cand, l);

  // s: the best candidate on the current core, if that core still has one.
  std::optional<size_t> s;
  if (current)
    for (size_t i : cand)
      if (same_core(in.cpus[i], *current) && (!s || l.cpu[i] < l.cpu[*s])) s = i;
  if (!s) {
    pending_since_ = -1;
    return publish(in, l, b);
  }

  const double d = l.core[*s] - l.core[b];
  if (!in.pinned) {
    pending_since_ = -1;
    return publish(in, l, d <= kStayUnpinned ? *s : b);
  }
  const size_t c = static_cast<size_t>(current - in.cpus.data());
  if (d <= kStayPinned) {
    pending_since_ = -1;  // the other core is no longer clearly quieter
    return publish(in, l, c);
  }
  if (pending_since_ < 0) pending_since_ = in.t_before;
  if (in.t_now - pending_since_ <= kSwitchAfterSeconds) return publish(in, l, c);
  pending_since_ = -1;
  return publish(in, l, b);
}

std::optional<PinPlan> plan_pin(const std::vector<Cpu>& cpus, int64_t code) {
  const Cpu* k = find_cpu(cpus, code);
  if (!k) return std::nullopt;
  PinPlan plan;
  plan.group = k->group;
  plan.ideal = k->index;
  for (const Cpu& p : cpus) {
    if (same_core(p, *k) && (p.usable || &p == k)) {
      plan.engine_ids.push_back(p.id);
      if (p.index < 64) plan.mask |= uint64_t{1} << p.index;
    } else {
      plan.rest_ids.push_back(p.id);
    }
  }
  return plan;
}

std::optional<CoreChoice> Isolator::cycle(int64_t current, bool pinned) {
  CpuSample now;
  if (!probe_.sample(now)) return std::nullopt;
  const int64_t t = probe_.now_100ns();
  const uint64_t thread = probe_.engine_cpu_time();
  std::optional<CoreChoice> choice;
  if (primed_) {
    ChoiceInput in;
    in.cpus = probe_.cpus();
    in.before = &before_;
    in.now = &now;
    // A thread time that went backwards (the engine's handle appeared meanwhile) is no
    // measurement: the difference is taken signed and clamped.
    in.own_load = own_load(static_cast<double>(thread) - static_cast<double>(thread_before_),
                           static_cast<double>(t - t_before_));
    in.pinned = pinned;
    in.current = current;
    in.affinity = probe_.affinity_mask();
    in.t_before = static_cast<double>(t_before_) / 1e7;
    in.t_now = static_cast<double>(t) / 1e7;
    choice = chooser_.choose(in);
  }
  primed_ = true;
  before_ = std::move(now);
  t_before_ = t;
  thread_before_ = thread;
  return choice;
}

}  // namespace ravek
