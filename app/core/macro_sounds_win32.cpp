// The macro-sound thread's Windows pieces: above-normal priority, the performance counter,
// and waits on a high-resolution waitable timer so that the typing rhythm keeps
// millisecond accuracy.
//
// NOTE: the high-resolution timer flag is Windows 10 1803 and later; where the timer cannot
//       be made or set, the wait falls back to Sleep with the same milliseconds.
#include <windows.h>

#include "macro_sounds.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace rvapp {

namespace {

class TimerClock final : public SoundClock {
 public:
  TimerClock() {
    QueryPerformanceFrequency(&freq_);
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  }
  ~TimerClock() override {
    if (timer_) CloseHandle(timer_);
  }
  TimerClock(const TimerClock&) = delete;
  TimerClock& operator=(const TimerClock&) = delete;

  double now_s() override {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(freq_.QuadPart);
  }

  void wait_ms(int ms) override {
    if (ms <= 0) return;
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(ms) * 10000;  // relative, 100 ns units
    if (timer_ && SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
      WaitForSingleObject(timer_, INFINITE);
      return;
    }
    Sleep(static_cast<DWORD>(ms));
  }

 private:
  LARGE_INTEGER freq_{};
  HANDLE timer_ = nullptr;
};

}  // namespace

SoundClock& sound_thread_clock() {
  thread_local TimerClock clock;
  return clock;
}

void raise_sound_thread_priority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL); }

uint32_t sound_seed() { return GetTickCount() | 1u; }

}  // namespace rvapp
