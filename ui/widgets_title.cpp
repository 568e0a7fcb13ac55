// The custom title bar and the bottom strip. The title bar's buttons act on the window
// through the window host, so this file needs ui::minimize and ui::close at link time.
#include "draw.h"
#include "host.h"
#include "imgui_internal.h"
#include "scale.h"
#include "theme.h"
#include "widgets.h"
#include "widgets_internal.h"

namespace ui {
namespace {

constexpr float kButtonW = 46;  // two of them: the 92 units the drag band leaves out

// A title-bar button at `min` (id "##wb" under `index`); true when clicked.
bool bar_button(int index, ImVec2 min, float w, float h, int hover_alpha, bool* hovered) {
  ImGui::SetCursorScreenPos(min);
  ImGui::PushID(index);
  const bool clicked = ImGui::InvisibleButton("##wb", {w, h});
  ImGui::PopID();
  *hovered = ImGui::IsItemHovered();
  if (*hovered)
    ImGui::GetWindowDrawList()->AddRectFilled(min, {min.x + w, min.y + h}, white(hover_alpha));
  return clicked;
}

}  // namespace

using namespace detail;

void begin_root_window() {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->Pos);
  ImGui::SetNextWindowSize(vp->Size);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::Begin("##root", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoBringToFrontOnFocus |
                   ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::PopStyleVar();
}

void title_bar(float height, const char* badge) {
  const float s = scale();
  const float h = height * s;
  const ImVec2 back = ImGui::GetCursorScreenPos();
  const ImVec2 p = ImGui::GetWindowPos();
  const float w = ImGui::GetWindowWidth();
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(p, {p.x + w, p.y + h}, IM_COL32(6, 6, 6, 215));
  list->AddLine({p.x, p.y + h - 0.5f}, {p.x + w, p.y + h - 0.5f}, white(20));
  logo(list, {p.x + 18 * s, p.y + (h - 15 * s) / 2}, 15 * s, white(255), false);
  ImFont* name_font = face(Face::display);
  const ImVec2 ns = text_size(name_font, 14.5f * s, "ravek");
  list->AddText(name_font, 14.5f * s, {p.x + 42 * s, p.y + (h - ns.y) / 2}, kFg, "ravek");
  if (badge && *badge) draw_pill(list, {p.x + 50 * s + ns.x, p.y + (h - 21 * s) / 2}, badge, true);

  const float bw = kButtonW * s;
  const float cy = p.y + h / 2, t = 1.2f * s, half = 5 * s;
  bool hovered = false;
  const ImVec2 min_at{p.x + w - 2 * bw, p.y};
  if (bar_button(0, min_at, bw, h, 17, &hovered)) minimize();
  const float mx = min_at.x + bw / 2;
  list->AddLine({mx - half, cy}, {mx + half, cy}, hovered ? kFg : kMute, t);
  const ImVec2 close_at{p.x + w - bw, p.y};
  if (bar_button(1, close_at, bw, h, 35, &hovered)) close();
  const float cx = close_at.x + bw / 2;
  // The X fills the same 10-unit square as the minimise line is long.
  const ImU32 c = hovered ? kFg : kMute;
  list->AddLine({cx - half, cy - half}, {cx + half, cy + half}, c, t);
  list->AddLine({cx - half, cy + half}, {cx + half, cy - half}, c, t);
  ImGui::SetCursorScreenPos(back);
}

Strip bottom_strip(ImVec2 origin, ImVec2 size, float height) {
  const float s = scale();
  const ImVec2 a{origin.x, origin.y + size.y - height * s}, b{origin.x + size.x, origin.y + size.y};
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(a, b, kStripPanel);
  list->AddLine(a, {b.x, a.y}, kHairline);
  return {a, b, (a.y + b.y) / 2};
}

}  // namespace ui
