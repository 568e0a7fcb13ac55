// The window host: one borderless, DPI-aware main window per process, its Direct3D 11
// device and swap chain, the Dear ImGui context, the notification-area icon and the frame
// loop. Also renders frames to PNG files without showing the window ("--shot",
// "--motion"), which is how the screens are tested.
//
// Only toggle_hidden, preview_hide, set_height and close may be called off the UI thread:
// they just post a message to the window.
#pragma once

#include <cstdint>
#include <functional>

#include "scale.h"
#include "tunables.h"

namespace ui {

struct WindowDesc {
  const wchar_t* title = L"";
  int width = 0;            // client size in unscaled units
  int height = 0;
  float drag_height = 0;    // band at the top that drags the window
  float drag_right = 0;     // right end of that band that stays client area
  // dwExtraInfo of the program's own injected input: the interface never reacts to it.
  uint32_t own_input_tag = 0;
};

// Parses the host's options, creates the window, the device, the swap chain and the GUI
// context. False when any of them fails; the caller reports it and exits.
bool init(const WindowDesc& desc, int argc, char** argv);
// Calls `frame` once per frame (between ImGui::NewFrame and ImGui::Render) until the
// window closes or shot/motion mode has written its frames.
void run(const std::function<void()>& frame);
void shutdown();

bool focused();
void close();
void minimize();
void toggle_hidden();
void preview_hide();
void set_height(int unscaled_height);
// Keeps the window above all others, or lets it go. UI thread.
void set_topmost(bool on);
// Hides the window from screen capture (recording, streaming, screenshots), or shows it
// again; where the system cannot, the window stays capturable. False when the system
// refused. UI thread.
bool set_stream_proof(bool on);
// Before starting another program of ours: this window's screen rectangle in "RAVEK_FROM",
// which the other program inherits and opens out of. UI thread.
void pass_rect();
// After starting it (process `pid`): this window waits for the other program's window, then
// closes; if that program ends without showing one, this window stays. Input is ignored
// meanwhile. Once per hand-over. UI thread.
void transition_out(unsigned long pid);
// Between transition_out and the end of the hand-over (false again when the other program
// ended without a window, so the user may try again).
bool handing_over();
// Called on the UI thread as the window goes, whichever way it closes (its button, the
// tray's Exit, a leave animation), before it is destroyed: the program stops what acts on
// other windows while its own is still there.
void set_on_closing(std::function<void()> fn);
// The main window as an opaque handle (null before init), for another process to find.
void* window_handle();
// The motion frame index, -1 outside motion mode.
int motion_frame();
// True while rendering for "--shot" or "--motion": the window is never shown.
bool shot_mode();

// An immutable BGRA texture from tightly packed rows; null without a device or on failure.
void* make_texture(const void* bgra, int w, int h);
void free_texture(void* texture);

}  // namespace ui
