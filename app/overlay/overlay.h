// The overlay: the status bar and the music card that stay on top of the game while the
// main window is hidden (drawn into the window host's layers, ui/layer.h), and drawn again
// as the Overlay page's live preview. The bar's items are chosen by the bits of
// App::overlay_items; the card shows the now-playing reader's snapshot and sends its
// buttons back to the player. UI thread only.
//
// Sizes are pixels at the current interface scale unless a comment says otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imgui.h"
#include "now_playing.h"

namespace rvapp {

// Bits of App::overlay_items.
enum OverlayItem : int {
  kItemMacro = 0,
  kItemLogo = 1,  // always shown; no tile
  kItemRoblox = 2,
  kItemLock = 3,
  kItemEngine = 4,
  kItemKeys = 5,
  kItemShowKey = 6,
  kItemBall = 7,
  kItemMusic = 8,
};
inline bool item_on(int items, int bit) { return (items >> bit & 1) != 0; }

// One element of a bar item.
struct Piece {
  enum Kind : int { text = 0, key = 1, dot = 2 } kind = text;
  std::string label;
  ImU32 colour = 0;
};
using BarItem = std::vector<Piece>;

// The bar's items from the application's state, in bit order.
std::vector<BarItem> bar_items();
// The bar's width for these items.
float bar_width(const std::vector<BarItem>& items);

// Hands the overlay options to the layers and runs the now-playing reader exactly while
// the bar and its music item are on. Called at start and on every frame.
void apply_overlay();
// Registers the bar's and the card's draw functions with the layers.
void bind_overlay();
// The layers' draw functions: the bar (which also does the application's per-frame duties,
// as the main frame does not run while the window is hidden) and the card.
ImVec2 draw_overlay();
ImVec2 draw_overlay_card();

// Draws the bar at `origin`; returns (width, 36 units).
ImVec2 overlay_bar(ImDrawList* list, ImVec2 origin);
// Draws the music card at `origin`; returns its size, or (0, 0) when there is nothing to
// show (no track outside the preview).
ImVec2 music_card(ImDrawList* list, ImVec2 origin, bool preview);

// `text` if it fits in `max_width` at `size` pixels in `font`, else shortened by whole
// UTF-8 characters with "…" appended.
std::string fit(ImFont* font, float size, const std::string& text, float max_width);

// Copies the reader's snapshot into the card, and its cover into a texture when new.
void refresh_track();
// Frees the cover's texture; before the window host shuts down.
void release_overlay();

// The card's view of the current track and its cover texture.
extern Track g_track;
extern void* g_art;
extern uint32_t g_art_id;
// The page preview's shrink: its centre (screen pixels) and factor, set by the Overlay
// page, from which the preview card maps the mouse.
extern ImVec2 g_prev_c;
extern float g_prev_k;

}  // namespace rvapp
