// The macro-sound thread's Windows pieces: above-normal priority, the performance counter,
// and naps with millisecond accuracy (quit_wait.h) so that the typing rhythm keeps its
// pace.
#include <windows.h>

#include "macro_sounds.h"
#include "quit_wait.h"

namespace rvapp {

namespace {

class TimerClock final : public SoundClock {
 public:
  TimerClock() {
    QueryPerformanceFrequency(&freq_);
  }

  double now_s() override {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(freq_.QuadPart);
  }

  // Cut short when the program quits: the thread must not hold the exit for the rest of a
  // sentence's pause.
  void wait_ms(int ms) override { nap_ms(ms); }

 private:
  LARGE_INTEGER freq_{};
};

}  // namespace

SoundClock& sound_thread_clock() {
  thread_local TimerClock clock;
  return clock;
}

void raise_sound_thread_priority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL); }

uint32_t sound_seed() { return GetTickCount() | 1u; }

}  // namespace rvapp
