// Layout widgets: sections, settings rows, key/value lines, cards and navigation entries.
#include <algorithm>
#include <vector>

#include "draw.h"
#include "imgui_internal.h"
#include "motion.h"
#include "scale.h"
#include "theme.h"
#include "tunables.h"
#include "widget_math.h"
#include "widgets.h"
#include "widgets_internal.h"

namespace ui {
namespace {

// One appear record per open section, innermost last.
std::vector<Appear> g_sections;
// The current settings row: its top-left corner and height.
ImVec2 g_row_a;
float g_row_h = 0;

// A child window with inner padding, no scroll bar and no background of its own.
bool begin_padded_child(const char* id, ImVec2 size, ImVec2 padding) {
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
  const bool visible =
      ImGui::BeginChild(id, size, ImGuiChildFlags_AlwaysUseWindowPadding,
                        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground);
  ImGui::PopStyleVar();
  return visible;
}

}  // namespace

using namespace detail;

bool begin_section(const char* id, const char* title, ImVec2 size, const char* status,
                   bool status_on, const char* help) {
  const float s = scale();
  const ImVec2 sz = resolve_size(size, ImGui::GetContentRegionAvail());
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const ImVec2 q{p.x + sz.x, p.y + sz.y};
  g_sections.push_back(appear_begin());
  panel(p, q, 12 * s);

  ImDrawList* list = ImGui::GetWindowDrawList();
  ImFont* mono = face(Face::mono);
  const float title_w = spaced(list, mono, 11.5f, {p.x + 18 * s, p.y + 15 * s}, kFg, title);
  if (status && *status) {
    const float w = spaced(nullptr, mono, 10.5f, {}, kFg, status);
    const float sx = q.x - 18 * s - w;
    spaced(list, mono, 10.5f, {sx, p.y + 16 * s}, status_on ? kFg : kMute, status);
    const ImVec2 dot{sx - 10 * s, p.y + 16 * s + 10.5f * s / 2};
    if (status_on) {
      radial(list, dot, (6 + 4 * pulse(1.1f)) * s, white(140), 48);
      list->AddCircleFilled(dot, 2.5f * s, white(255));
    } else {
      list->AddCircleFilled(dot, 2.5f * s, kDim);
    }
  }
  list->AddLine({p.x + 14 * s, p.y + 40 * s}, {q.x - 14 * s, p.y + 40 * s}, white(20));

  const bool visible = begin_padded_child(id, sz, {18 * s, 14 * s});
  if (visible && help) {
    ImGui::SetCursorScreenPos({p.x + 18 * s + title_w + 8 * s, p.y + 14 * s});
    help_mark(help);
  }
  ImGui::SetCursorScreenPos({p.x + 18 * s, p.y + 50 * s});
  return visible;
}

void end_section() {
  IM_ASSERT(!g_sections.empty() && "ui::end_section without an open section");
  if (g_sections.empty()) return;
  // Back to the origin with an empty item, so what the section drew does not count as
  // content that would grow the child.
  ImGui::SetCursorScreenPos(ImGui::GetCurrentWindow()->DC.CursorStartPos);
  ImGui::Dummy({0, 0});
  ImDrawList* child = ImGui::GetWindowDrawList();
  ImGui::EndChild();
  const Appear a = g_sections.back();
  g_sections.pop_back();
  appear_end(a, child);
}

void section_child_fade() {
  if (g_sections.empty()) return;
  // The record's own list is left alone (nothing new on it from here); only this window's
  // list moves, whole.
  Appear a = g_sections.back();
  a.vtx_start = a.list->VtxBuffer.Size;
  appear_end(a, ImGui::GetWindowDrawList());
}

void begin_row(const char* label, float control_width, float control_height, const char* help,
               const char* tag) {
  const float s = scale();
  const float h = 44 * s;
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const float avail = ImGui::GetContentRegionAvail().x;
  const float cy = p.y + h / 2;
  ImDrawList* list = ImGui::GetWindowDrawList();
  ImFont* body = face(Face::body);
  const ImVec2 ls = text_size(body, 14 * s, label);
  list->AddText(body, 14 * s, {p.x + 2 * s, cy - ls.y / 2}, kFg, label, label_end(label));
  float x = p.x + 2 * s + ls.x + 8 * s;
  if (help) {
    ImGui::SetCursorScreenPos({x, cy - 7 * s});
    help_mark(help);
    x += 22 * s;
  }
  if (tag) {
    ImFont* mono = face(Face::mono);
    const float tw = spaced(nullptr, mono, 9.5f, {}, kMute, tag);
    const ImVec2 b0{x, cy - 9 * s}, b1{x + tw + 14 * s, cy + 9 * s};
    list->AddRect(b0, b1, white(71), 9 * s, 0, 1);
    spaced(list, mono, 9.5f, {b0.x + 7 * s, b0.y + 3.5f * s}, kMute, tag);
  }
  list->AddLine({p.x, p.y + h - 0.5f}, {p.x + avail, p.y + h - 0.5f}, white(15));
  g_row_a = p;
  g_row_h = h;
  ImGui::SetCursorScreenPos({p.x + avail - control_width, p.y + (h - control_height) / 2});
}

void end_row() { move_cursor({g_row_a.x, g_row_a.y + g_row_h}); }

void kv(const char* key, const char* value, ImU32 value_colour) {
  const float s = scale();
  const float h = 32 * s;
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const float avail = ImGui::GetContentRegionAvail().x;
  const float cy = p.y + h / 2;
  ImDrawList* list = ImGui::GetWindowDrawList();
  ImFont* body = face(Face::body);
  const ImVec2 ks = text_size(body, 13.5f * s, key);
  list->AddText(body, 13.5f * s, {p.x + 2 * s, cy - ks.y / 2}, kMute, key, label_end(key));
  ImFont* mono = face(Face::mono);
  const ImVec2 vs = text_size(mono, 13.5f * s, value);
  list->AddText(mono, 13.5f * s, {p.x + avail - 2 * s - vs.x, cy - vs.y / 2}, value_colour, value,
                label_end(value));
  list->AddLine({p.x, p.y + h - 0.5f}, {p.x + avail, p.y + h - 0.5f}, white(15));
  move_cursor({p.x, p.y + h});
}

bool begin_card(const char* id, ImVec2 size) {
  const float s = scale();
  const ImVec2 sz = resolve_size(size, ImGui::GetContentRegionAvail());
  const ImVec2 p = ImGui::GetCursorScreenPos();
  panel(p, {p.x + sz.x, p.y + sz.y}, 14 * s);
  return begin_padded_child(id, sz, {20 * s, 18 * s});
}

void end_card() { ImGui::EndChild(); }

bool nav_item(Icon icon, const char* label, bool selected, const char* hint) {
  const float s = scale();
  const float w = resolve_size({0, 1}, ImGui::GetContentRegionAvail()).x;
  const bool clicked = ImGui::InvisibleButton(label, {w, 40 * s});
  const ImGuiID id = ImGui::GetItemID();
  const float sel = anim(id, selected ? 1.0f : 0.0f, 12);
  const float hov = anim(id ^ kSecondChannel, ImGui::IsItemHovered() ? 1.0f : 0.0f, 16);
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  const float cy = (min.y + max.y) / 2, r = 10 * s;
  ImDrawList* list = ImGui::GetWindowDrawList();
  if (sel > 0.5f && volume) {
    slab(list, min, max, r, 2.5f * s);
  } else if (sel > 0.01f || hov > 0.01f) {
    list->AddRectFilled(min, max, white_f(0.07f * sel + (1 - sel) * 0.035f * hov), r);
  }
  if (sel > 0.01f) {
    if (!volume) border_rect(list, min, max, r, 0.1f * sel);
    radial(list, {min.x + s, cy}, 16 * s, white_f(0.35f * sel), 48);
    const float m = 10 * s * sel;
    list->AddRectFilled({min.x, cy - m}, {min.x + 2 * s, cy + m}, white(255), s);
  }
  const ImU32 colour = grey(nav_grey(sel, hov));
  const float shift = 3 * s * hov * (1 - sel);
  draw_icon(list, icon, {min.x + 14 * s + shift, min.y + 12 * s}, colour);
  ImFont* body = face(Face::body);
  const ImVec2 ls = text_size(body, 14.5f * s, label);
  list->AddText(body, 14.5f * s, {min.x + 42 * s + shift, cy - ls.y / 2}, colour, label,
                label_end(label));
  if (hint && *hint) {
    ImFont* mono = face(Face::mono);
    const ImVec2 hs = text_size(mono, 10.5f * s, hint);
    list->AddText(mono, 10.5f * s, {max.x - 10 * s - hs.x, cy - hs.y / 2}, kDim, hint,
                  label_end(hint));
  }
  return clicked;
}

}  // namespace ui
