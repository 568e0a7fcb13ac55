// The mouse lock, under lock_mutex, through the guard's Desktop.
#include "mouse_lock.h"

#include <mutex>

#include "app.h"
#include "game_guard.h"
#include "hotkeys.h"

namespace rvapp {

void release_mouse_os() {
  Desktop& d = desktop();
  d.right_button(false);
  d.clip(nullptr);
}

void lock_mouse(bool on) {
  App& a = *g;
  std::lock_guard lock(a.lock_mutex);
  if (on == a.mouse_locked) return;
  if (on) {
    if (a.quit || a.macro_off || (a.only_roblox && !a.roblox_front)) return;
    Desktop& d = desktop();
    const LockRect m = d.foreground_monitor();
    const int32_t cx = static_cast<int32_t>((static_cast<int64_t>(m.left) + m.right) / 2);
    const int32_t cy = static_cast<int32_t>((static_cast<int64_t>(m.top) + m.bottom) / 2);
    a.lock_rect = {cx, cy, cx + 1, cy + 1};
    d.set_cursor(cx, cy);
    d.clip(&a.lock_rect);
    d.right_button(true);
  } else {
    release_mouse_os();
  }
  a.mouse_locked = on;
}

void keep_clip() {
  App& a = *g;
  std::lock_guard lock(a.lock_mutex);
  if (!a.mouse_locked) return;
  Desktop& d = desktop();
  LockRect now;
  const LockRect& want = a.lock_rect;
  if (d.clip_rect(now) && now.left == want.left && now.top == want.top && now.right == want.right &&
      now.bottom == want.bottom)
    return;
  d.clip(&want);
}

void bind_mouse_lock_hooks() {
  g_hooks.lock_mouse = lock_mouse;
  g_hooks.release_mouse = release_mouse_os;
}

}  // namespace rvapp
