// The game guard: with "Only Roblox" on, the macro and the mouse lock act only while a
// Roblox window is in front. A thread looks at the foreground window 40 times a second,
// publishes roblox_front (and, about once a second, roblox_running), stops a run and
// releases the mouse lock as soon as the game loses the foreground, and puts the lock's
// clip back when Windows drops it.
//
// The decisions are portable and run against a Desktop: the Win32 one (game_guard_win32.cpp)
// or a test's fake. Nothing here includes Windows headers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app.h"

namespace rvapp {

// What the guard and the mouse lock need from the OS. Windows are opaque handles (0 =
// none); texts are UTF-8. Called from the guard thread, the input monitor thread and the
// UI thread, so implementations keep no unguarded state.
class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual uintptr_t foreground() = 0;
  virtual uint32_t window_pid(uintptr_t window) = 0;
  // The lower-case file name of a process's executable; empty when it cannot be opened.
  virtual std::string exe_of(uint32_t pid) = 0;
  // The window's title, at most 64 characters.
  virtual std::string title_of(uintptr_t window) = 0;
  virtual uint32_t own_pid() = 0;
  // Calls `match` with the process of each visible top-level window until it returns true;
  // true when one did.
  virtual bool any_visible_window(const std::function<bool(uint32_t pid)>& match) = 0;

  // The mouse: the monitor of the foreground window (the primary one when there is none).
  virtual LockRect foreground_monitor() = 0;
  virtual void set_cursor(int32_t x, int32_t y) = 0;
  // Clips the cursor to `r`, or frees it when null.
  virtual void clip(const LockRect* r) = 0;
  // The current clip; false when the OS does not say.
  virtual bool clip_rect(LockRect& r) = 0;
  // Injects one right-button press or release carrying tag_lock.
  virtual void right_button(bool down) = 0;

  // Sleeps between the guard's passes.
  virtual void sleep_ms(int ms) = 0;
};

// The desktop every guard and lock call uses: the platform's (null natively: no windows,
// nothing clipped) until a test puts its own in.
Desktop& desktop();
void set_desktop(std::unique_ptr<Desktop> d);
std::unique_ptr<Desktop> make_platform_desktop();

// How an executable and window title count.
struct RobloxMatch {
  bool front = false;    // the game is in front when this window is
  bool running = false;  // this window shows the game runs
};
// `exe` is a lower-case file name. The store version ("windows10universal.exe") counts as
// in front only while its title is exactly "Roblox", and never as running.
RobloxMatch roblox_match(std::string_view exe, std::string_view title);
// The lower-case file name of a full path (after the last \ or /); ASCII letters only are
// lowered, as every executable the guard looks for is plain ASCII.
std::string exe_file_name(std::string_view path);

// What the guard remembers from one pass to the next.
struct GuardMemory {
  uint32_t last_pid = 0;
  bool have_pid = false;
  std::string last_exe;  // of last_pid
  bool last = false;     // the previous answer
  int pass = 0;
};

inline constexpr int kGuardPeriodMs = 25;
inline constexpr int kGuardRunningEvery = 40;  // passes between looks for a running game

// Whether the foreground window is Roblox. The executable is looked up only when the
// window's process changes; the store version's title is read on every pass, since it
// counts only while the title stays "Roblox".
bool is_roblox_window(Desktop& d, uintptr_t window, GuardMemory& m);
// One pass of the guard: publish roblox_front, stop a run and release the lock when the
// game has left the front, re-clip a held lock, and now and then look for a running game.
void guard_pass(GuardMemory& m);
// The guard thread's body: passes every 25 ms until g->quit, then roblox_front = false and
// a held lock released.
void guard_loop();

// Starts the guard thread into g->guard_thread (it ends when g->quit is set).
void start_guard();

}  // namespace rvapp
