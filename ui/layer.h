// Overlay layers: while the main window is hidden, a click-through status bar and, under
// it, a clickable music card stay on top of every window. Each is a layer window whose
// picture the GUI context renders off-screen; layer_win32.cpp owns the windows, textures
// and uploads, this part the state the program sets and the decisions that need no
// window: the picture's digest, the layers' places, when to upload and how often to draw.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "imgui.h"
#include "placement.h"  // IRect

namespace ui {

// What the card's draw function knows of the mouse; valid inside that function.
struct CardInput {
  bool hover = false;  // the card window is the window under the cursor
  bool held = false;   // the left button went down on the card and is still down
  ImVec2 pos{};        // cursor relative to the card's top-left corner, pixels
  std::vector<ImVec2> clicks;  // presses since the card's last frame, card-relative
};

// A layer's draw function: draws at (0, 0) and returns the size it drew, pixels. A size
// below 1 on either axis means nothing to show.
using LayerDraw = std::function<ImVec2()>;

void set_overlay(LayerDraw draw);       // the bar
void set_overlay_card(LayerDraw draw);  // the card
// Whether the card has anything to show now; while it has not, no frame is built for it
// (a GUI frame only to learn that nothing plays would cost every tick).
void set_overlay_card_ready(std::function<bool()> ready);
// `panel`: the bar on; `hide`: the layers hidden from screen capture; `round` and `alpha`
// 0..1 (clamped); `anim`, `pace`: how the window turns into the bar.
void overlay_options(bool panel, bool hide, float round, float alpha, int anim, int pace);
CardInput& card_input();

struct OverlayState {
  LayerDraw bar, card;
  std::function<bool()> card_ready;
  bool panel = false, hide = false;
  float round = 1, alpha = 1;
  int anim = 1, pace = 1;
  // Set by the layer windows: re-applies capture exclusion when `hide` changes.
  std::function<void()> hide_changed;
};
OverlayState& overlay_state();

// [decisions]

// 64-bit digest of what a frame drew: equal pictures give equal digests.
uint64_t draw_digest(const ImDrawData& data);

// Seconds since the layer's last frame (`last`, updated; negative: none yet, which gives
// 0.05), clamped to 0.0001..0.25.
float layer_delta(double now, double& last);

// One layer frame's clock. Each layer animates by the time since its own last frame
// (`delta`), but the GUI's shared time (pulses, the equaliser, lit dots) must move by the
// real time since the last frame of any layer (`gui_last`, updated), or two layers drawn in
// one tick would run it twice as fast. `gui_time` is the GUI's time before the frame; the
// result's `gui_time` is what it must read during the frame.
struct LayerTime {
  float delta = 0;
  double gui_time = 0;
};
LayerTime layer_time(double now, double& layer_last, double gui_time, double& gui_last);

// A texture side for a content length: rounded up, at least 1.
int texture_side(float content);

struct LayerSpot {
  long x = 0, y = 0;
};
// The bar centred at the top of the monitor; the card centred under the bar.
LayerSpot bar_spot(const IRect& monitor, long w, float scale);
LayerSpot card_spot(const IRect& monitor, long w, long bar_y, long bar_h, float scale);
// The constant alpha of an upload.
uint8_t alpha_byte(float alpha);

// What an upload showed: a picture (its digest, 0 = none), a place and an opacity.
struct Upload {
  uint64_t digest = 0;
  long x = 0, y = 0;
  uint8_t alpha = 0;
};
// Whether the window must get the pixels again: a new picture, place or opacity.
bool needs_upload(const Upload& last, const Upload& next);

// How long the hidden program waits between overlay ticks, ms: faster while the pointer is
// on the card or holds it.
int overlay_wait_ms(bool card_fast);
// What is left of that wait `elapsed_s` seconds after the last tick began, ms (0 when due):
// the ticks keep their rate however long a tick takes.
int overlay_wait_left_ms(bool card_fast, double elapsed_s);
// Whether the shown layers are due to be raised again above other topmost windows.
bool reraise_due(double now, double last_raise);

}  // namespace ui
