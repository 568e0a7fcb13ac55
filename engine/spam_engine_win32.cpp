// Windows engine host: the performance counter, a high-resolution waitable timer plus an
// auto-reset wake event, SendInput from a prebuilt record buffer, and the desktop's
// composition timing for Frame Sync, and core isolation's pin and probe. Only OS calls live
// here; decisions are in spam_run and core_isolation.
#include <windows.h>
#include <dwmapi.h>
#include <immintrin.h>
#include <mmsystem.h>

#include <atomic>

#include "core_isolation_win32.h"
#include "keystroke_win32.h"
#include "proc_win32.h"
#include "spam_engine.h"
#include "trail.h"

namespace ravek {

namespace {

// NOTE: Newer flags and functions are spelled out here and resolved at run time: older
// Windows and Wine lack some of them, and a static import of a missing one aborts start-up.
constexpr DWORD kTimerHighResolution = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION

struct PowerThrottlingState {
  ULONG version;
  ULONG control_mask;
  ULONG state_mask;
};
constexpr int kProcessPowerThrottling = 4;  // PROCESS_INFORMATION_CLASS value
constexpr ULONG kThrottleExecutionSpeed = 0x1, kThrottleIgnoreTimerResolution = 0x4;

using SetProcessInformationFn = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);
using DwmTimingFn = HRESULT(WINAPI*)(HWND, DWM_TIMING_INFO*);

int64_t qpc() {
  LARGE_INTEGER v;
  QueryPerformanceCounter(&v);
  return v.QuadPart;
}

// The counter frequency never changes while the system runs, so it is read once.
int64_t qpf() {
  static const int64_t f = [] {
    LARGE_INTEGER v;
    QueryPerformanceFrequency(&v);
    return v.QuadPart;
  }();
  return f;
}

// Keyboard and timer throttling of background processes would stretch our intervals.
void opt_out_of_power_throttling() {
  auto fn = find_proc<SetProcessInformationFn>(L"kernel32.dll", "SetProcessInformation");
  if (!fn) return;
  PowerThrottlingState s{1, kThrottleExecutionSpeed | kThrottleIgnoreTimerResolution, 0};
  fn(GetCurrentProcess(), kProcessPowerThrottling, &s, sizeof s);
}

class Win32Host final : public EngineHost {
 public:
  Win32Host() {
    opt_out_of_power_throttling();
    wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, kTimerHighResolution, TIMER_ALL_ACCESS);
    if (timer_) diag::note_path(diag::Edge::timer, "high-resolution timer");
    if (!timer_) {
      diag::note_path(diag::Edge::timer, "plain timer at 1 ms", "high-resolution timer", HRESULT_FROM_WIN32(GetLastError()));
      // Without a high-resolution timer, a plain one is only as fine as the system tick.
      timeBeginPeriod(1);
      coarse_timer_ = true;
      timer_ = CreateWaitableTimerW(nullptr, FALSE, nullptr);
    }
    dwm_timing_ = find_proc<DwmTimingFn>(LoadLibraryW(L"dwmapi.dll"), "DwmGetCompositionTimingInfo");
  }

  ~Win32Host() override {
    if (HANDLE h = thread_handle_.load()) CloseHandle(h);
    if (timer_) CloseHandle(timer_);
    if (wake_) CloseHandle(wake_);
    if (coarse_timer_) timeEndPeriod(1);
    // dwmapi stays loaded: the window host uses it too, and unloading a system library
    // while the process runs gains nothing.
  }

  void on_thread_start() override {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    HANDLE self = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self,
                    THREAD_QUERY_LIMITED_INFORMATION, FALSE, 0);
    thread_handle_ = self;
  }

  int64_t freq() const override { return qpf(); }
  int64_t now() override { return qpc(); }
  void signal() override { SetEvent(wake_); }
  void wait_signal() override { WaitForSingleObject(wake_, INFINITE); }

  void sleep_ticks(int64_t ticks) override {
    LARGE_INTEGER due;
    due.QuadPart = -(ticks * 10'000'000 / qpf());  // relative, 100 ns units
    if (due.QuadPart >= 0) return;
    SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE);
    HANDLE both[2] = {wake_, timer_};
    WaitForMultipleObjects(2, both, FALSE, INFINITE);
  }

  bool fine_timer() const override { return !coarse_timer_; }

  void spin_until(int64_t due) override {
    while (qpc() < due) _mm_pause();
  }

  void load_key(uint16_t key) override {
    for (uint32_t i = 0; i < kBatchPairs; ++i) make_keystroke(key, batch_[2 * i], batch_[2 * i + 1]);
  }

  uint32_t send(uint32_t pairs, double) override {
    return SendInput(pairs * 2, batch_, sizeof(INPUT));
  }

  bool send_release() override { return SendInput(1, &batch_[1], sizeof(INPUT)) == 1; }

  bool frame_timing(int64_t& period, int64_t& vblank) override {
    if (!dwm_timing_) return false;
    DWM_TIMING_INFO info{};
    info.cbSize = sizeof info;
    if (FAILED(dwm_timing_(nullptr, &info)) || info.qpcRefreshPeriod == 0) return false;
    period = static_cast<int64_t>(info.qpcRefreshPeriod);
    vblank = static_cast<int64_t>(info.qpcVBlank);
    return true;
  }

  bool apply_pin(int64_t cpu) override { return pin_.apply(cpu); }

  std::unique_ptr<CpuProbe> make_cpu_probe() override { return make_win32_cpu_probe(thread_handle_); }

 private:
  HANDLE wake_ = nullptr;
  HANDLE timer_ = nullptr;
  // Read by the isolation thread for the engine thread's CPU time.
  std::atomic<HANDLE> thread_handle_{nullptr};
  ThreadPin pin_;
  bool coarse_timer_ = false;
  DwmTimingFn dwm_timing_ = nullptr;
  INPUT batch_[2 * kBatchPairs]{};
};

}  // namespace

std::unique_ptr<EngineHost> make_platform_host() { return std::make_unique<Win32Host>(); }

}  // namespace ravek
