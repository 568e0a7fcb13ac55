// Plain global switches of the UI framework that the programs' settings set and every
// screen reads: the language, the frame-rate cap, the hide animation and the 3D look. They
// live in the portable core so that the settings code can set them without the window.
#pragma once

namespace ui {

// UI language: 0 English, any other value Russian.
extern int lang;
// The text of the current language; every user-visible text exists in both.
inline const char* tr(const char* en, const char* ru) { return lang ? ru : en; }
// Frame-rate cap while one of this process's windows is in front; below 1 means vsync only.
extern int fps_cap;
// Show/hide animation of the window without the overlay: 0 Fade, 1 Zoom, 2 Slide, 3 Old TV.
extern int hide_anim;
// Panels and the selected navigation entry drawn as raised slabs; false gives flat panels.
extern bool volume;

}  // namespace ui
