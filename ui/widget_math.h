// The arithmetic of the widgets that needs no GUI context: size resolution, the slider's
// value mapping, the segmented control's layout and label shading, key-box labels, the
// navigation entry's grey and tooltip placement. Lengths are pixels; `s` is ui::scale().
#pragma once

#include <functional>
#include <string_view>

#include "imgui.h"

namespace ui {

// A widget size per axis: a value <= 0 takes all of `avail`. Never below one pixel, since
// Dear ImGui refuses items of zero size.
ImVec2 resolve_size(ImVec2 size, ImVec2 avail);

// The slider's filled share of its track: (value - lo) / (hi - lo) within 0..1; 0 for an
// empty range (lo >= hi) or a value that is not a number.
float slider_fraction(float value, float lo, float hi);
// The value under the pointer at `x` on a track from x0 to x1, within lo..hi (hi exactly at
// or right of x1). A track of no length gives lo.
float slider_value_at(float x, float x0, float x1, float lo, float hi);

// Lays out a segmented control with labels `label_w` wide: writes each segment's left and
// right edge (relative to the control's left) and returns the control's width, at least
// `min_width`. Extra width is shared out evenly as padding on both sides of every label.
float segmented_layout(const float* label_w, int count, float min_width, float s, float* left,
                       float* right);
// The chips' track width for `count` labels `label_sum` wide together: 6·s, 28·s of padding
// per label, and 4·s between chips (none for no chips).
float chips_track_width(float label_sum, int count, float s);
// Share of the segment [l, r] that the indicator [a, b] covers, 0..1.
float covered(float l, float r, float a, float b);
// Grey level of a segment's label: 139 brightening to 244 with hover (140 for a disabled
// segment), darkened to black as the indicator covers it.
float segment_grey(float hover, bool disabled, float coverage);

// What a key box shows: "..." while it waits for a key, else the key's name.
const char* key_box_label(const char* key_text, bool capturing);
// A key box's width for a label `text_w` wide: room for the label, never below 46·s.
float key_box_width(float text_w, float s);

// Grey level of a navigation entry's icon and label: 139 idle, 200 hovered, 244 selected.
float nav_grey(float sel, float hov);

// Top-left of a help tooltip for a mark centred at `anchor`, its text `text` large, so that
// it stays on a `display`-sized screen: right of the mark, or pulled left from the right
// edge; below it, or above when it would end within 24·s of the bottom.
ImVec2 tooltip_pos(ImVec2 anchor, ImVec2 text, ImVec2 display, float s);

// Where the shown tail of `text` begins when it must fit `max_w` after a leading "…"
// `ellipsis_w` wide (`width` measures a piece): 0 when the whole text fits; otherwise the
// start of a character, moved on to the next path separator when one is left in the tail,
// so that a folder's name is shown whole. text.size() when not even one character fits.
size_t elide_front(std::string_view text, float max_w, float ellipsis_w,
                   const std::function<float(std::string_view)>& width);

}  // namespace ui
