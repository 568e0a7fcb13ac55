// What every page of the main window shares: the content rectangle the frame lays out for
// the current page, and the small drawing and input functions the pages are built from
// beside the widget set (ui/widgets.h). UI thread only; everything draws into the current
// ImGui window.
//
// Sizes are unscaled units unless a comment says pixels; functions multiply by ui::scale().
#pragma once

#include <cstddef>
#include <string>

#include "imgui.h"
#include "screen_math.h"  // pct, kps_str

namespace rvapp {

// The page area of this frame, screen pixels: top-left and bottom-right corners. Set by
// main_frame before it draws the page; subpage_back moves C0 down below its header.
extern ImVec2 C0, C1;

// Page numbers (App::page).
enum Page : int {
  kPageMacro = 0,
  kPageCurve = 1,     // sub-page of Macro
  kPageEngine = 2,
  kPageInputLab = 3,  // sub-page of Macro
  kPageLook = 4,
  kPageTools = 5,
  kPageOverlay = 6,
  kPageProfiles = 7,
  kPageAbout = 8,
  kPageBall = 9,
};

// Whether the sidebar shows the entry of `entry_page` selected while `page` is open: its own
// page, and for Macro also its two sub-pages.
inline bool nav_shows_selected(int entry_page, int page) {
  return page == entry_page || (entry_page == kPageMacro && (page == kPageCurve || page == kPageInputLab));
}
// The "Calibrating your PC" toast: on pages that do not say so themselves (the Engine
// page's card and the Macro page's run bar do).
inline bool calibration_toast_shown(bool calibrating, int page) {
  return calibrating && page != kPageEngine && page != kPageMacro;
}

// The Lock mouse card's badge: "DISABLED" when its key is off, else whether the mouse is
// locked now (never "ON"/"OFF", which the card's toggle would seem to contradict).
const char* lock_badge(bool enabled, bool locked);

// Moves the layout cursor to a screen point (pixels).
void at(float x, float y);
// One line of text at a screen point; without a font, sizes up to 13 use the mono face and
// larger ones the body face.
void label_at(ImVec2 pos, const char* text, ImU32 colour, float size, ImFont* font = nullptr);
// Text wrapped to the available width in the body face at the cursor, then the cursor
// moves below it plus 6.
void para(const char* text, ImU32 colour, float size);

// Width (pixels) a ui::segmented control needs for these labels.
float seg_width(const char* const labels[], int count);
// Width (pixels) of a ui::key_box showing this key name.
float key_box_width(const char* name);
// "CALIBRATING", "RUNNING" or "READY" in the current language.
const char* state_text();
// The accepted rate as every place shows it this frame (the ring, "Windows accepted", the
// header): the last half second's mean, eased once per frame so that no two figures differ.
float shown_accepted();
// The header's limit: "—" while a calibration measures it, else the limit in KPS.
std::string limit_text(bool calibrating, int limit);
// The run bar's sentence around the start key. Idle with "Only Roblox" on it says the key
// acts in Roblox (elsewhere it does nothing, and the player looks here, not at the status bar).
struct RunWords {
  const char* before;
  const char* after;
};
RunWords run_words(bool toggle, bool running, bool only_roblox);
// "E → F · Hold": the start key, the spam key and the mode.
std::string binding_text();

// The outline of a rounded rectangle as dashes 6 long with gaps 4 (pixels scaled), starting
// `phase` units along the path; a growing phase makes them march.
void dashed_rect(ImDrawList* list, ImVec2 min, ImVec2 max, float rounding, ImU32 colour,
                 float phase);
// "before [key] after" as one line centred in min..max (a rectangle without width starts at
// its left, one without height puts the line's top at its top). `big`: the raised key of
// the run button, which presses down while the engine runs.
void key_sentence(ImVec2 min, ImVec2 max, const char* before, const char* key,
                  const char* after, ImU32 colour, float size, bool big);
// The notice being shown, else the default hint about rebinding.
std::string hint_text();

// A small circular-arrow button centred on `centre` (pixels) whose tooltip names the
// default. True when clicked.
bool reset_button(const char* id, ImVec2 centre, const char* default_text);
// A settings row with a text box, a reset button and a slider over min..max. `factor`
// scales the shown number (shown = value × factor); `unit` follows it. Changes set
// g_save_later. True when the value changed.
bool num_slider(const char* label, const char* help, const char* id, float* value, float min,
                float max, float def, const char* unit, float factor, bool disabled,
                float slider_width);
// A one-line text field that shows `current` until the user edits it. True on the frame an
// edit is committed.
bool row_input(const char* id, const char* hint, char* buf, std::size_t size,
               const char* current, float width);
// The way into a sub-page, the back button's counterpart: a rounded button at the cursor
// with `label` (and a dimmer `note` right-aligned, when given) and a chevron pointing
// right. `width` <= 0 fits the texts. True when clicked.
bool subpage_link(const char* id, const char* label, const char* note, float width, float height);
// A sub-page header at C0: a back button to `back_page` and the title; moves C0 down.
void subpage_back(const char* title, int back_page, const char* back_en, const char* back_ru);

// The About page's Discord row: "Off", "Connected" or "Not running".
const char* discord_state();

// The pages. Each lays itself out in C0..C1.
void page_macro();
void page_engine();
void page_curve();
void page_profiles();
void page_look();
void page_ball();
void page_tools();
void page_lab();
void page_account();
void page_overlay();

}  // namespace rvapp
