// Buttons and choices: buttons, segmented controls, chips, toggles, key boxes, pills and
// help marks, with the helpers all widget families share.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "draw.h"
#include "imgui_internal.h"
#include "motion.h"
#include "scale.h"
#include "theme.h"
#include "widget_math.h"
#include "widgets.h"
#include "widgets_internal.h"

namespace ui {
namespace detail {

ImVec2 text_size(ImFont* font, float px, const char* b, const char* e) {
  if (!e) e = label_end(b);
  return font->CalcTextSizeA(px, FLT_MAX, 0, b, e);
}

const char* label_end(const char* label) { return ImGui::FindRenderedTextEnd(label); }

bool disabled() { return (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) != 0; }

ImU32 grey(float level, float alpha) {
  const int v = static_cast<int>(std::clamp(level, 0.0f, 255.0f));
  return IM_COL32(v, v, v, IM_F32_TO_INT8_SAT(alpha));
}

void draw_track(ImDrawList* list, ImVec2 origin, float w, float h) {
  const float r = 10 * scale();
  list->AddRectFilled(origin, {origin.x + w, origin.y + h}, white(5), r);
  list->AddRect(origin, {origin.x + w, origin.y + h}, white(30), r, 0, 1);
}

void glow_rings(ImDrawList* list, ImVec2 min, ImVec2 max, float radius, float alpha) {
  const float s = scale();
  for (int i = 1; i <= 6; ++i) {
    const float grow = 1.6f * s * static_cast<float>(i);
    const float fall = 1 - static_cast<float>(i) / 7;
    list->AddRect({min.x - grow, min.y - grow}, {max.x + grow, max.y + grow},
                  white_f(alpha * fall * fall), radius + grow, 0, 1.6f * s);
  }
}

void move_cursor(ImVec2 p) {
  ImGui::SetCursorScreenPos(p);
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  // NOTE: Dear ImGui asserts when the cursor was moved past the content without an item
  // after it; a Dummy() would add the item spacing below, so the content grows here.
  w->DC.CursorMaxPos = ImMax(w->DC.CursorMaxPos, p);
}

ImVec2 draw_pill(ImDrawList* list, ImVec2 pos, const char* text, bool on) {
  const float s = scale();
  ImFont* font = face(Face::bold);
  const float px = 11.5f * s;
  const ImVec2 ts = text_size(font, px, text);
  const ImVec2 size{ts.x + 18 * s, ts.y + 6 * s};
  const ImVec2 max{pos.x + size.x, pos.y + size.y};
  if (on) {
    list->AddRectFilled(pos, max, white(255), size.y / 2);
  } else {
    list->AddRect(pos, max, white(76), size.y / 2, 0, 1);
  }
  list->AddText(font, px, {pos.x + 9 * s, pos.y + 3 * s}, on ? IM_COL32(0, 0, 0, 255) : kFg, text,
                label_end(text));
  return size;
}

}  // namespace detail

using namespace detail;

bool button(const char* label, ImVec2 size, bool primary, bool enabled) {
  const float s = scale();
  const ImVec2 sz = resolve_size(size, ImGui::GetContentRegionAvail());
  if (!enabled) ImGui::BeginDisabled();
  const bool clicked = ImGui::InvisibleButton(label, sz);
  if (!enabled) ImGui::EndDisabled();
  const ImGuiID id = ImGui::GetItemID();
  const float h = anim(id, ImGui::IsItemHovered() && enabled ? 1.0f : 0.0f, 14);
  const bool active = ImGui::IsItemActive();
  const float p = anim(id ^ kSecondChannel, active ? 1.0f : 0.0f, 30);

  ImDrawList* list = ImGui::GetWindowDrawList();
  const float inset = 1.5f * s * p;
  const ImVec2 min{ImGui::GetItemRectMin().x + inset, ImGui::GetItemRectMin().y + inset};
  const ImVec2 max{ImGui::GetItemRectMax().x - inset, ImGui::GetItemRectMax().y - inset};
  const float r = 10 * s;
  const bool white_face = primary && enabled;
  if (white_face) {
    if (h > 0.01f) glow_rings(list, min, max, r, h * 0.35f);
    list->AddRectFilled(min, max, active ? grey(215) : white(255), r);
  } else {
    list->AddRectFilled(min, max, white_f(0.02f + 0.05f * h), r);
    list->AddRect(min, max, enabled ? white_f(0.22f + 0.2f * h) : white(20), r, 0, 1);
  }
  ImFont* font = face(Face::bold);
  const float px = 14.5f * s;
  const ImVec2 ts = text_size(font, px, label);
  const ImU32 colour = !enabled ? kDim : white_face ? IM_COL32(0, 0, 0, 255) : kFg;
  list->AddText(font, px, {(min.x + max.x - ts.x) / 2, (min.y + max.y - ts.y) / 2}, colour, label,
                label_end(label));
  return clicked && enabled;
}

bool segmented(const char* id, const char* const labels[], int count, int* value,
               unsigned disabled_mask, float min_width, int* clicked) {
  if (clicked) *clicked = -1;
  const float s = scale();
  count = std::max(0, count);
  ImFont* font = face(Face::body);
  const float px = 13.5f * s;
  // Segment edges, label widths and hovers: on the stack for any control a screen has, so
  // a frame allocates nothing here.
  constexpr int kOnStack = 16;
  float stack_buf[4 * kOnStack];
  std::vector<float> heap_buf;
  float* left = stack_buf;
  if (count > kOnStack) {
    heap_buf.resize(4 * static_cast<std::size_t>(count));
    left = heap_buf.data();
  }
  float* right = left + count;
  float* label_w = right + count;
  float* hover = label_w + count;
  for (int j = 0; j < count; ++j) label_w[j] = text_size(font, px, labels[j]).x;
  const float w = segmented_layout(label_w, count, min_width, s, left, right);
  const float h = 32 * s, c = 3 * s;
  const bool all_off = disabled();

  ImGui::PushID(id);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImDrawList* list = ImGui::GetWindowDrawList();
  draw_track(list, origin, w, h);

  bool changed = false;
  for (int j = 0; j < count; ++j) {
    const bool seg_off = j < 32 && ((disabled_mask >> j) & 1u) != 0;
    ImGui::SetCursorScreenPos({origin.x + left[j], origin.y + c});
    ImGui::PushID(j);
    if (ImGui::InvisibleButton("##s", {right[j] - left[j], h - 2 * c}) && !seg_off) {
      if (clicked) *clicked = j;
      if (*value != j) {
        *value = j;
        changed = true;
      }
    }
    ImGui::PopID();
    hover[static_cast<std::size_t>(j)] =
        anim(ImGui::GetItemID(), ImGui::IsItemHovered() && !seg_off ? 1.0f : 0.0f, 18);
  }

  // The indicator's edges are kept relative to the control, so it slides only when the
  // selection changes. Coming back from no selection it grows out of the chosen segment.
  const bool valid = *value >= 0 && *value < count;
  const ImGuiID pa = ImGui::GetID("##pa"), pb = ImGui::GetID("##pb"), pv = ImGui::GetID("##pv");
  const float target_v = valid ? 1.0f : 0.0f;
  const float was_visible = anim(pv, target_v, 0);  // rate 0 reads without moving
  const float vis = anim(pv, target_v, 18);
  float a = 0, b = 0;
  if (valid) {
    const auto j = static_cast<std::size_t>(*value);
    if (was_visible <= 0.01f) {
      const float mid = (left[j] + right[j]) / 2;
      anim(pa, mid, FLT_MAX);
      anim(pb, mid, FLT_MAX);
    }
    a = anim(pa, left[j], 18);
    b = anim(pb, right[j], 18);
  }
  const float rs = 8 * s;
  for (int j = 0; j < count; ++j) {
    const float hv = hover[static_cast<std::size_t>(j)];
    if (hv > 0.001f && !(valid && *value == j)) {
      list->AddRectFilled({origin.x + left[j], origin.y + c},
                          {origin.x + right[j], origin.y + h - c}, white_f(hv * 0.06f), rs);
    }
  }
  const bool show = valid && a < b && vis > 0.01f;
  if (show) {
    list->AddRectFilled({origin.x + a, origin.y + c}, {origin.x + b, origin.y + h - c},
                        white_f(all_off ? vis * 0.12f : vis), rs);
  }
  for (int j = 0; j < count; ++j) {
    const bool seg_off = j < 32 && ((disabled_mask >> j) & 1u) != 0;
    const float cov = show && !all_off ? covered(left[j], right[j], a, b) * vis : 0.0f;
    const float e = (right[j] - left[j] - label_w[j]) / 2;
    const ImVec2 ts = text_size(font, px, labels[j]);
    list->AddText(font, px, {origin.x + left[j] + e, origin.y + (h - ts.y) / 2},
                  grey(segment_grey(hover[static_cast<std::size_t>(j)], seg_off || all_off, cov)),
                  labels[j], label_end(labels[j]));
  }
  ImGui::PopID();
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy({w, h});
  return changed;
}

float chips_width(const char* const labels[], int count) {
  const float s = scale();
  ImFont* font = face(Face::body);
  float sum = 0;
  for (int i = 0; i < count; ++i) sum += text_size(font, 13.5f * s, labels[i]).x;
  return chips_track_width(sum, count, s);
}

bool chips(const char* id, const char* const labels[], int count, bool* const flags[]) {
  const float s = scale();
  count = std::max(0, count);
  ImFont* font = face(Face::body);
  const float px = 13.5f * s;
  const float w = chips_width(labels, count), h = 32 * s;
  const bool off = disabled();

  ImGui::PushID(id);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImDrawList* list = ImGui::GetWindowDrawList();
  draw_track(list, origin, w, h);
  bool changed = false;
  float x = origin.x + 3 * s;
  for (int i = 0; i < count; ++i) {
    const ImVec2 ts = text_size(font, px, labels[i]);
    const ImVec2 min{x, origin.y + 3 * s}, max{x + ts.x + 28 * s, origin.y + h - 3 * s};
    ImGui::SetCursorScreenPos(min);
    ImGui::PushID(i);
    if (ImGui::InvisibleButton("##c", {max.x - min.x, max.y - min.y}) && flags[i]) {
      *flags[i] = !*flags[i];
      changed = true;
    }
    ImGui::PopID();
    const ImGuiID item = ImGui::GetItemID();
    const float hv = anim(item, ImGui::IsItemHovered() ? 1.0f : 0.0f, 18);
    const float on = anim(item ^ kSecondChannel, flags[i] && *flags[i] ? 1.0f : 0.0f, 18);
    if (hv > 0.01f && on < 0.99f)
      list->AddRectFilled(min, max, white_f((1 - on) * hv * 0.06f), 8 * s);
    if (on > 0.01f) list->AddRectFilled(min, max, white_f(off ? on * 0.12f : on), 8 * s);
    const float level = (139 + 105 * hv) * (off ? 1 : 1 - on);
    list->AddText(font, px, {x + 14 * s, origin.y + (h - ts.y) / 2}, grey(level), labels[i],
                  label_end(labels[i]));
    x = max.x + 4 * s;
  }
  ImGui::PopID();
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy({w, h});
  return changed;
}

bool toggle(const char* id, bool* value, bool enabled) {
  const float s = scale();
  if (!enabled) ImGui::BeginDisabled();
  const bool clicked = ImGui::InvisibleButton(id, {40 * s, 22 * s});
  if (!enabled) ImGui::EndDisabled();
  const bool flip = clicked && enabled;
  if (flip) *value = !*value;
  const float d = anim(ImGui::GetItemID(), *value ? 1.0f : 0.0f, 16);
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  const float r = (max.y - min.y) / 2;
  if (d > 0.01f) list->AddRectFilled(min, max, white_f(enabled ? d : d * 0.3f), r);
  if (d < 0.99f) list->AddRect(min, max, white_f((1 - d) * (enabled ? 0.25f : 0.1f)), r, 0, 1);
  const float kx = (min.x + r) + (max.x - r - min.x - r) * d;
  list->AddCircleFilled({kx, (min.y + max.y) / 2}, r - s * (5 - d),
                        grey((1 - d) * (enabled ? 139.0f : 92.0f)));
  return flip;
}

bool key_box(const char* id, const char* key_text, bool capturing) {
  const float s = scale();
  ImFont* font = face(Face::mono);
  const float px = 14 * s;
  const char* label = key_box_label(key_text, capturing);
  const char* end = label + std::char_traits<char>::length(label);
  const ImVec2 ts = text_size(font, px, label, end);
  const bool clicked = ImGui::InvisibleButton(id, {key_box_width(ts.x, s), 36 * s});
  const float hv = anim(ImGui::GetItemID(), ImGui::IsItemHovered() ? 1.0f : 0.0f, 14);
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  const float r = 9 * s;
  list->AddRectFilled(min, max, capturing ? white(20) : white_f(0.04f + 0.04f * hv), r);
  if (capturing) {
    const float o = static_cast<float>(std::sin(ImGui::GetTime() * 6) * 0.5 + 0.5);
    glow_rings(list, min, max, r, 0.15f + 0.25f * o);
    list->AddRect(min, max, white_f(0.6f + 0.4f * o), r, 0, 1);
  } else {
    list->AddRect(min, max, white_f(0.25f + 0.25f * hv), r, 0, 1);
  }
  list->AddText(font, px, {(min.x + max.x - ts.x) / 2, (min.y + max.y - ts.y) / 2}, kFg, label,
                end);
  return clicked;
}

void pill(const char* text, bool on) {
  const ImVec2 size = draw_pill(ImGui::GetWindowDrawList(), ImGui::GetCursorScreenPos(), text, on);
  ImGui::Dummy(size);
}

void help_mark(const char* text) {
  const float s = scale();
  ImGui::PushID(text);
  ImGui::InvisibleButton("##tip", {14 * s, 14 * s});
  ImGui::PopID();
  const bool hovered = ImGui::IsItemHovered();
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  const ImVec2 c{(min.x + max.x) / 2, (min.y + max.y) / 2};
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddCircle(c, 7 * s, hovered ? white(178) : white(63), 0, s);
  ImFont* mono = face(Face::mono);
  const ImVec2 qs = text_size(mono, 10 * s, "?");
  list->AddText(mono, 10 * s, {c.x - qs.x / 2, c.y - qs.y / 2}, hovered ? kFg : kMute, "?");
  if (!hovered) return;

  ImFont* body = face(Face::body);
  const float px = 12.5f * s, wrap = 260 * s;
  const char* end = text + std::char_traits<char>::length(text);
  const ImVec2 ts = body->CalcTextSizeA(px, FLT_MAX, wrap, text, end);
  const ImVec2 pos = tooltip_pos(c, ts, ImGui::GetIO().DisplaySize, s);
  ImDrawList* top = ImGui::GetForegroundDrawList();
  const ImVec2 box_max{pos.x + ts.x + 22 * s, pos.y + ts.y + 16 * s};
  top->AddRectFilled(pos, box_max, IM_COL32(12, 12, 12, 245), 8 * s);
  top->AddRect(pos, box_max, white(63), 8 * s, 0, 1);
  top->AddText(body, px, {pos.x + 11 * s, pos.y + 8 * s}, kFg, text, end, wrap);
}

}  // namespace ui
