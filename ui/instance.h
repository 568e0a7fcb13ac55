// One running application per data folder. A second start of ravek-core would otherwise
// run a second engine on the same hotkeys (twice the rate the player set), write the same
// settings.ini and put up a second bar and tray icon; instead it brings the running one to
// the front and ends. The launcher's "Start ravek" does the same.
//
// The mark is a named section of shared memory, named after the data folder (so tests,
// each with a folder of its own, never meet): whoever creates it is the instance, and
// writes its window and process id there once its window exists.
#pragma once

namespace ui {

// The window message the running instance answers by coming to the front: shown from the
// tray if hidden, restored if minimised (the window host handles it).
inline constexpr wchar_t kShowRequestMessage[] = L"ravek-show-window";

// Takes the mark for this process, for as long as it runs. False when another instance
// holds it.
bool claim_instance();
// Writes this process's main window into the mark taken by claim_instance.
void publish_instance_window(void* hwnd);
// Gives the mark up as the window goes: a start while this process is still ending runs.
void release_instance();
// When an instance runs: asks it to come to the front (waiting up to `wait_ms` for its
// window, should it be starting) and returns its process id; else 0.
unsigned long show_running_instance(int wait_ms);

}  // namespace ui
