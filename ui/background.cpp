// The per-frame part shared by all backgrounds, and the window's input as reactions (see
// background.h and scenes/scenes.h).
#include "background.h"

#include <algorithm>
#include <cmath>

#include "look.h"
#include "react.h"
#include "scale.h"
#include "scenes/scenes.h"

namespace ui {
namespace bg {

State g_state;

namespace {

// Who holds the mouse: souls gather around a held left button and burst on release.
void gather(const Input& in, bool live) {
  Reactions& r = g_react;
  if (live && look.react_clicks && in.left_down) {
    r.release = r.hold;
    if (in.mouse_valid) {
      r.hold_p = in.mouse;
      r.release = false;
    }
    r.hold = in.mouse_valid;
  } else {
    r.release = r.hold;
    r.hold = false;
  }
}

void track_cursor(const Input& in, float dt, bool live) {
  Reactions& r = g_react;
  if (live && look.react_cursor && in.mouse_valid) {
    ImVec2 target{0, 0};
    if (r.cursor_valid()) {
      const float t = std::max(dt, 0.001f);
      target = {(in.mouse.x - r.cur.x) / t, (in.mouse.y - r.cur.y) / t};
    }
    const float k = 1 - std::exp(-18 * dt);
    r.cur_v.x += (target.x - r.cur_v.x) * k;
    r.cur_v.y += (target.y - r.cur_v.y) * k;
    r.cur = in.mouse;
  } else {
    const float k = std::exp(-8 * dt);
    r.cur_v = {r.cur_v.x * k, r.cur_v.y * k};
    r.cur = {kFarAway, kFarAway};
  }
}

}  // namespace

void frame(const Input& in, ImDrawList* list) {
  State& st = g_state;
  Reactions& r = g_react;
  Frame f;
  f.dt = std::min(in.delta, 0.05f);
  f.step = std::min(4.0f, in.delta * 60);
  f.time = in.time;
  f.w = in.display.x;
  f.h = in.display.y;
  f.s = in.s;
  r.s = in.s;
  r.display = in.display;

  const int kind = static_cast<int>(look.bg);
  if (kind != st.scene_bg || in.display.x != st.scene_size.x || in.display.y != st.scene_size.y) {
    st.scene_bg = kind;
    st.scene_size = in.display;
    st.scenes.clear();
    r.clear();
  } else {
    r.age(f.dt);
  }
  const bool live = look.react && look.bg != Bg::Off;
  gather(in, live);
  track_cursor(in, f.dt, live);
  if (look.bg != Bg::Off) st.scenes.run(look.bg, f, st.rng, list);
}

}  // namespace bg

void draw_background() {
  const ImGuiIO& io = ImGui::GetIO();
  bg::Input in;
  in.delta = io.DeltaTime;
  in.time = static_cast<float>(ImGui::GetTime());
  in.display = io.DisplaySize;
  in.s = scale();
  in.mouse_valid = ImGui::IsMousePosValid(&io.MousePos);
  if (in.mouse_valid) in.mouse = io.MousePos;
  in.left_down = io.MouseDown[ImGuiMouseButton_Left];
  bg::frame(in, ImGui::GetBackgroundDrawList());
}

void react_imgui_input() {
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right))
    react_click(ImGui::GetIO().MousePos);
  // The keys that send a ripple, with their Windows virtual-key codes.
  struct KeyVk {
    ImGuiKey key;
    int vk;
  };
  static constexpr KeyVk kKeys[] = {
      {ImGuiKey_Space, 0x20},      {ImGuiKey_Enter, 0x0D},      {ImGuiKey_Backspace, 0x08},
      {ImGuiKey_Tab, 0x09},        {ImGuiKey_Escape, 0x1B},     {ImGuiKey_LeftShift, 0xA0},
      {ImGuiKey_RightShift, 0xA1}, {ImGuiKey_LeftCtrl, 0xA2},   {ImGuiKey_RightCtrl, 0xA3},
      {ImGuiKey_LeftArrow, 0x25},  {ImGuiKey_UpArrow, 0x26},    {ImGuiKey_RightArrow, 0x27},
      {ImGuiKey_DownArrow, 0x28},
  };
  for (int i = 0; i < 26; ++i)
    if (ImGui::IsKeyPressed(static_cast<ImGuiKey>(ImGuiKey_A + i), false)) react_key('A' + i);
  for (int i = 0; i < 10; ++i)
    if (ImGui::IsKeyPressed(static_cast<ImGuiKey>(ImGuiKey_0 + i), false)) react_key('0' + i);
  for (int i = 0; i < 12; ++i)
    if (ImGui::IsKeyPressed(static_cast<ImGuiKey>(ImGuiKey_F1 + i), false)) react_key(0x70 + i);
  for (const KeyVk& k : kKeys)
    if (ImGui::IsKeyPressed(k.key, false)) react_key(k.vk);
}

}  // namespace ui
