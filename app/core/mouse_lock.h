// The mouse lock ("Lock mouse"): holds the right mouse button down and pins the cursor to
// the centre of the game's monitor, so that the game camera follows the mouse. Released by
// the lock key, Escape and F2 (hotkeys.cpp), by the game leaving the front (the game
// guard), by the service switching the macro off and at shut-down; every release sends the
// right button up, so no path leaves it down.
//
// All of it runs under g->lock_mutex through the Desktop of game_guard.h.
#pragma once

namespace rvapp {

// Locks or releases the mouse. A lock is refused silently while shutting down, while the
// service keeps the macro off, or with "Only Roblox" on while the game is not in front.
void lock_mouse(bool on);
// The OS half of a release (right button up, cursor freed); the caller holds lock_mutex.
void release_mouse_os();
// Clips the cursor again when Windows dropped the lock's clip; takes lock_mutex.
void keep_clip();
// Points the hotkeys' lock hooks (g_hooks.lock_mouse, g_hooks.release_mouse) here.
void bind_mouse_lock_hooks();

}  // namespace rvapp
