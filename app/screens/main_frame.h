// The application's frame function: the window host calls it once per frame on the UI
// thread. It runs the frame's housekeeping (events, deferred saves) and draws the whole
// main window, and at the end records whether hotkeys must be ignored (keys_blocked).
#pragma once

namespace rvapp {

void main_frame();

}  // namespace rvapp
