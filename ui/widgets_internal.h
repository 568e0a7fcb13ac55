// Helpers the widget families share; not for screens.
#pragma once

#include "imgui.h"

namespace ui::detail {

// Size of [b, e) (to the "##" when e is null) in `font` at `px` pixels.
ImVec2 text_size(ImFont* font, float px, const char* b, const char* e = nullptr);
// End of the drawn part of a label: its "##" or its terminator.
const char* label_end(const char* label);
// Whether items submitted now are disabled (inside an ImGui::BeginDisabled block).
bool disabled();
// A grey level 0..255 (fractions truncated) with an alpha 0..1.
ImU32 grey(float level, float alpha = 1);
// Six outlines growing out of [min, max] that fade with distance: a soft glow of `alpha`.
void glow_rings(ImDrawList* list, ImVec2 min, ImVec2 max, float radius, float alpha);
// Moves the layout cursor to `p` and counts it as content, without the item spacing an
// item would add: rows and key/value lines sit edge to edge.
void move_cursor(ImVec2 p);
// The rounded track behind segmented controls and chips, w x h from `origin`.
void draw_track(ImDrawList* list, ImVec2 origin, float w, float h);
// The filled or outlined pill at `pos`; returns its size.
ImVec2 draw_pill(ImDrawList* list, ImVec2 pos, const char* text, bool on);

}  // namespace ui::detail
