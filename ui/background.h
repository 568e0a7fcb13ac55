// The animated background behind every screen of the three programs, and the user's input
// it answers. Programs call these on the UI thread, once per frame and before drawing
// anything else: the input reactions first, then draw_background(), which paints the
// scene chosen in ui::look (look.h) on the GUI's background layer.
#pragma once

#include "imgui.h"

namespace ui {

// Advances and paints the current background; Off paints nothing.
void draw_background();

// A ripple from a click at `pos`, when click reactions are on; souls gather on a held
// button instead, so a click sends nothing there.
void react_click(ImVec2 pos);
// A ripple from where the key with Windows virtual-key code `vk` sits on a keyboard drawn
// over the window, when key reactions are on.
void react_key(int vk);
// This frame's GUI input as reactions: left and right clicks, and the letters, digits,
// F1-F12, Space, Enter, Backspace, Tab, Escape, Shifts, Ctrls and arrows.
void react_imgui_input();

}  // namespace ui
