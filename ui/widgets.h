// The widget set every screen is built from. Each widget is an immediate-mode function on
// Dear ImGui's item system (an invisible button gives the hit box, id, hover and press);
// everything visible is drawn here with the theme's palette, fonts and motion.
//
// Sizes passed in are pixels (callers multiply by ui::scale()); a size <= 0 takes all the
// available space on that axis. Font sizes are unscaled points. Labels may end in "##..."
// for a unique id; that part is never drawn. A widget is disabled when drawn inside an
// ImGui::BeginDisabled() block, or by its `enabled` argument where it has one. UI thread only.
#pragma once

#include "imgui.h"
#include "theme.h"

namespace ui {

// Navigation icons: line art in a 16 × 16 box. Values past `capture` draw nothing.
// NOTE: a scoped enumerator shadows nothing, but GCC warns that `look` shadows ui::look.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
enum class Icon : int {
  macro = 0,  // keyboard
  ball,       // a curving path
  engine,     // pulse line
  bars,       // level bars
  look,       // sun
  tools,      // crosshair
  overlay,    // window
  profiles,   // stacked bars
  account,    // person
  capture,    // corner brackets around a dot
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Draws `icon` with its box's top-left at `pos`, the box 16·ui::scale() pixels square.
void draw_icon(ImDrawList* list, Icon icon, ImVec2 pos, ImU32 colour);

// A rounded button; `primary` is the white one. True when clicked, never when disabled.
bool button(const char* label, ImVec2 size, bool primary = false, bool enabled = true);

// One choice out of `count` labels; a selection indicator slides between them. Segments
// whose bit is set in `disabled_mask` cannot be chosen. True when *value changed;
// `clicked`, when given, gets the segment clicked this frame (the selected one too), else -1.
bool segmented(const char* id, const char* const labels[], int count, int* value,
               unsigned disabled_mask = 0, float min_width = 0, int* clicked = nullptr);

// A row of independent on/off chips; a click flips *flags[i]. True when a flag flipped.
bool chips(const char* id, const char* const labels[], int count, bool* const flags[]);
// The width ui::chips will take for these labels.
float chips_width(const char* const labels[], int count);

// A horizontal slider 26·s high over lo..hi. True while a drag changes *value.
bool slider(const char* id, float* value, float lo, float hi, float width);

// An on/off switch 40·s × 22·s. True when toggled.
bool toggle(const char* id, bool* value, bool enabled = true);

// A box showing a key's name, pulsing and showing "..." while `capturing` a new key.
// True when clicked (callers start or cancel the rebind).
bool key_box(const char* id, const char* key_text, bool capturing);

// A small rounded label at the cursor, filled white when `on`; advances the layout.
void pill(const char* text, bool on);

// A progress ring around `centre` with a shimmering arc for `fraction` (0..1) and two
// lines of text in its middle. Draws only; the caller places it.
void ring(ImVec2 centre, float radius, float fraction, const char* big_text,
          const char* small_text);

// Opens the root window every screen draws in: the whole viewport, no padding, no
// decoration or background of its own. Close it with ImGui::End().
void begin_root_window();

// The window's title bar, `height` unscaled units high at the top of the current window:
// the mark, the product name, an optional badge, and minimise and close buttons taking the
// right-most 92 units (which the window's drag band must leave out).
void title_bar(float height, const char* badge = "");

// The strip along the bottom of the current window, `height` unscaled units high (the
// application's status bar, the launcher's bottom bar): draws its panel and top edge and
// says where it is, `centre_y` being the middle line its texts and dots sit on.
struct Strip {
  ImVec2 min, max;
  float centre_y;
};
Strip bottom_strip(ImVec2 origin, ImVec2 size, float height);

// A "?" mark showing `text` in a tooltip while hovered.
void help_mark(const char* text);

// A titled panel holding a child window of `size`. Status (a text with a dot) and a help
// mark are optional. Returns whether the child is visible; ui::end_section must be called
// either way, sections closing in reverse order of opening within the frame. The section
// slides and fades in as one block of the page's appear cascade.
bool begin_section(const char* id, const char* title, ImVec2 size, const char* status = "",
                   bool status_on = false, const char* help = nullptr);
void end_section();
// For a window nested inside a section: gives it the section's appear offset and fade.
// Call before that window ends.
void section_child_fade();

// A labelled settings row 44·s high over the available width, with an optional help mark
// and tag after the label. Puts the cursor where a control of the given pixel size sits
// right-aligned and vertically centred; ui::end_row moves below the row.
void begin_row(const char* label, float control_width, float control_height,
               const char* help = nullptr, const char* tag = nullptr);
void end_row();

// A key/value line 32·s high: the key on the left, the value right-aligned in `value_colour`.
void kv(const char* key, const char* value, ImU32 value_colour = kFg);

// A panel with a padded child window of `size`. Returns whether the child is visible;
// ui::end_card must be called either way.
bool begin_card(const char* id, ImVec2 size);
void end_card();

// A full-width sidebar entry with an icon, a label and an optional right-aligned hint.
// True when clicked.
bool nav_item(Icon icon, const char* label, bool selected, const char* hint = nullptr);

}  // namespace ui
