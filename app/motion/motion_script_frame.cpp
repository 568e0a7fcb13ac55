// A motion script's frame, handed to the interface through Dear ImGui's input queue and to
// the engine. Events queued here reach the widgets on the next frame, as real input does.
#include <cstdio>
#include <string>

#include "app.h"
#include "host.h"
#include "hotkeys.h"
#include "imgui.h"
#include "motion_script.h"

namespace rvapp {

namespace {

constexpr float kScriptedKps = 20;  // the engine's real rate while a script plays (F24)

void key_press(ImGuiIO& io, ImGuiKey key, bool ctrl = false) {
  if (ctrl) io.AddKeyEvent(ImGuiMod_Ctrl, true);
  io.AddKeyEvent(key, true);
  io.AddKeyEvent(key, false);
  if (ctrl) io.AddKeyEvent(ImGuiMod_Ctrl, false);
}

void deliver(const MotionEvent& e, ImGuiIO& io) {
  using K = MotionEvent::Kind;
  switch (e.kind) {
    case K::button_down: io.AddMouseButtonEvent(0, true); break;
    case K::button_up: io.AddMouseButtonEvent(0, false); break;
    case K::key_enter: key_press(io, ImGuiKey_Enter); break;
    case K::key_backspace: key_press(io, ImGuiKey_Backspace); break;
    case K::key_select_all: key_press(io, ImGuiKey_A, true); break;
    case K::key_a: key_press(io, ImGuiKey_A); break;
    case K::type_text:
      for (const char c : e.text) io.AddInputCharacter(static_cast<unsigned char>(c));
      break;
    case K::start: start_engine(); break;
    case K::stop: stop_engine(); break;
  }
}

}  // namespace

void motion_step() {
  if (!g_motion || !g->scripted) return;
  const int n = ui::motion_frame();
  if (n < 0) return;
  const MotionFrame f = g_motion->player.frame(n);
  ImGuiIO& io = ImGui::GetIO();
  // The pointer first, so that a press lands where the pointer now is.
  const float s = ui::scale();
  io.AddMousePosEvent(f.x * s, f.y * s);
  for (const MotionEvent& e : f.events) deliver(e, io);
  g->engine.set_kps(kScriptedKps);
  g_motion->player.simulate(g->engine.running, g->kps, g->sim_sent, g->sim_seen);
  if (g_motion->trace) std::fputs(motion_trace_line(n, f).c_str(), g_motion->trace);
}

}  // namespace rvapp
