// The naps of the application's threads between their passes (the game guard's 25 ms, the
// macro sounds' rhythm), which quitting cuts short: once wake_waits is called every nap
// in progress returns at once and every later one returns immediately, so no thread keeps
// the program (and a run of the macro) alive at exit for the rest of its wait.
//
// Platform pieces: quit_wait_win32.cpp (a high-resolution waitable timer beside one event),
// quit_wait_null.cpp (a condition variable).
#pragma once

namespace rvapp {

// Sleeps `ms` milliseconds with millisecond accuracy where the system allows; false when
// cut short (or not begun) because the program quits.
bool nap_ms(int ms);
// Ends every nap now and later, until rearm_waits.
void wake_waits();
// A new application record sleeps normally again (tests build one after another).
void rearm_waits();

}  // namespace rvapp
