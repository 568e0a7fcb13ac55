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
  std::function<bool(const std::string& text)> copy_text;  // the clipboard; unset = false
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

// The application's hands on the engine: every change of its key, settings or running
// state goes through these. While a calibration owns the engine they leave it alone; the
// values stay in App and the calibration's completion hands them all over.
void apply_kps();  // kps at least 10; the engine runs at run_kps()
// The rate the engine runs the macro at: the chosen speed, held to limit(). The two differ
// while a lowered limit is below the speed the player chose.
float run_kps();
void apply_curve();
void apply_delivery();
void apply_isolation();
void apply_key();  // spam_key
// A run of the user's macro; false when a calibration owns the engine. Any thread.
bool start_engine();
void stop_engine();
// Whether a calibration owns the engine (from its start until the engine is handed back).
bool calibration_owns_engine();
// The user's macro runs (the calibration's steps do not count).
bool macro_running();
// The Hold/Toggle switch: ends a run of the macro, then changes the mode and saves.
void set_toggle_mode(bool toggle);

// Whether rebinding `target` would take `key`: no LMB/RMB where they are not allowed, no
// key another hotkey holds (`others`: start, spam, hide, lock, ball, in RebindTarget
// order), and only codes a key or button can send (1..254).
bool binding_allowed(int target, uint16_t key, const std::array<uint16_t, 5>& others);
// Keys read from a file (settings.ini, a profile) obey the same rules: a key rebinding
// would refuse falls back to its binding's default; should a default then meet a key
// kept from the file, every hotkey goes back to its default. The ball's hit key falls
// back to the left button.
void settle_hotkeys();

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
