// Drawing primitives of the theme, on which the widgets and screens are built: panels and
// raised slabs, outlines, radial glows, text in a chosen face, letter-spaced text, the
// product mark and keyboard key caps.
//
// Positions, radii and depths are in pixels (already scaled); font sizes are unscaled
// points, scaled here by ui::scale() or, for ImGui text, by the style's font DPI scale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "imgui.h"
#include "numbers.h"  // fmt_int, which the screens use with the drawing

namespace ui {

// A card background on the current window: a slab of depth 3 units when ui::volume is on,
// else a flat dark fill with a faint outline.
void panel(ImVec2 min, ImVec2 max, float radius);

// A raised panel: a darker base `depth` pixels lower, a face shaded from top to bottom, a
// highlight line and a sheen along the top edge, and an outline.
void slab(ImDrawList* list, ImVec2 min, ImVec2 max, float radius, float depth);

// `c` with its alpha multiplied by k (0..1), truncated.
inline ImU32 mul_alpha(ImU32 c, float k) {
  const auto a = static_cast<ImU32>(static_cast<float>((c >> IM_COL32_A_SHIFT) & 0xFF) * k);
  return (c & ~IM_COL32_A_MASK) | (a << IM_COL32_A_SHIFT);
}

// A white outline of thickness 1; `alpha` is 0..1.
void border_rect(ImDrawList* list, ImVec2 min, ImVec2 max, float radius, float alpha);

// A fan of `segments` triangles: `colour` at the centre, the same RGB with alpha 0 at the rim.
void radial(ImDrawList* list, ImVec2 centre, float radius, ImU32 colour, int segments);

// Unformatted text as an ImGui item, in `font` (null keeps the current one) at `size`.
void text(ImFont* font, float size, ImU32 colour, std::string_view s);

// Text with every character set apart by 0.12 of the size. Draws when `list` is not null;
// returns the width either way (without a gap after the last character). A null font
// means the current one.
float spaced(ImDrawList* list, ImFont* font, float size, ImVec2 pos, ImU32 colour,
             std::string_view s);


// The product mark with its box's top-left corner at `pos`, `size` pixels high and
// 557/497 of that wide; `glow` adds a soft light behind it and strokes around it.
void logo(ImDrawList* list, ImVec2 pos, float size, ImU32 colour, bool glow);

// A keyboard key cap with `label` in the mono face at `size` points, top-left at `pos`.
// Returns its size in pixels (the body reaches 2 units below the outlined face).
ImVec2 key_cap(ImDrawList* list, ImVec2 pos, std::string_view label, float size);

}  // namespace ui
