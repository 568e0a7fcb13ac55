// The overlay layers' windows: always on top, never activated, per-pixel alpha; the bar
// lets clicks through, the card takes them. Each layer's picture is rendered by the GUI
// context into an off-screen texture and handed to the window manager with
// UpdateLayeredWindow from the texture's own GDI device context, and only when its
// pixels, place or opacity changed. Decisions are in layer.cpp.
//
// NOTE: the texture is GDI-compatible so that the upload needs no CPU-readable staging
//       copy: under Wine one mapped staging read leaves its Direct3D layer polling at
//       15-20% of a core long after (measured); the DC path costs nothing once done.
//
// [SECTION] windows and input
// [SECTION] rendering
// [SECTION] upload and tick
#include <windows.h>
#include <d3d11.h>
#include <dxgi.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "capture_win32.h"
#include "host_state_win32.h"
#include "imgui.h"
#include "imgui_impl_dx11.h"
#include "imgui_internal.h"  // the GUI context's time
#include "layer.h"

namespace ui::host {

namespace {

struct Layer {
  HWND hwnd = nullptr;
  ID3D11Texture2D* tex = nullptr;
  ID3D11RenderTargetView* rtv = nullptr;
  ID3D11ShaderResourceView* srv = nullptr;  // made when another picture draws this one
  int w = 0, h = 0;
  LayerSpot pos;
  bool shown = false;
  uint64_t digest = 0;  // of the picture last rendered into tex; 0 none
  Upload last;          // what the window shows
  double clock = -1;    // time of the layer's last frame
};

Layer g_bar, g_card;
// The morph between the window and the bar: a click-through layer over both, shown only
// while the morph runs.
Layer g_fx;
int g_fx_uploads = 0;  // numbers the effect's pictures for "--layer-dump"
// What the loop has done since it began: ticks, GUI frames, GPU draws and uploads, which
// "--overlay-stats" writes out each second for the application benchmark.
struct Counters {
  uint64_t ticks = 0, frames = 0, draws = 0, uploads = 0;
  double since = -1, written = -1;
  // The last morph between the window and the bar: its pictures and the seconds they span.
  uint64_t morph_frames = 0;
  double morph_seconds = 0;
} g_count;
// The morph under way: pictures shown so far, the first one's time and the last one's.
struct MorphClock {
  uint64_t frames = 0;
  double first = 0, last = 0;
} g_morph;
double g_tick_t = 0;  // when the last tick began
double g_gui_last = -1;  // when the last layer frame of any layer began
std::vector<POINT> g_card_clicks;  // presses in screen coordinates since the card's last frame
bool g_card_held = false;
bool g_card_fast = false;
double g_top_t = 0;  // last raise above other topmost windows

constexpr wchar_t kLayerClass[] = L"ravek_overlay";

double now_s() {
  LARGE_INTEGER c, f;
  QueryPerformanceCounter(&c);
  QueryPerformanceFrequency(&f);
  return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

// [SECTION] windows and input

LRESULT CALLBACK overlay_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;  // a click never takes focus from the game
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      ClientToScreen(hwnd, &pt);
      g_card_clicks.push_back(pt);
      g_card_held = true;
      SetCapture(hwnd);  // a drag keeps reporting until the button is up, wherever it goes
      return 0;
    }
    case WM_LBUTTONUP:
      ReleaseCapture();
      g_card_held = false;
      return 0;
    case WM_CAPTURECHANGED: g_card_held = false; return 0;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

// A layer follows the overlay's "hide from capture" switch; the effect carries the main
// window's picture too, so it is also hidden when that is.
void follow_capture_switch(HWND hwnd) {
  if (!hwnd) return;
  const bool also = hwnd == g_fx.hwnd && g.stream;
  ravek::exclude_from_capture(hwnd, overlay_state().hide || also);
}

HWND overlay_window(bool card) {
  static bool registered = false;
  HINSTANCE inst = GetModuleHandleW(nullptr);
  if (!registered) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = overlay_proc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kLayerClass;
    registered = RegisterClassExW(&wc) != 0;
    overlay_state().hide_changed = [] {
      follow_capture_switch(g_bar.hwnd);
      follow_capture_switch(g_card.hwnd);
      follow_capture_switch(g_fx.hwnd);
    };
  }
  const DWORD ex = WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_LAYERED | (card ? 0 : WS_EX_TRANSPARENT);
  HWND hwnd = CreateWindowExW(ex, kLayerClass, L"ravek overlay", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, inst, nullptr);
  if (hwnd && overlay_state().hide) follow_capture_switch(hwnd);
  return hwnd;
}

void show_layer(Layer& l, bool show) {
  if (!l.hwnd || l.shown == show) return;
  if (show) {
    follow_capture_switch(l.hwnd);
    SetWindowPos(l.hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    g_top_t = now_s();
  } else {
    ShowWindow(l.hwnd, SW_HIDE);
  }
  l.shown = show;
}

// [SECTION] rendering

void release_target(Layer& l) {
  if (l.srv) l.srv->Release();
  l.srv = nullptr;
  if (l.rtv) l.rtv->Release();
  if (l.tex) l.tex->Release();
  l.rtv = nullptr;
  l.tex = nullptr;
  l.w = l.h = 0;
}

bool create_target(Layer& l, int w, int h) {
  // GDI-compatible: uploaded from its DC (see the top).
  const D3D11_TEXTURE2D_DESC d =
      texture_desc(static_cast<UINT>(w), static_cast<UINT>(h), D3D11_USAGE_DEFAULT,
                   D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE, D3D11_RESOURCE_MISC_GDI_COMPATIBLE);
  if (!device() || FAILED(device()->CreateTexture2D(&d, nullptr, &l.tex))) return false;
  if (FAILED(device()->CreateRenderTargetView(l.tex, nullptr, &l.rtv))) {
    release_target(l);
    return false;
  }
  l.w = w;
  l.h = h;
  return true;
}

void card_input_for(const Layer& l) {
  CardInput& in = card_input();
  POINT pt;
  GetCursorPos(&pt);
  in.hover = WindowFromPoint(pt) == l.hwnd;
  in.held = g_card_held;
  in.pos = {static_cast<float>(pt.x - l.pos.x), static_cast<float>(pt.y - l.pos.y)};
  g_card_fast = in.hover || in.held;
  for (const POINT& c : g_card_clicks)
    in.clicks.push_back({static_cast<float>(c.x - l.pos.x), static_cast<float>(c.y - l.pos.y)});
  g_card_clicks.clear();
}

bool textures_pending(const ImDrawData& dd) {
  if (dd.Textures)
    for (const ImTextureData* t : *dd.Textures)
      if (t->Status != ImTextureStatus_OK) return true;
  return false;
}

// One GUI frame of `draw` into `l`'s texture. With `digest`, an unchanged picture is not
// drawn again. Returns the size the draw function reported.
ImVec2 overlay_frame(Layer& l, const LayerDraw& draw, bool card, uint64_t* digest) {
  ImGuiIO& io = ImGui::GetIO();
  const LayerTime t = layer_time(now_s(), l.clock, ImGui::GetTime(), g_gui_last);
  io.DeltaTime = t.delta;
  // NewFrame adds the delta to the GUI's time: it is set so the sum is the shared clock's.
  GImGui->Time = t.gui_time - t.delta;
  io.DisplaySize = {static_cast<float>(l.w), static_cast<float>(l.h)};
  // Widgets in layers never show hover from the real cursor.
  io.AddMousePosEvent(-FLT_MAX, -FLT_MAX);
  card_input() = CardInput{};
  if (card) card_input_for(l);

  ++g_count.frames;
  ImGui_ImplDX11_NewFrame();
  ImGui::NewFrame();
  const ImVec2 size = draw();
  ImGui::Render();
  ImDrawData* dd = ImGui::GetDrawData();
  // An empty layer (the card without a track) is hidden: drawing it would be GPU work for
  // nothing, on every tick.
  if (size.x < 1 || size.y < 1) return size;
  if (digest) {
    const uint64_t d = draw_digest(*dd);
    if (!textures_pending(*dd) && d == *digest) return size;
    *digest = d;
  }
  ++g_count.draws;
  const float clear[4] = {0, 0, 0, 0};
  context()->OMSetRenderTargets(1, &l.rtv, nullptr);
  context()->ClearRenderTargetView(l.rtv, clear);
  ImGui_ImplDX11_RenderDrawData(dd);
  // A surface gives out its DC only while it is not bound for drawing.
  context()->OMSetRenderTargets(0, nullptr, nullptr);
  return size;
}

// [SECTION] upload and tick

// Premultiplied BGRA made straight, for a PNG that keeps the transparency.
void unpremultiply(std::vector<uint8_t>& px) {
  for (size_t i = 0; i + 3 < px.size(); i += 4) {
    const unsigned a = px[i + 3];
    if (a == 0) continue;
    for (size_t c = 0; c < 3; ++c) px[i + c] = static_cast<uint8_t>(std::min(255u, px[i + c] * 255u / a));
  }
}

// The pixels of a w×h 32-bit DC as top-down BGRA rows; empty on failure.
std::vector<uint8_t> dc_pixels(HDC src, int w, int h) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  std::vector<uint8_t> px;
  HBITMAP dib = CreateDIBSection(src, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib || !bits) return px;
  HDC mem = CreateCompatibleDC(src);
  HGDIOBJ old = SelectObject(mem, dib);
  if (BitBlt(mem, 0, 0, w, h, src, 0, 0, SRCCOPY)) {
    GdiFlush();
    px.assign(static_cast<uint8_t*>(bits), static_cast<uint8_t*>(bits) + size_t{4} * w * h);
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(dib);
  return px;
}

// "--layer-dump": the picture just uploaded, as "bar.png" or "card.png" in the folder. It
// is written beside and then moved over the old one, so a reader never sees half a file.
// The effect's pictures are kept one by one ("fx-0001.png" ...), each with its place on the
// screen, its way (showing or hiding the window) and its time (ms) in "fx.txt".
void dump_upload(const Layer& l, HDC src) {
  std::vector<uint8_t> px = dc_pixels(src, l.w, l.h);
  if (px.empty()) return;
  unpremultiply(px);
  std::string name = g.opt.layer_dump + (&l == &g_card ? "/card" : "/bar");
  if (&l == &g_fx) {
    char n[16];
    std::snprintf(n, sizeof n, "/fx-%04d", ++g_fx_uploads);
    name = g.opt.layer_dump + n;
    if (FILE* f = _wfopen(std::filesystem::u8path(g.opt.layer_dump + "/fx.txt").c_str(), L"a")) {
      std::fprintf(f, "%s %ld %ld %d %d %s %llu\n", n + 1, l.pos.x, l.pos.y, l.w, l.h, g.show ? "show" : "hide",
                   static_cast<unsigned long long>(GetTickCount64()));
      std::fclose(f);
    }
  }
  if (write_png(name + ".tmp", px, static_cast<UINT>(l.w), static_cast<UINT>(l.h)))
    MoveFileExW(std::filesystem::u8path(name + ".tmp").c_str(), std::filesystem::u8path(name + ".png").c_str(),
                MOVEFILE_REPLACE_EXISTING);
}

// Hands the texture's picture to the window at the new place and opacity.
bool upload(Layer& l, const Upload& next) {
  IDXGISurface1* surface = nullptr;
  if (FAILED(l.tex->QueryInterface(__uuidof(IDXGISurface1), reinterpret_cast<void**>(&surface)))) return false;
  HDC src = nullptr;
  bool ok = SUCCEEDED(surface->GetDC(FALSE, &src));
  if (ok) {
    HDC screen = GetDC(nullptr);
    POINT dst{next.x, next.y}, origin{0, 0};
    SIZE size{l.w, l.h};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, next.alpha, AC_SRC_ALPHA};
    ok = UpdateLayeredWindow(l.hwnd, screen, &dst, &size, src, &origin, 0, &blend, ULW_ALPHA) != FALSE;
    ReleaseDC(nullptr, screen);
    if (ok && !g.opt.layer_dump.empty()) dump_upload(l, src);
    surface->ReleaseDC(nullptr);
  }
  surface->Release();
  if (ok) ++g_count.uploads;
  return ok;
}

// "--overlay-stats": the counters and the seconds they cover, rewritten once a second.
void write_stats(double now) {
  if (g.opt.overlay_stats.empty()) return;
  if (g_count.since < 0) g_count.since = now;
  if (g_count.written >= 0 && now - g_count.written < 1) return;
  g_count.written = now;
  if (FILE* f = _wfopen(std::filesystem::u8path(g.opt.overlay_stats).c_str(), L"w")) {
    std::fprintf(f, "seconds %.3f\nticks %llu\nframes %llu\ndraws %llu\nuploads %llu\n", now - g_count.since,
                 static_cast<unsigned long long>(g_count.ticks), static_cast<unsigned long long>(g_count.frames),
                 static_cast<unsigned long long>(g_count.draws), static_cast<unsigned long long>(g_count.uploads));
    std::fprintf(f, "morph_frames %llu\nmorph_seconds %.3f\n", static_cast<unsigned long long>(g_count.morph_frames),
                 g_count.morph_seconds);
    std::fclose(f);
  }
}

IRect monitor_rect() {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoW(MonitorFromWindow(g.hwnd, MONITOR_DEFAULTTOPRIMARY), &mi);
  return {mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right, mi.rcMonitor.bottom};
}

bool layer_update(Layer& l, const LayerDraw& draw, bool card) {
  if (!l.hwnd) l.hwnd = overlay_window(card);
  if (!l.hwnd) return false;
  if (!l.tex && !create_target(l, 8, 8)) {
    l.digest = 0;
    return false;
  }
  const ImVec2 size = overlay_frame(l, draw, card, &l.digest);
  if (size.x < 1 || size.y < 1) {
    l.digest = 0;
    return false;
  }
  const int w = texture_side(size.x), h = texture_side(size.y);
  if (w != l.w || h != l.h) {
    release_target(l);
    l.digest = 0;
    if (!create_target(l, w, h)) return false;
    overlay_frame(l, draw, card, &l.digest);
  }
  const IRect mon = monitor_rect();
  l.pos = card ? card_spot(mon, l.w, g_bar.pos.y, g_bar.h, g.scale) : bar_spot(mon, l.w, g.scale);
  const Upload next{l.digest, l.pos.x, l.pos.y, alpha_byte(overlay_state().alpha)};
  if (!needs_upload(l.last, next)) return true;
  if (!upload(l, next)) {
    l.digest = 0;
    return false;
  }
  l.last = next;
  return true;
}

}  // namespace

void overlay_tick() {
  g_tick_t = now_s();
  ++g_count.ticks;
  write_stats(g_tick_t);
  const OverlayState& st = overlay_state();
  if (!st.panel || !st.bar || !layer_update(g_bar, st.bar, false)) {
    show_layer(g_bar, false);
    show_layer(g_card, false);
    return;
  }
  const bool ready = st.card && (!st.card_ready || st.card_ready());
  if (!ready) g_card.digest = 0;  // shown again, its first picture is uploaded
  const bool card = ready && layer_update(g_card, st.card, true);
  const double now = now_s();
  if (g_bar.shown && reraise_due(now, g_top_t)) {
    // Other topmost windows (a game among them) cannot bury the bar for long.
    for (Layer* l : {&g_bar, &g_card})
      if (l->shown) SetWindowPos(l->hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    g_top_t = now;
  }
  show_layer(g_bar, true);
  show_layer(g_card, card);
  if (!card) g_card_fast = false;
}

void hide_layers() {
  show_layer(g_bar, false);
  show_layer(g_card, false);
  g_card_fast = false;
  g_top_t = 0;
}

bool layers_shown() { return g_bar.shown || g_card.shown; }
bool card_fast() { return g_card_fast; }
int overlay_wait() { return overlay_wait_left_ms(g_card_fast, now_s() - g_tick_t); }

// [SECTION] the effect

bool bar_image(BarImage& out) {
  const OverlayState& st = overlay_state();
  if (!st.bar || !layer_update(g_bar, st.bar, false)) return false;
  if (!g_bar.srv && FAILED(device()->CreateShaderResourceView(g_bar.tex, nullptr, &g_bar.srv))) return false;
  out.rect = {g_bar.pos.x, g_bar.pos.y, g_bar.pos.x + g_bar.w, g_bar.pos.y + g_bar.h};
  out.image = g_bar.srv;
  return true;
}

bool effect_begin(const RECT& r) {
  const int w = static_cast<int>(r.right - r.left), h = static_cast<int>(r.bottom - r.top);
  if (w < 1 || h < 1) return false;
  if (!g_fx.hwnd) {
    g_fx.hwnd = overlay_window(false);  // click-through, like the bar
    if (!g_fx.hwnd) return false;
    SetWindowTextW(g_fx.hwnd, L"ravek effect");
    follow_capture_switch(g_fx.hwnd);
  }
  if ((w != g_fx.w || h != g_fx.h) && (release_target(g_fx), !create_target(g_fx, w, h))) return false;
  g_fx.pos = {r.left, r.top};
  const float clear[4] = {0, 0, 0, 0};
  context()->OMSetRenderTargets(1, &g_fx.rtv, nullptr);
  context()->ClearRenderTargetView(g_fx.rtv, clear);
  return true;
}

bool effect_show() {
  context()->OMSetRenderTargets(0, nullptr, nullptr);
  if (!g_fx.tex || !upload(g_fx, Upload{1, g_fx.pos.x, g_fx.pos.y, 255})) return false;
  show_layer(g_fx, true);
  const double now = now_s();
  if (g_morph.frames++ == 0) g_morph.first = now;
  g_morph.last = now;
  return true;
}

void effect_hide() {
  show_layer(g_fx, false);
  if (g_morph.frames == 0) return;
  g_count.morph_frames = g_morph.frames;
  g_count.morph_seconds = g_morph.last - g_morph.first;
  g_morph = MorphClock{};
  g_count.written = -1;  // the next tick writes the morph's figures at once
}

void release_layers() {
  for (Layer* l : {&g_bar, &g_card, &g_fx}) {
    release_target(*l);
    if (l->hwnd) DestroyWindow(l->hwnd);
    *l = Layer{};
  }
}

bool save_overlay_png(const std::string& path) {
  const OverlayState& st = overlay_state();
  if (!st.bar) return false;
  // Once at a generous size to learn the bar's, then at exactly its size.
  Layer l;
  if (!create_target(l, texture_side(900 * g.scale), texture_side(300 * g.scale))) return false;
  const ImVec2 size = overlay_frame(l, st.bar, false, nullptr);
  release_target(l);
  if (size.x < 1 || size.y < 1 || !create_target(l, texture_side(size.x), texture_side(size.y))) return false;
  overlay_frame(l, st.bar, false, nullptr);
  std::vector<uint8_t> px;
  UINT w = 0, h = 0;
  const bool read = read_pixels(l.tex, px, w, h);
  release_target(l);
  if (!read) return false;
  unpremultiply(px);
  return write_png(path, px, w, h);
}

}  // namespace ui::host
