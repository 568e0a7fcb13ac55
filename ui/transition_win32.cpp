// The main window's transitions on Windows: starting them, drawing a frame of one (the
// frame is rendered off-screen and the image placed on the chain's surface), acting on
// their ends, the hand-over to another program of ours, and the window's standing among
// other windows (topmost, border, foreground) and towards screen capture. What each frame
// shows is decided in transition.cpp.
//
// [SECTION] window calls
// [SECTION] starting and ending
// [SECTION] drawing
// [SECTION] hand-over
// [SECTION] capture
#include <windows.h>
#include <dwmapi.h>

#include <cstdio>
#include <optional>
#include <utility>

#include "capture_win32.h"
#include "host_state_win32.h"
#include "imgui.h"
#include "imgui_impl_dx11.h"
#include "layer.h"
#include "placement.h"
#include "transition.h"

namespace ui::host {

namespace {

Transition g_tr;
AnimEnd g_end = AnimEnd::none;  // the end reached by this frame's step, acted on after it is shown
ImDrawList* g_list = nullptr;   // the composed frame

// A hand-over under way: the program we started, until its window shows.
struct HandOverWait {
  HANDLE process = nullptr;
  DWORD pid = 0;
  ULONGLONG since = 0;
  bool started = false;  // once per run, unless the other program ended without a window
};
HandOverWait g_hand;
bool g_leaving = false;

// The morph into the bar and back: where it is drawn (the effect's screen rectangle), the
// bar's picture and rectangle and the window's, in that rectangle's coordinates.
struct Emerge {
  RECT area{};
  BarImage bar;
  FRect bar_rect, main_rect;
  bool hide_main = false;  // the window goes once the effect first stands in for it
};
Emerge g_em;

double qpc_seconds() {
  LARGE_INTEGER c, f;
  QueryPerformanceCounter(&c);
  QueryPerformanceFrequency(&f);
  return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

// Shot and motion modes step one 60th of a second per frame, so their pictures of an
// animation are the same on every machine.
double anim_now() { return shot_mode() ? g.shot_counter / 60.0 : qpc_seconds(); }

}  // namespace

// [SECTION] window calls

void set_border(bool on) {
  if (!g.hwnd) return;
  // NOTE: Windows 11 draws a one-pixel border round the window; during a transition it would
  //       frame the empty edges of the shrinking image. Older systems and Wine refuse both.
  const DWORD policy = on ? 0 /* DWMNCRP_USEWINDOWSTYLE */ : 1 /* DWMNCRP_DISABLED */;
  const COLORREF colour = on ? 0x2A2A2A : 0xFFFFFFFE /* DWMWA_COLOR_NONE */;
  DwmSetWindowAttribute(g.hwnd, 2 /* DWMWA_NCRENDERING_POLICY */, &policy, sizeof policy);
  DwmSetWindowAttribute(g.hwnd, 34 /* DWMWA_BORDER_COLOR */, &colour, sizeof colour);
}

void bring_to_front() {
  if (!g.hwnd || SetForegroundWindow(g.hwnd)) return;
  // NOTE: the system refuses the foreground to a process the user is not working in; a
  //       window the user asked for (hotkey, tray) gets it through the foreground's input.
  HWND fg = GetForegroundWindow();
  const DWORD other = fg ? GetWindowThreadProcessId(fg, nullptr) : 0, self = GetCurrentThreadId();
  const bool attached = other && other != self && AttachThreadInput(self, other, TRUE);
  SetForegroundWindow(g.hwnd);
  BringWindowToTop(g.hwnd);
  if (attached) AttachThreadInput(self, other, FALSE);
}

// [SECTION] starting and ending

void start_anim(bool show, Anim mode) {
  if (emerging()) effect_hide();  // a morph under way gives way to the plain animation
  const bool shot = shot_mode();
  const bool visible = shot ? g_tr.vis() > 0 || g_tr.show() : IsWindowVisible(g.hwnd) != FALSE;
  const bool minimized = !shot && IsIconic(g.hwnd);
  const StartStep s = g_tr.start(show, mode, anim_now(), visible, minimized);
  g.show = g_tr.show();
  g_end = AnimEnd::none;
  if (shot) return;  // the window is never shown
  if (s.show_window) {
    ShowWindow(g.hwnd, minimized ? SW_RESTORE : SW_SHOW);
    bring_to_front();
  }
  if (s.hide_window) ShowWindow(g.hwnd, SW_HIDE);
  if (s.destroy_window) DestroyWindow(g.hwnd);
  if (s.border_off) set_border(false);
}

namespace {

FRect to_frect(const RECT& r) {
  return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
          static_cast<float>(r.bottom)};
}

RECT client_on_screen() {
  RECT r{};
  GetClientRect(g.hwnd, &r);
  MapWindowPoints(g.hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void centre_on_work_area() {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  RECT wr;
  if (!GetMonitorInfoW(MonitorFromWindow(g.hwnd, MONITOR_DEFAULTTOPRIMARY), &mi) || !GetWindowRect(g.hwnd, &wr)) return;
  const RECT& work = mi.rcWork;
  const LONG w = wr.right - wr.left, h = wr.bottom - wr.top;
  SetWindowPos(g.hwnd, nullptr, work.left + (work.right - work.left - w) / 2, work.top + (work.bottom - work.top - h) / 2,
               0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// NOTE: on Windows the effect could be a DirectComposition surface over the whole monitor;
//       it is a layer window here, like the bar, which every system (Wine too) has. A layer
//       is uploaded whole each frame, so it covers only what the morph can reach.
bool start_emerge(bool show) {
  const OverlayState& o = overlay_state();
  if (!o.bar || !o.panel || shot_mode() || g_leaving || IsIconic(g.hwnd)) return false;
  const bool running = g_tr.animating() && g_tr.mode() == Anim::emerge;
  const bool visible = IsWindowVisible(g.hwnd) != FALSE;
  BarImage bar;
  if (!bar_image(bar)) return false;
  if (show && !visible && !running && !g.previewing) centre_on_work_area();

  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoW(MonitorFromWindow(g.hwnd, MONITOR_DEFAULTTOPRIMARY), &mi);
  const EmergeLook look{o.anim, o.pace};
  const FRect screen_bar = to_frect(bar.rect), screen_main = to_frect(client_on_screen());
  const FRect reach = morph_bounds(look, screen_bar, screen_main, o.round, g.scale);
  RECT area{static_cast<LONG>(reach.x0), static_cast<LONG>(reach.y0), static_cast<LONG>(reach.x1),
            static_cast<LONG>(reach.y1)};
  IntersectRect(&area, &area, &mi.rcMonitor);
  if (!effect_begin(area)) return false;  // the picture is drawn by the first frame

  const FRect origin{static_cast<float>(area.left), static_cast<float>(area.top), 0, 0};
  const auto local = [&origin](const FRect& r) {
    return FRect{r.x0 - origin.x0, r.y0 - origin.y0, r.x1 - origin.x0, r.y1 - origin.y0};
  };
  g_em = {area, bar, local(screen_bar), local(screen_main), false};
  g_tr.look = look;
  // A plain animation under way is dropped; a morph under way turns round where it is.
  if (!running && !show && visible) g_tr.set_vis(1);
  g_tr.start(show, Anim::emerge, anim_now(), visible || running, false);
  g.show = g_tr.show();
  g_end = AnimEnd::none;
  if (!show && visible) {
    g_em.hide_main = true;
    set_border(true);  // the window is hidden whole and comes back by the morph
  }
  return true;
}

}  // namespace

bool emerging() { return g_tr.mode() == Anim::emerge && (g_tr.animating() || g_end != AnimEnd::none); }

void set_shown(bool show) {
  if (!start_emerge(show)) start_anim(show, Anim::plain);
}

void start_launch() {
  g_tr.set_vis(0);
  start_anim(true, Anim::launch);
}

bool animating() { return g_tr.animating(); }
float anim_sec() { return g_tr.seconds(); }
bool leaving() { return g_leaving; }

void start_shot_transition() {
  const std::string& name = g.opt.transition;
  if (g.opt.transition_style >= 0) hide_anim = g.opt.transition_style;
  if (name == "launch") {
    start_launch();
  } else if (name == "show") {
    g_tr.set_vis(0);
    g_tr.start(false, Anim::plain, anim_now(), false, false);  // hidden, then shown
    start_anim(true, Anim::plain);
  } else if (name == "hide") {
    start_anim(false, Anim::plain);
  } else if (name == "leave") {
    start_anim(false, Anim::leave);
  }
}

void end_of_frame() {
  const AnimEnd end = std::exchange(g_end, AnimEnd::none);
  if (end == AnimEnd::none || shot_mode()) return;
  if (g_tr.mode() == Anim::emerge) {
    if (end == AnimEnd::hidden) {
      if (std::exchange(g_em.hide_main, false)) ShowWindow(g.hwnd, SW_HIDE);  // no frame reached the effect
      overlay_tick();  // the bar comes up where the morph left it
    } else {
      ShowWindow(g.hwnd, SW_SHOW);
      bring_to_front();
      hide_layers();
    }
    DwmFlush();  // the window or the bar is on the screen before the effect goes
    effect_hide();
    return;
  }
  if (end == AnimEnd::shown) set_border(true);
  if (end == AnimEnd::hidden) ShowWindow(g.hwnd, SW_HIDE);
  if (end == AnimEnd::destroy) DestroyWindow(g.hwnd);  // the loop ends on WM_QUIT
}

// [SECTION] drawing

namespace {

ImU32 white(float alpha_0_255) {
  const float a = alpha_0_255 < 0 ? 0 : alpha_0_255 > 255 ? 255 : alpha_0_255;
  return IM_COL32(255, 255, 255, static_cast<int>(a + 0.5f));
}

// The off-screen image where the transition puts it, with the Old TV flash and the launch
// glow, as one draw list over the whole client area.
void compose(ImDrawList& list, float w, float h) {
  const float s = g.scale;
  std::optional<FRect> from;
  if (g.has_from) from = FRect{g.from_a[0], g.from_a[1], g.from_b[0], g.from_b[1]};
  const Placed p = place_image(g_tr.mode(), hide_anim, g_tr.vis(), w, h, s, from);
  const ImVec2 a{p.rect.x0, p.rect.y0}, b{p.rect.x1, p.rect.y1};
  const float alpha = p.alpha * 255;
  list.AddImageRounded(ImTextureRef(reinterpret_cast<ImTextureID>(offscreen_image())), a, b, {0, 0}, {1, 1},
                       white(alpha), p.radius);
  if (p.flash > 0) {
    list.AddRectFilled(a, b, white(p.flash * alpha * 240 / 255), p.radius);
    for (int i = 1; i <= 3; ++i) {
      const float grow = 5 * s * static_cast<float>(i);
      list.AddRectFilled({a.x - grow, a.y - grow}, {b.x + grow, b.y + grow},
                         white(p.flash * alpha * 60 / 255 / static_cast<float>(i)), 2 * grow);
    }
  }
  if (p.glow > 0.01f) {
    list.AddRect(a, b, white(p.glow * 200), p.radius, 0, 1.5f * s);
    for (int i = 1; i <= 3; ++i) {
      const float in = 2.5f * s * static_cast<float>(i);
      list.AddRect({a.x + in, a.y + in}, {b.x - in, b.y - in}, white(p.glow * 50 / static_cast<float>(i)),
                   p.radius > in ? p.radius - in : 0, 0, 2.5f * s);
    }
  }
}

}  // namespace

namespace {

ImDrawList& fresh_list(ImVec2 size) {
  if (!g_list) g_list = IM_NEW(ImDrawList)(ImGui::GetDrawListSharedData());
  g_list->_ResetForNewFrame();
  g_list->PushTexture(ImGui::GetIO().Fonts->TexRef);
  g_list->PushClipRect({0, 0}, size);
  return *g_list;
}

void render_list(ImVec2 size) {
  ImDrawData out;
  out.Valid = true;
  out.DisplayPos = {0, 0};
  out.DisplaySize = size;
  out.FramebufferScale = {1, 1};
  out.AddDrawList(g_list);
  ImGui_ImplDX11_RenderDrawData(&out);
}

// One frame of the morph: the window's frame off-screen, then the plate, the bar's picture,
// the window's picture and the outline on the effect's surface.
void draw_emerge(ImDrawData* dd) {
  const bool window_image = begin_offscreen_draw();
  if (window_image) ImGui_ImplDX11_RenderDrawData(dd);
  const OverlayState& o = overlay_state();
  const Morph m = morph(g_tr.look, g_tr.show(), g_tr.vis(), g_em.bar_rect, g_em.main_rect, o.round, o.alpha, g.scale);
  if (!effect_begin(g_em.area)) return;
  const ImVec2 size{static_cast<float>(g_em.area.right - g_em.area.left),
                    static_cast<float>(g_em.area.bottom - g_em.area.top)};
  ImDrawList& list = fresh_list(size);
  const ImVec2 a{m.rect.x0, m.rect.y0}, b{m.rect.x1, m.rect.y1};
  list.AddRectFilled(a, b, IM_COL32(10, 10, 12, static_cast<int>(m.fill_alpha * 255 + 0.5f)), m.radius);
  if (m.bar_factor > 0.004f && g_em.bar.image) {
    const float w = g_em.bar_rect.w(), h = g_em.bar_rect.h();
    const float x = (a.x + b.x - w) / 2, y = m.bar_top ? a.y : (a.y + b.y - h) / 2;
    list.PushClipRect(a, b, true);
    list.AddImage(ImTextureRef(reinterpret_cast<ImTextureID>(g_em.bar.image)), {x, y}, {x + w, y + h}, {0, 0}, {1, 1},
                  white(o.alpha * m.bar_factor * 255));
    list.PopClipRect();
  }
  if (window_image)
    list.AddImageRounded(ImTextureRef(reinterpret_cast<ImTextureID>(offscreen_image())), a, b, {0, 0}, {1, 1},
                         white(m.window_alpha * 255), m.radius);
  list.AddRect(a, b, white(m.outline_alpha * 255), m.radius, 0, 1);
  render_list(size);
  if (!effect_show()) return;
  if (std::exchange(g_em.hide_main, false)) ShowWindow(g.hwnd, SW_HIDE);  // the effect stands in for it
  if (g_tr.show() && layers_shown()) {
    DwmFlush();
    hide_layers();
  }
}

}  // namespace

bool draw_frame(ImDrawData* dd) {
  if (g_tr.animating()) g_end = g_tr.step(anim_now());
  if (g_tr.mode() == Anim::emerge && g_tr.animating()) {
    draw_emerge(dd);
    return false;
  }
  // After a hide, shot mode keeps drawing the empty surface the window would leave. The
  // morph's last frame is the window itself, or nothing once it turned into the bar.
  const bool emerge_end = g_tr.mode() == Anim::emerge && g_end != AnimEnd::none;
  if (emerge_end && g_end == AnimEnd::hidden) return false;
  const bool composed = !emerge_end && (g_tr.animating() || g_end != AnimEnd::none || !g_tr.show());
  if (!composed || !begin_offscreen_draw()) {
    begin_draw();
    ImGui_ImplDX11_RenderDrawData(dd);
    return true;
  }
  ImGui_ImplDX11_RenderDrawData(dd);
  begin_composed_draw();
  const ImVec2 size = dd->DisplaySize;
  compose(fresh_list(size), size.x, size.y);
  render_list(size);
  return true;
}

void release_transitions() {
  if (g_list) IM_DELETE(g_list);
  g_list = nullptr;
}

// [SECTION] hand-over

namespace {

BOOL CALLBACK find_shown_window(HWND w, LPARAM lp) {
  auto* wanted = reinterpret_cast<std::pair<DWORD, bool>*>(lp);
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  if (owner != wanted->first || !IsWindowVisible(w)) return TRUE;
  wanted->second = true;
  return FALSE;
}

}  // namespace

// The hand-over's wait, once per loop pass: frames go on meanwhile.
void tick_hand_over() {
  if (!g_hand.process) return;
  std::pair<DWORD, bool> wanted{g_hand.pid, false};
  EnumWindows(find_shown_window, reinterpret_cast<LPARAM>(&wanted));
  const bool running = WaitForSingleObject(g_hand.process, 0) == WAIT_TIMEOUT;
  const double waited = static_cast<double>(GetTickCount64() - g_hand.since) / 1000.0;
  const HandOver step = hand_over_step(wanted.second, running, waited);
  if (step == HandOver::wait) return;
  CloseHandle(g_hand.process);
  g_hand.process = nullptr;
  if (step == HandOver::leave) {
    // A recording ends where the window would start to go ("--transition leave" plays it).
    if (g.hwnd && shot_mode())
      DestroyWindow(g.hwnd);
    else if (g.hwnd)
      start_anim(false, Anim::leave);
    return;
  }
  g_hand.started = false;  // the user may try again
  g_leaving = false;
  set_topmost(g.topmost);
}

}  // namespace ui::host

namespace ui {

using host::g;

void pass_rect() {
  RECT r;
  if (!g.hwnd || !GetWindowRect(g.hwnd, &r)) return;
  char text[64];
  std::snprintf(text, sizeof text, "%ld,%ld,%ld,%ld", r.left, r.top, r.right, r.bottom);
  SetEnvironmentVariableA("RAVEK_FROM", text);
}

void transition_out(unsigned long pid) {
  using host::g_hand;
  if (g_hand.started || !g.hwnd) return;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!process) {
    close();  // nothing to wait on: the other program already has the screen or is gone
    return;
  }
  g_hand = {process, pid, GetTickCount64(), true};
  host::g_leaving = true;
  SetWindowPos(g.hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool handing_over() { return host::g_leaving; }

void set_topmost(bool on) {
  g.topmost = on;
  if (g.hwnd)
    SetWindowPos(g.hwnd, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// [SECTION] capture

bool set_stream_proof(bool on) {
  g.stream = on;
  if (const auto& again = overlay_state().hide_changed) again();  // the morph's layer carries the window too
  return ravek::exclude_from_capture(g.hwnd, on);
}

}  // namespace ui
