// Core isolation on the real system: its newer functions are never imported statically (a
// missing import would stop the program before main, as Wine's lack of some of them
// would), and with isolation on the engine still delivers its keystrokes.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>

#include "core_isolation_win32.h"
#include "input_monitor.h"
#include "spam_engine.h"
#include "xdo_win32.h"

namespace ravek {
namespace {

using namespace std::chrono_literals;

// The functions this executable imports by name, from its import directory.
std::set<std::string> imported_names() {
  const auto* base = reinterpret_cast<const uint8_t*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  std::set<std::string> names;
  for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
    // The original thunks keep the names; the others now hold the resolved addresses.
    const DWORD first = d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk;
    for (auto* t = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + first); t->u1.AddressOfData; ++t) {
      if (IMAGE_SNAP_BY_ORDINAL(t->u1.Ordinal)) continue;
      names.insert(reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + t->u1.AddressOfData)->Name);
    }
  }
  return names;
}

TEST(CoreIsolationWin, TopologyFunctionsAreLookedUpAtRunTime) {
  const std::set<std::string> names = imported_names();
  ASSERT_TRUE(names.count("SendInput")) << "the import walk finds nothing";
  for (const char* late : {"GetSystemCpuSetInformation", "SetThreadSelectedCpuSets", "GetThreadSelectedCpuSets",
                           "SetProcessDefaultCpuSets", "NtQuerySystemInformationEx",
                           "GetLogicalProcessorInformationEx", "SetThreadGroupAffinity", "GetThreadGroupAffinity",
                           "SetThreadIdealProcessorEx", "GetThreadIdealProcessorEx"})
    EXPECT_FALSE(names.count(late)) << late << " is imported statically";
}

// Whatever of the CPU-set list the system gives is consistent: numbers follow the groups,
// and this process may run on at least one listed processor.
TEST(CoreIsolationWin, CpuSetListIsConsistent) {
  const std::vector<Cpu> cpus = cpu_sets();
  if (cpus.empty()) GTEST_SKIP() << "no CPU-set list on this system";
  bool usable = false;
  for (const Cpu& c : cpus) {
    EXPECT_GE(c.number, c.index);
    usable = usable || c.usable;
  }
  EXPECT_TRUE(usable);
}

// The pin keeps the thread on the chosen processor; undoing it gives the thread back the
// affinity it had.
TEST(CoreIsolationWin, PinHoldsTheThreadUntilUndone) {
  const std::vector<Cpu> cpus = cpu_sets();
  if (cpus.size() < 2) GTEST_SKIP() << "needs two processors in the CPU-set list";
  const Cpu& k = cpus.back();
  std::thread([&] {
    ThreadPin pin;
    ASSERT_TRUE(pin.apply(encode_cpu(k)));
    for (int i = 0; i < 200; ++i) {
      SwitchToThread();
      ASSERT_EQ(GetCurrentProcessorNumber(), k.index) << "ran elsewhere after " << i << " switches";
    }
    EXPECT_FALSE(pin.apply(-1));
    DWORD_PTR process = 0, system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    // Setting a mask answers the one before: the thread's own from before the pin.
    EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), process), process);
  }).join();
}

// With isolation on, a run is counted as before, and the pin exists only during runs.
// NOTE: Wine has no per-processor times through NtQuerySystemInformationEx, so there the
//       isolation thread chooses nothing; the test then plays its part and publishes a
//       choice itself, so that the engine's pin is applied all the same.
TEST(CoreIsolationWin, RunWithIsolationStillDelivers) {
  testing::FocusWindow window;
  if (testing::xdo_available()) {
    ASSERT_TRUE(window.focus());
  }
  InputMonitor monitor;
  ASSERT_TRUE(monitor.start(nullptr));
  SpamEngine engine;
  engine.accepted_count = [&] { return monitor.own_seen.load(); };
  engine.set_key(0x87);  // F24: no window reacts to it
  engine.set_kps(300);
  engine.set_isolation(true);
  // Time for the isolation thread's first two samples.
  std::this_thread::sleep_for(2500ms);
  const bool chosen = engine.chosen_cpu.load() >= 0;
  const std::vector<Cpu> cpus = cpu_sets();
  if (!chosen && !cpus.empty()) engine.chosen_cpu = encode_cpu(cpus.back());

  const uint64_t sent0 = engine.sent.load(), seen0 = monitor.own_seen.load();
  engine.start();
  std::this_thread::sleep_for(600ms);
  const bool pinned_during = engine.pinned.load();
  engine.stop();
  for (int i = 0; i < 100 && monitor.own_seen.load() - seen0 < engine.sent.load() - sent0; ++i)
    std::this_thread::sleep_for(10ms);
  const uint64_t sent = engine.sent.load() - sent0, seen = monitor.own_seen.load() - seen0;
  EXPECT_GT(sent, 60u);
  EXPECT_GE(seen, sent * 95 / 100);
  EXPECT_FALSE(engine.pinned.load()) << "the pin outlived the run";
  if (!cpus.empty()) {
    EXPECT_TRUE(pinned_during) << "a core was chosen but the engine was not pinned";
  }
  std::printf("isolation thread: %s; pinned during the run: %s\n",
              chosen ? "chose a core" : "no per-processor times, no choice", pinned_during ? "yes" : "no");

  engine.set_isolation(false);
  EXPECT_EQ(engine.chosen_cpu.load(), -1);
}

}  // namespace
}  // namespace ravek
