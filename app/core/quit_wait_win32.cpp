// Naps on Windows: each thread waits on a high-resolution waitable timer of its own and on
// the one event that wake_waits sets.
//
// NOTE: Sleep is only as fine as the system tick (15.6 ms by default); the high-resolution
//       timer flag (Windows 10 1803 and later) gives millisecond waits. Where the timer
//       cannot be made or set, the nap waits on the event alone with the same milliseconds.
#include <windows.h>

#include "quit_wait.h"

namespace rvapp {

namespace {

constexpr DWORD kHighResolution = 0x2;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION

HANDLE quit_event() {
  static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // manual reset
  return event;
}

class Timer {
 public:
  Timer() { handle = CreateWaitableTimerExW(nullptr, nullptr, kHighResolution, TIMER_ALL_ACCESS); }
  ~Timer() {
    if (handle) CloseHandle(handle);
  }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  HANDLE handle = nullptr;
};

}  // namespace

bool nap_ms(int ms) {
  HANDLE quit = quit_event();
  if (quit && WaitForSingleObject(quit, 0) == WAIT_OBJECT_0) return false;
  if (ms <= 0) return true;
  thread_local Timer timer;
  LARGE_INTEGER due;
  due.QuadPart = -10000LL * ms;  // relative, 100 ns units
  if (timer.handle && quit && SetWaitableTimer(timer.handle, &due, 0, nullptr, nullptr, FALSE)) {
    const HANDLE both[2] = {quit, timer.handle};
    return WaitForMultipleObjects(2, both, FALSE, static_cast<DWORD>(ms) + 50) != WAIT_OBJECT_0;
  }
  if (quit) return WaitForSingleObject(quit, static_cast<DWORD>(ms)) != WAIT_OBJECT_0;
  Sleep(static_cast<DWORD>(ms));
  return true;
}

void wake_waits() {
  if (HANDLE quit = quit_event()) SetEvent(quit);
}

void rearm_waits() {
  if (HANDLE quit = quit_event()) ResetEvent(quit);
}

}  // namespace rvapp
