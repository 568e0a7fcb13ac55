// The application's settings keys: the bridge between App's settings store (settings.ini)
// and the live state. load_settings reads every key with its default, bound and the
// migrations of older files into App and the UI framework's switches; save_settings
// writes them back, tidies the store's legacy keys and saves the file. This is the one
// place where the keys' names, forms, defaults and bounds are fixed.
//
// Forms: numbers are "%g" text read as decimal numbers (an integer field truncates toward
// zero; text that is not a number reads 0); flags are 1 or 0 (true when not 0); key codes
// are numbers; words are compared exactly. An absent key takes its default; a present
// empty value reads as 0. Bounds are applied on reading, so App never holds a value
// outside them. Keys the application does not know survive a save unchanged.
//
// Both run on the UI thread only.
#pragma once

namespace rvapp {

// Reads App's store (already loaded, or changed in memory by a profile operation) into
// the state. Never touches the disk.
void load_settings();
// Writes the state into the store, then (outside shot mode) saves settings.ini and the
// current profile. Write failures are ignored.
void save_settings();

// A slider being dragged sets this instead of saving on every step; the frame function
// saves once and clears it on the next frame.
extern bool g_save_later;

}  // namespace rvapp
