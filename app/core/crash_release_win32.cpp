// The unhandled-exception filter that lets go of held input (crash_release.h).
//
// NOTE: the filter returns EXCEPTION_EXECUTE_HANDLER: the process ends at once with the
//       exception's code. Searching on would start a debugger (under Wine, winedbg), which
//       could keep the dead program, and the right button's release, waiting.
#include <windows.h>

#include "app.h"
#include "crash_release.h"
#include "keys.h"
#include "keystroke_win32.h"

namespace rvapp {

namespace {

void release_key(uint16_t key) {
  INPUT down{}, up{};
  ravek::make_keystroke(key, down, up);
  SendInput(1, &up, sizeof up);
}

LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
  release_held_input();
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void release_held_input() {
  App* a = g;
  if (!a) return;
  if (a->mouse_locked.exchange(false)) {
    // The game guard re-clips a lock it still sees; held for good, its mutex keeps it from
    // doing so once more before the process is gone (a thread that crashed holding it
    // leaves it taken: then only a short wait).
    for (int i = 0; i < 50 && !a->lock_mutex.try_lock(); ++i) Sleep(1);
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    in.mi.dwExtraInfo = ravek::tag_lock;
    SendInput(1, &in, sizeof in);
    ClipCursor(nullptr);
  }
  // A batch or a shot cut short may have left its press without its release.
  if (a->engine.running) release_key(a->engine.key);
  if (a->ball.busy) release_key(a->ball.hit_key);
}

void install_crash_release() { SetUnhandledExceptionFilter(on_crash); }

}  // namespace rvapp
