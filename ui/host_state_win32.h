// State of the window host, shared by its Windows files (window, graphics, capture). One
// main window per process, so the state is one set of file-scope variables.
#pragma once

#include <windows.h>
#include <d3d11.h>
#include <dxgi1_2.h>

#include <string>
#include <vector>

#include "host.h"
#include "host_options.h"

struct ImDrawData;

namespace ui::host {

inline constexpr UINT kMsgToggleHidden = WM_APP + 1;
inline constexpr UINT kMsgPreviewHide = WM_APP + 2;
inline constexpr UINT kMsgSetHeight = WM_APP + 3;
inline constexpr UINT kMsgTray = WM_APP + 4;
inline constexpr UINT_PTR kPreviewTimer = 7;

struct State {
  WindowDesc desc;
  std::wstring title;
  HostOptions opt;
  float scale = 1.0f;
  HWND hwnd = nullptr;
  UINT taskbar_created = 0;
  bool tray = false;
  bool minimized = false;
  bool show = true;        // the window is meant to be visible (false while hidden to the tray)
  bool previewing = false;
  bool preview_emerge = false;  // the preview plays the morph: the bar shows meanwhile
  bool topmost = false;    // as last set; a cancelled hand-over puts it back
  bool stream = false;     // the main window is kept out of screen capture
  int display_hz = 0;      // the display's refresh rate, 0 unknown; read again when it changes

  bool has_from = false;
  float from_a[2] = {0, 0}, from_b[2] = {0, 0};

  int frame = -1;          // motion frame index
  int shot_counter = 0;
  std::vector<double> frame_us;  // shot mode: time to build and submit each frame
};

extern State g;

// [graphics] gfx_win32.cpp
bool create_graphics(HWND hwnd, UINT w, UINT h);
void destroy_graphics();
void resize_graphics(UINT w, UINT h);
void begin_draw();       // binds and clears the back buffer
void present();
// While a transition runs: the frame is drawn into an off-screen image (created on first
// use at the chain's size; false when it cannot be), then placed on the cleared chain.
bool begin_offscreen_draw();
void* offscreen_image();  // its shader-resource view, an ImGui texture id
void begin_composed_draw();
bool composited();        // the window's pixels go through DirectComposition
// A w×h BGRA texture of one level and one sample.
D3D11_TEXTURE2D_DESC texture_desc(UINT w, UINT h, D3D11_USAGE usage, UINT bind, UINT misc = 0);
ID3D11Device* device();
ID3D11DeviceContext* context();
// Writes the swap chain's current back buffer to a PNG file (opaque).
bool save_back_buffer_png(const std::string& path);
// Rows of a texture as tight BGRA, through a CPU-readable staging copy.
bool read_pixels(ID3D11Texture2D* tex, std::vector<uint8_t>& out, UINT& w, UINT& h);
// 32-bit BGRA rows to a PNG file as they are.
bool write_png(const std::string& path, const std::vector<uint8_t>& bgra, UINT w, UINT h);

// [transitions] transition_win32.cpp: showing and hiding with an animation, the hand-over.
// Animated: with the overlay bar on, the window turns into the bar and back (the morph);
// otherwise, or when the morph cannot be drawn, the plain animation plays.
void set_shown(bool show);
bool emerging();             // the morph runs (frames go on while the window is hidden)
void start_launch();         // the first appearance after init
void start_shot_transition();  // "--transition", at its frame
bool animating();
float anim_sec();            // duration of the current animation
bool leaving();              // handing over to another program: input is ignored
void tick_hand_over();       // once per loop pass while a hand-over waits
// Draws the frame's draw data into the back buffer, through the transition's off-screen
// image while one runs; then, once the frame is shown or saved, end_of_frame acts on the
// end of the animation (border back, window hidden or destroyed). False when the frame went
// to the morph's effect instead and the back buffer has nothing to present.
bool draw_frame(ImDrawData* dd);
void end_of_frame();
void set_border(bool on);
void bring_to_front();
void release_transitions();  // before the GUI context goes

// [layers] layer_win32.cpp: the overlay's bar and card windows.
void overlay_tick();    // keeps the layers current while the window is hidden
void hide_layers();     // hides the shown layers
bool layers_shown();
bool card_fast();       // the pointer is on the card or holds it
int overlay_wait();     // ms until the next tick is due: ~20 a second, ~60 while card_fast
void release_layers();  // at shut-down
// The bar rendered alone at its own size, written to a PNG with its transparency.
bool save_overlay_png(const std::string& path);

// The morph between the window and the bar draws into a click-through layer of its own.
struct BarImage {
  RECT rect{};            // the bar layer's picture on the screen
  void* image = nullptr;  // its shader-resource view, an ImGui texture id
};
// Renders the bar layer as it would show now; false when there is no bar to show.
bool bar_image(BarImage& out);
// Binds the effect's picture for the screen rectangle `r`, cleared to transparent.
bool effect_begin(const RECT& r);
// Puts the picture drawn since effect_begin on the screen, above every window.
bool effect_show();
void effect_hide();

}  // namespace ui::host
