// Hotkeys and events: how the user's keys reach the application. Every key or button
// change the input monitor reports goes, in this order, to the key sounds, into the event
// queue that the UI thread drains once per frame, and to on_hotkey, which acts at once on
// the monitor thread (start and stop the spam, show or hide the window, lock or release
// the mouse, fire a ball curve). handle_events, on the UI thread, uses the queued presses
// for rebinding hotkeys and the background's key reactions, finishes calibrations and
// samples the Input Lab. The apply functions hand the speed settings to the engine.
//
// The decisions are here; what needs the window, Windows input or a later module is
// reached through g_hooks, whose empty entries are skipped (as in a native test).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace rvapp {

// Which hotkey the next key press will be bound to.
enum RebindTarget : int {
  kRebindNone = 0,
  kRebindStart = 1,    // start_key; no LMB/RMB
  kRebindSpam = 2,     // spam_key; any key or button
  kRebindHide = 3,     // hide_key; no LMB/RMB
  kRebindLock = 4,     // lock_key; no LMB/RMB
  kRebindBall = 7,     // ball_key; no LMB/RMB
  kRebindBallHit = 8,  // the ball's hit key; any key or button, may equal any hotkey
};

inline constexpr uint16_t kKeyEscape = 0x1B;
inline constexpr uint16_t kKeyF2 = 0x71;

// The seams: the window, the mouse lock, the ball worker, the sounds and the background.
// Set them before the input monitor starts: the monitor thread calls the first five.
struct Hooks {
  std::function<void(uint16_t key, bool down)> key_sound;  // the key sounds
  std::function<void()> toggle_hidden;                     // ui::toggle_hidden (posts only)
  std::function<void(bool on)> lock_mouse;                 // the mouse lock, with its refusals
  // The OS half of releasing the lock at once: right button up tagged as ours, cursor
  // unclipped. Called with lock_mutex held.
  std::function<void()> release_mouse;
  std::function<void()> ball_fire;                         // fire the selected ball preset
  std::function<bool()> focused;                           // ui::focused; unset = false
  std::function<void(uint16_t key)> react_key;             // ui::react_key
  std::function<double()> ui_time;                         // the GUI clock, seconds
  std::function<void()> limit_watch;                       // last step of handle_events
};
extern Hooks g_hooks;

// The UI clock: g_hooks.ui_time, or a steady clock when it is unset.
double ui_time();

// Bound to the input monitor: key sound, queue, on_hotkey.
void on_input(uint16_t key, bool down);
// Hotkey actions; monitor thread.
void on_hotkey(uint16_t key, bool down);
// Once per frame on the UI thread: rebinding, key reactions, calibration completion,
// Input Lab sampling, limit watch.
void handle_events();

// Starts rebinding `target`, or cancels when it is already pending.
void rebind(int target);
// Shows `text` in the header for 2.5 s.
void flash(std::string text);

// Push the settings into the engine. While a calibration runs they leave the engine alone
// (the calibration owns it and calls all four when it ends).
void apply_kps();  // also bounds kps to 10..limit()
void apply_curve();
void apply_delivery();
void apply_isolation();

// The speed a run starts at under Smart Ramp; 0 when it does not apply.
float ramp_peak();
// The current upper bound of the selected speed: the calibrated maximum (150 before a
// calibration), twice that with Overdrive.
int limit();
// Mean of the n samples written last into an Input Lab ring (n bounded to 1..100).
float lab_avg(const std::array<float, 100>& ring, int n);
// Whether the game guard and the service let the macro act now.
bool allowed();
// Releases a locked mouse at once: under lock_mutex, the OS half through
// g_hooks.release_mouse, then mouse_locked = false. Nothing happens when it is not locked.
void release_lock();

}  // namespace rvapp
