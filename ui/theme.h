// The one look of the three programs: the palette, the four fonts and the Dear ImGui
// style. Drawing primitives are in draw.h, motion helpers in motion.h.
//
// Colours are packed 0xAARRGGBB. The greys have equal R, G and B, so the same values are
// valid ImU32 colours (which Dear ImGui packs as 0xAABBGGRR) and pass to it unchanged.
#pragma once

#include <array>

#include "font_source.h"
#include "imgui.h"

namespace ui {

inline constexpr ImU32 kFg = 0xFFF4F4F4;    // main text, icons when active
inline constexpr ImU32 kMute = 0xFFB4B4B4;  // secondary text, captions, inactive icons
inline constexpr ImU32 kDim = 0xFF8C8C8C;   // disabled text, hints

// White with an alpha of 0..255.
constexpr ImU32 white(int alpha) { return IM_COL32(255, 255, 255, alpha); }
// The 1-px edges between areas (title bar, sidebar, bottom strips).
inline constexpr ImU32 kHairline = white(0x14);
// The bottom strips' panel, darker than any card.
inline constexpr ImU32 kStripPanel = 0xd7060606;
// White with an alpha fraction, saturated to 0..1 (not a number: transparent).
inline ImU32 white_f(float alpha) {
  return white(!(alpha > 0) ? 0 : alpha >= 1 ? 255 : static_cast<int>(alpha * 255 + 0.5f));
}

// Size at which every face is added; the style's font DPI scale applies ui::scale().
inline constexpr float kFontBase = 15.0f;
// Coverage gain of the thin body face's rasteriser, so that small labels reach their colour.
inline constexpr float kThinFaceGain = 2.5f;

// The four faces, in the order of `fonts`.
enum class Face {
  body = 0,     // Manrope ExtraLight: body text, the default font
  bold = 1,     // Manrope ExtraBold: buttons, pills
  display = 2,  // Unbounded SemiBold: the product name, big titles
  mono = 3,     // JetBrains Mono Bold: keys, values, section titles
};
// A face that could not be loaded leaves its slot null.
extern std::array<ImFont*, kFontCount> fonts;
// The face, or the current font when it failed to load: what drawing code uses.
ImFont* face(Face f);

// Loads the fonts into the current context's atlas and sets the style over the library's
// dark defaults. Called once per context, before the host captures the unscaled style.
void setup_theme();

}  // namespace ui
