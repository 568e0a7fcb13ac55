// The application's life outside its frames: what keeps going while no frame is drawn, and
// the order of shut-down.
//
// A minimised window, or one hidden to the tray with the bar off, draws no frames; yet a
// calibration must still end and hand the engine back, the hotkeys must open again and
// the event queue must be drained. idle_tick, called by a timer on the UI thread, does the
// frames' housekeeping whenever none ran since its last call.
//
// Shut-down (begin_quit, then shut_down) goes input first, then the engine, then the rest:
// once quitting no hotkey starts anything, the user's run ends before the window goes,
// every thread's nap ends at once, and the hooks are cleared only after the input
// monitor's thread, which calls them, has ended.
#pragma once

#include <functional>

namespace rvapp {

// Once every ~100 ms on the UI thread. When no frame ran handle_events since the last
// call: handle_events, the sound settings, and the hotkeys unblocked (a window that draws
// nothing has no text field with the keyboard).
void idle_tick();
inline constexpr int kIdleTickMs = 100;

// The window is closing: from now on hotkeys do nothing, the user's run ends now (a
// calibration's goes on), and every nap ends. Safe to call more than once.
void begin_quit();

// After the frame loop, in this order: begin_quit; a running calibration is waited for
// and its result kept; the engine stops; the input monitor stops; the ball worker, the
// presence, the game guard (releasing a locked mouse), the sound thread and a file dialog
// end; the settings are saved; `release_window` (the window library's end); the hooks
// are cleared. Destroying App afterwards has nothing left to stop but the engine's thread.
void shut_down(const std::function<void()>& release_window);

}  // namespace rvapp
