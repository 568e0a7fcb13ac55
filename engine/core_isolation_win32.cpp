// Core isolation's OS calls: NtQuerySystemInformationEx for per-processor times, the
// CPU-set list, thread times and affinity, and the calls that pin a thread. Only
// translation happens here; the choice is CoreChooser's.
#include <windows.h>

#include "core_isolation_win32.h"

#include <algorithm>
#include <vector>

#include "proc_win32.h"
#include "trail.h"

namespace ravek {

namespace {

constexpr int kSystemProcessorPerformanceInformation = 8;

// SYSTEM_PROCESSOR_PERFORMANCE_INFORMATION (winternl.h); kernel time includes idle.
struct ProcessorPerformance {
  LARGE_INTEGER idle, kernel, user, dpc, interrupt;
  ULONG interrupt_count;
};

// Every processor-topology function, looked up once. A missing one is null.
struct CpuApi {
  LONG(NTAPI* query_ex)(int, void*, ULONG, void*, ULONG, ULONG*) = nullptr;
  BOOL(WINAPI* get_cpu_sets)(void*, ULONG, ULONG*, HANDLE, ULONG) = nullptr;
  BOOL(WINAPI* set_thread_cpu_sets)(HANDLE, const ULONG*, ULONG) = nullptr;
  BOOL(WINAPI* set_process_cpu_sets)(HANDLE, const ULONG*, ULONG) = nullptr;
  WORD(WINAPI* group_count)() = nullptr;
  DWORD(WINAPI* processor_count)(WORD) = nullptr;
  BOOL(WINAPI* get_group_affinity)(HANDLE, GROUP_AFFINITY*) = nullptr;
  BOOL(WINAPI* set_group_affinity)(HANDLE, const GROUP_AFFINITY*, GROUP_AFFINITY*) = nullptr;
  BOOL(WINAPI* get_ideal)(HANDLE, PROCESSOR_NUMBER*) = nullptr;
  BOOL(WINAPI* set_ideal)(HANDLE, PROCESSOR_NUMBER*, PROCESSOR_NUMBER*) = nullptr;
};

const CpuApi& cpu_api() {
  static const CpuApi api = [] {
    CpuApi a;
    const HMODULE k32 = GetModuleHandleW(L"kernel32.dll");
    a.query_ex = find_proc<decltype(a.query_ex)>(L"ntdll.dll", "NtQuerySystemInformationEx");
    a.get_cpu_sets = find_proc<decltype(a.get_cpu_sets)>(k32, "GetSystemCpuSetInformation");
    a.set_thread_cpu_sets = find_proc<decltype(a.set_thread_cpu_sets)>(k32, "SetThreadSelectedCpuSets");
    a.set_process_cpu_sets = find_proc<decltype(a.set_process_cpu_sets)>(k32, "SetProcessDefaultCpuSets");
    a.group_count = find_proc<decltype(a.group_count)>(k32, "GetActiveProcessorGroupCount");
    a.processor_count = find_proc<decltype(a.processor_count)>(k32, "GetActiveProcessorCount");
    a.get_group_affinity = find_proc<decltype(a.get_group_affinity)>(k32, "GetThreadGroupAffinity");
    a.set_group_affinity = find_proc<decltype(a.set_group_affinity)>(k32, "SetThreadGroupAffinity");
    a.get_ideal = find_proc<decltype(a.get_ideal)>(k32, "GetThreadIdealProcessorEx");
    a.set_ideal = find_proc<decltype(a.set_ideal)>(k32, "SetThreadIdealProcessorEx");
    if (a.get_cpu_sets && a.set_thread_cpu_sets) diag::note_path(diag::Edge::isolation, "CPU sets");
    else diag::note_path(diag::Edge::isolation, "affinity masks", "CPU sets", HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
    return a;
  }();
  return api;
}

// The active processor count of every group; one group of all processors where the group
// functions are missing.
std::vector<uint32_t> group_sizes() {
  const CpuApi& api = cpu_api();
  std::vector<uint32_t> sizes;
  if (api.group_count && api.processor_count) {
    for (WORD g = 0, n = api.group_count(); g < n; ++g) sizes.push_back(api.processor_count(g));
  } else {
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    sizes.push_back(si.dwNumberOfProcessors);
  }
  return sizes;
}

int64_t qpc_100ns() {
  LARGE_INTEGER c, f;
  QueryPerformanceCounter(&c);
  QueryPerformanceFrequency(&f);
  // Split so that the product cannot overflow after a long uptime.
  return c.QuadPart / f.QuadPart * 10'000'000 + c.QuadPart % f.QuadPart * 10'000'000 / f.QuadPart;
}

// CPU set ids as the API takes them (ULONG is 32 bits on Windows, but its own type).
std::vector<ULONG> ulongs(const std::vector<uint32_t>& ids) { return {ids.begin(), ids.end()}; }

uint64_t filetime(const FILETIME& t) { return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; }

class Win32CpuProbe final : public CpuProbe {
 public:
  explicit Win32CpuProbe(const std::atomic<void*>& engine_thread) : engine_thread_(engine_thread) {}

  void on_thread_start() override { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL); }
  bool available() override { return cpu_api().query_ex != nullptr; }

  bool sample(CpuSample& out) override {
    out.clear();
    for (const uint32_t n : group_sizes()) {
      std::vector<ProcessorPerformance> recs(std::max<uint32_t>(n, 1));
      USHORT group = static_cast<USHORT>(out.size());
      ULONG returned = 0;
      const ULONG bytes = static_cast<ULONG>(recs.size() * sizeof(ProcessorPerformance));
      if (cpu_api().query_ex(kSystemProcessorPerformanceInformation, &group, sizeof group, recs.data(), bytes,
                             &returned) < 0)
        return false;
      auto& times = out.emplace_back();
      for (size_t i = 0; i < std::min<size_t>(returned / sizeof(ProcessorPerformance), n); ++i)
        times.push_back({static_cast<uint64_t>(recs[i].idle.QuadPart), static_cast<uint64_t>(recs[i].kernel.QuadPart),
                         static_cast<uint64_t>(recs[i].user.QuadPart)});
    }
    return true;
  }

  std::vector<Cpu> cpus() override { return cpu_sets(); }

  uint64_t engine_cpu_time() override {
    const HANDLE h = engine_thread_.load();
    FILETIME created, exited, kernel, user;
    if (!h || !GetThreadTimes(h, &created, &exited, &kernel, &user)) return 0;
    return filetime(kernel) + filetime(user);
  }

  uint64_t affinity_mask() override {
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return ~uint64_t{0};
    return process;
  }

  int64_t now_100ns() override { return qpc_100ns(); }

 private:
  const std::atomic<void*>& engine_thread_;
};

}  // namespace

std::unique_ptr<CpuProbe> make_win32_cpu_probe(const std::atomic<void*>& engine_thread) {
  return std::make_unique<Win32CpuProbe>(engine_thread);
}

std::vector<Cpu> cpu_sets() {
  const CpuApi& api = cpu_api();
  if (!api.get_cpu_sets) return {};
  // First call: the size; second: the list for this process.
  ULONG length = 0;
  api.get_cpu_sets(nullptr, 0, &length, GetCurrentProcess(), 0);
  if (length == 0) return {};
  std::vector<uint8_t> buffer(length);
  if (!api.get_cpu_sets(buffer.data(), length, &length, GetCurrentProcess(), 0)) return {};
  buffer.resize(std::min<size_t>(length, buffer.size()));
  const std::vector<uint32_t> sizes = group_sizes();
  return parse_cpu_sets(buffer, sizes);
}

bool ThreadPin::apply(int64_t cpu) {
  const std::optional<PinPlan> plan = cpu >= 0 ? plan_pin(cpu_sets(), cpu) : std::nullopt;
  if (!plan) {
    undo();
    return false;
  }
  const CpuApi& api = cpu_api();
  const HANDLE self = GetCurrentThread();
  if (!pinned_) {
    GROUP_AFFINITY before{};
    saved_ = api.get_group_affinity && api.get_group_affinity(self, &before);
    saved_mask_ = before.Mask;
    saved_group_ = before.Group;
    PROCESSOR_NUMBER ideal{};
    saved_ideal_ = api.get_ideal && api.get_ideal(self, &ideal);
    saved_ideal_group_ = ideal.Group;
    saved_ideal_number_ = ideal.Number;
  }
  pinned_ = true;  // from here on something may need undoing

  bool held = false;
  if (api.set_group_affinity) {
    GROUP_AFFINITY to{};
    to.Mask = static_cast<KAFFINITY>(plan->mask);
    to.Group = plan->group;
    held = api.set_group_affinity(self, &to, nullptr) != FALSE;
  }
  if (api.set_ideal) {
    PROCESSOR_NUMBER n{};
    n.Group = plan->group;
    n.Number = plan->ideal;
    api.set_ideal(self, &n, nullptr);
  }
  if (api.set_thread_cpu_sets) {
    const std::vector<ULONG> ids = ulongs(plan->engine_ids);
    const bool sets = api.set_thread_cpu_sets(self, ids.data(), static_cast<ULONG>(ids.size()));
    const uint32_t code = sets ? 0 : HRESULT_FROM_WIN32(GetLastError());
    diag::note_path(diag::Edge::isolation, sets ? "CPU sets" : "affinity masks", sets ? "" : "CPU sets", code);
    held = sets || held;
  }
  // The application's other threads default to every other processor.
  if (api.set_process_cpu_sets) {
    const std::vector<ULONG> ids = ulongs(plan->rest_ids);
    api.set_process_cpu_sets(GetCurrentProcess(), ids.data(), static_cast<ULONG>(ids.size()));
  }
  return held;
}

void ThreadPin::undo() {
  if (!pinned_) return;
  const CpuApi& api = cpu_api();
  const HANDLE self = GetCurrentThread();
  if (api.set_process_cpu_sets) api.set_process_cpu_sets(GetCurrentProcess(), nullptr, 0);
  if (api.set_thread_cpu_sets) api.set_thread_cpu_sets(self, nullptr, 0);
  if (saved_ && api.set_group_affinity) {
    GROUP_AFFINITY to{};
    to.Mask = static_cast<KAFFINITY>(saved_mask_);
    to.Group = saved_group_;
    api.set_group_affinity(self, &to, nullptr);
  }
  if (saved_ideal_ && api.set_ideal) {
    PROCESSOR_NUMBER n{};
    n.Group = saved_ideal_group_;
    n.Number = saved_ideal_number_;
    api.set_ideal(self, &n, nullptr);
  }
  pinned_ = saved_ = saved_ideal_ = false;
}

}  // namespace ravek
