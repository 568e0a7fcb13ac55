// Motion of the interface: values that glide toward their targets, pulses, and the
// staggered appearance of blocks when a page opens. Everything is driven by Dear ImGui's
// frame time (io.DeltaTime, ImGui::GetTime()), so it runs on the UI thread only.
#pragma once

#include "imgui.h"

namespace ui {

// XOR with an item id for a second animated channel of the same item.
inline constexpr unsigned kSecondChannel = 0x5BD1E995;

// The value kept for `id`, moved toward `target` by this frame's share of an exponential
// approach at `rate` per second. An id seen for the first time starts at its target. A
// frame longer than 0.1 s counts as 0.1 s, so a stall cannot overshoot.
float anim(unsigned id, float target, float rate);

// 0..1, a sine of `hz` cycles per second.
float pulse(float hz);

// Screens call this once per frame before drawing a page: a page other than the last one
// seen restarts the appear cascade, and the count of blocks starts again from zero.
void page_transition(int page);

// One staggered block: everything drawn between appear_begin() and appear_end() on the
// current window's draw list slides up 16 units and fades in over 0.38 s, each block of
// a page 55 ms after the one before.
struct Appear {
  ImDrawList* list;
  int vtx_start;  // vertex count of `list` when the block began
  float t;        // eased progress 0..1
  float dy;       // downward offset in pixels
};

Appear appear_begin();
// Moves and fades the block's vertices while it is still appearing; `child`, a child
// window's draw list holding part of the block, is treated the same in whole.
void appear_end(const Appear& a, ImDrawList* child = nullptr);

}  // namespace ui
