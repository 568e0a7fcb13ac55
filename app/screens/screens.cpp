// The drawing and input functions the pages share.
#include "screens.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

#include "app.h"
#include "app_settings.h"
#include "draw.h"
#include "hotkeys.h"
#include "imgui_internal.h"
#include "keys.h"
#include "motion.h"
#include "scale.h"
#include "theme.h"
#include "tunables.h"
#include "widget_math.h"
#include "widgets.h"

namespace rvapp {

ImVec2 C0, C1;

namespace {

constexpr float kPi = 3.14159265f;

float text_w(ImFont* font, float size, const char* text) {
  return font->CalcTextSizeA(size * ui::scale(), FLT_MAX, 0, text).x;
}

// Puts the layout cursor at `p` and counts it as content (SetCursorScreenPos alone may
// not extend a window), without adding item spacing below.
void place_cursor(ImVec2 p) {
  ImGui::SetCursorScreenPos({p.x, p.y - ImGui::GetStyle().ItemSpacing.y});
  ImGui::Dummy({0, 0});
}

// The point `d` along the closed polyline `pts` (whose segment lengths are `len`).
struct Polyline {
  const ImVec2* pts;
  int n;
  const float* len;
};

ImVec2 point_along(const Polyline& pl, float d, int* seg, float* seg_start) {
  while (*seg < pl.n - 1 && d > *seg_start + pl.len[*seg]) {
    *seg_start += pl.len[*seg];
    ++*seg;
  }
  const ImVec2 a = pl.pts[*seg], b = pl.pts[(*seg + 1) % pl.n];
  const float l = pl.len[*seg];
  const float t = l > 0 ? std::clamp((d - *seg_start) / l, 0.0f, 1.0f) : 0.0f;
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// The raised key of the run button: a base slab and a face lifted 3 at rest, 1 while the
// engine runs (pressed), with a glow behind it while running.
void big_key(ImDrawList* list, ImVec2 p, float w, float h, const char* name, float name_w,
             bool running) {
  const float s = ui::scale();
  const float r = 7 * s;
  if (running) {
    const float a = 0.18f + 0.1f * ui::pulse(1.6f);
    ui::radial(list, {p.x + w / 2, p.y + h / 2}, w, ui::white_f(a), 48);
  }
  const float lift = (running ? 1.0f : 3.0f) * s;
  list->AddRectFilled(p, {p.x + w, p.y + h}, running ? 0xff464646 : 0xff222222, r);
  const ImVec2 f0{p.x, p.y - lift}, f1{p.x + w, p.y + h - lift};
  list->AddRectFilled(f0, f1, running ? ui::white(0xf2) : 0xff181818, r);
  list->AddRect(f0, f1, running ? ui::white(255) : ui::white(0x59), r, 0, 1);
  const float px = 14 * s;
  list->AddText(ui::face(ui::Face::mono), px, {p.x + (w - name_w) / 2, f0.y + (h - px) / 2 - s},
                running ? IM_COL32(0, 0, 0, 255) : ui::kFg, name);
}

}  // namespace

void at(float x, float y) { ImGui::SetCursorScreenPos({x, y}); }

void label_at(ImVec2 pos, const char* text, ImU32 colour, float size, ImFont* font) {
  if (!font) font = ui::face(size <= 13 ? ui::Face::mono : ui::Face::body);
  ImGui::GetWindowDrawList()->AddText(font, size * ui::scale(), pos, colour, text);
}

void para(const char* text, ImU32 colour, float size) {
  ImGui::PushFont(ui::face(ui::Face::body), size);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::PushTextWrapPos(0);
  ImGui::TextUnformatted(text);
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  ImGui::PopFont();
  place_cursor({ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y + 6 * ui::scale()});
}

float seg_width(const char* const labels[], int count) {
  const float s = ui::scale();
  float w = 6 * s;
  for (int i = 0; i < count; ++i) w += 28 * s + text_w(ui::face(ui::Face::body), 13.5f, labels[i]);
  return w;
}

float key_box_width(const char* name) {
  return ui::key_box_width(text_w(ui::face(ui::Face::mono), 14, name), ui::scale());
}

const char* state_text() {
  if (g->calibrating) return ui::tr("CALIBRATING", "КАЛИБРОВКА");
  if (g->engine.running) return ui::tr("RUNNING", "РАБОТАЕТ");
  return ui::tr("READY", "ГОТОВ");
}

float shown_accepted() {
  static int frame = -1;
  static float shown = 0;
  if (ImGui::GetFrameCount() != frame) {
    frame = ImGui::GetFrameCount();
    shown = ui::anim(ImHashStr("##shown_accepted"), lab_avg(g->lab_seen, 5), 7);
  }
  return shown;
}

std::string limit_text(bool calibrating, int limit) { return calibrating ? "— KPS" : kps_str(limit); }

RunWords run_words(bool toggle, bool running, bool only_roblox) {
  if (running)
    return {toggle ? ui::tr("Running · press", "Работает · нажмите") : ui::tr("Running · release", "Работает · отпустите"),
            ui::tr("to stop", "для остановки")};
  return {toggle ? ui::tr("Press", "Нажмите") : ui::tr("Hold", "Удерживайте"),
          only_roblox ? ui::tr("in Roblox, or press here", "в Roblox или нажмите здесь")
                      : ui::tr("or press here", "или нажмите здесь")};
}

std::string binding_text() {
  const bool toggle = g->toggle_mode;
  return ravek::key_name(g->start_key) + " → " + ravek::key_name(g->spam_key) + " · " +
         ui::tr(toggle ? "Toggle" : "Hold", toggle ? "Переключение" : "Удержание");
}

void dashed_rect(ImDrawList* list, ImVec2 min, ImVec2 max, float rounding, ImU32 colour,
                 float phase) {
  const float s = ui::scale();
  list->PathRect(min, max, rounding);
  std::array<ImVec2, 256> pts;
  const int n = std::min(list->_Path.Size, static_cast<int>(pts.size()));
  std::copy_n(list->_Path.Data, n, pts.begin());
  list->PathClear();
  if (n < 2) return;
  std::array<float, 256> len;
  float total = 0;
  for (int i = 0; i < n; ++i) {
    const ImVec2 a = pts[i], b = pts[(i + 1) % n];
    len[i] = std::hypot(b.x - a.x, b.y - a.y);
    total += len[i];
  }
  const Polyline pl{pts.data(), n, len.data()};
  int seg = 0;
  float seg_start = 0;
  for (const Span& d : dash_spans(total, phase * s, 6 * s, 4 * s)) {
    list->PathLineTo(point_along(pl, d.from, &seg, &seg_start));
    // Corners inside a dash keep their vertices so the dash follows the rounding.
    while (seg < n - 1 && seg_start + len[seg] < d.to) {
      list->PathLineTo(pts[seg + 1]);
      seg_start += len[seg];
      ++seg;
    }
    list->PathLineTo(point_along(pl, d.to, &seg, &seg_start));
    list->PathStroke(colour, 0, 1);
  }
}

void key_sentence(ImVec2 min, ImVec2 max, const char* before, const char* key,
                  const char* after, ImU32 colour, float size, bool big) {
  const float s = ui::scale();
  ImDrawList* list = ImGui::GetWindowDrawList();
  ImFont* body = ui::face(ui::Face::body);
  ImFont* mono = ui::face(ui::Face::mono);
  const float px = size * s;
  const float name_px = (big ? 14 : 12) * s;
  const float name_w = mono->CalcTextSizeA(name_px, FLT_MAX, 0, key).x;
  const float key_w = big ? std::max(34 * s, name_w + 22 * s) : std::max(20 * s, name_w + 10 * s);
  const float key_h = big ? 30 * s : 19 * s;
  const float gap = (big ? 12 : 8) * s;
  const float bw = body->CalcTextSizeA(px, FLT_MAX, 0, before).x;
  const float aw = body->CalcTextSizeA(px, FLT_MAX, 0, after).x;
  const float total = bw + (*before ? gap : 0) + key_w + (*after ? gap : 0) + aw;
  const float line_h = std::max(key_h, px);
  const float x0 = max.x > min.x ? min.x + (max.x - min.x - total) / 2 : min.x;
  const float y0 = max.y > min.y ? min.y + (max.y - min.y - line_h) / 2 : min.y;
  const float ty = y0 + (line_h - px) / 2;
  list->AddText(body, px, {x0, ty}, colour, before);
  const float kx = x0 + bw + (*before ? gap : 0);
  const float ky = y0 + (line_h - key_h) / 2;
  if (big)
    big_key(list, {kx, ky}, key_w, key_h, key, name_w, g->engine.running);
  else
    ui::key_cap(list, {kx, ky}, key, 12);
  list->AddText(body, px, {kx + key_w + (*after ? gap : 0), ty}, colour, after);
}

std::string hint_text() {
  if (!g->notice.empty() && ui_time() < g->notice_until) return g->notice;
  if (g->rebinding != kRebindNone)
    return ui::tr("Press any key or mouse button. Esc cancels.",
                  "Нажмите клавишу или кнопку мыши. Esc — отмена.");
  return ui::tr("Click a key to rebind it. Changes save automatically.",
                "Нажмите на клавишу, чтобы переназначить. Всё сохраняется само.");
}

bool reset_button(const char* id, ImVec2 centre, const char* default_text) {
  const float s = ui::scale();
  ImGui::SetCursorScreenPos({centre.x - 10 * s, centre.y - 10 * s});
  const bool clicked = ImGui::InvisibleButton(id, {20 * s, 20 * s});
  const bool hovered = ImGui::IsItemHovered();
  const float hv = ui::anim(ImGui::GetItemID(), hovered ? 1.0f : 0.0f, 18);
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddCircleFilled(centre, 10 * s, ui::white_f(0.08f * hv));
  const ImU32 c = ui::white_f(0.55f + 0.45f * hv);
  const float r = 5 * s;
  const float a0 = 27 * kPi / 180, a1 = 315 * kPi / 180;
  list->PathArcTo(centre, r, a0, a1, 20);
  list->PathStroke(c, 0, 1.6f * s);
  // The head points along the arc's direction at its end.
  const ImVec2 end{centre.x + r * std::cos(a1), centre.y + r * std::sin(a1)};
  const ImVec2 along{-std::sin(a1), std::cos(a1)}, out{std::cos(a1), std::sin(a1)};
  const float h = 2.6f * s;
  list->AddTriangleFilled({end.x + along.x * h, end.y + along.y * h},
                          {end.x + out.x * h, end.y + out.y * h},
                          {end.x - out.x * h, end.y - out.y * h}, c);
  if (hovered) ImGui::SetTooltip("%s %s", ui::tr("Default:", "По умолчанию:"), default_text);
  return clicked;
}

bool row_input(const char* id, const char* hint, char* buf, std::size_t size,
               const char* current, float width) {
  const float s = ui::scale();
  // Until the user edits it the field follows the live value.
  if (ImGui::GetActiveID() != ImGui::GetID(id) && size > 0) {
    std::strncpy(buf, current, size - 1);
    buf[size - 1] = '\0';
  }
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 8 * s);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, ui::white(8));
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ui::white(14));
  ImGui::PushStyleColor(ImGuiCol_FrameBgActive, ui::white(18));
  ImGui::SetNextItemWidth(width);
  ImGui::InputTextWithHint(id, hint, buf, size);
  ImGui::PopStyleColor(3);
  ImGui::PopStyleVar();
  const bool active = ImGui::IsItemActive();
  ui::border_rect(ImGui::GetWindowDrawList(), ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                  8 * s, active ? 0.45f : 0.16f);
  return ImGui::IsItemDeactivatedAfterEdit();
}

bool num_slider(const char* label, const char* help, const char* id, float* value, float min,
                float max, float def, const char* unit, float factor, bool disabled,
                float slider_width) {
  const float s = ui::scale();
  // One edit buffer per slider for the whole run, keyed by its id.
  static std::unordered_map<ImGuiID, std::array<char, 24>> buffers;
  bool changed = false;
  ImGui::PushID(id);
  ui::begin_row(label, (86 + slider_width) * s, 26 * s, help);
  const ImVec2 p = ImGui::GetCursorScreenPos();
  ImGui::BeginDisabled(disabled);

  std::array<char, 24>& buf = buffers[ImGui::GetID("##f")];
  const std::string shown = ui::fmt_int(std::lround(*value * factor)) + unit;
  ImGui::PushFont(ui::face(ui::Face::mono), 12.5f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {8 * s, (26 - 12.5f) / 2 * s});
  if (row_input("##f", "", buf.data(), buf.size(), shown.c_str(), 76 * s)) {
    if (const auto typed = parse_number_field(buf.data())) {
      *value = std::clamp(*typed / factor, min, max);
      g_save_later = true;
      changed = true;
    }
  }
  ImGui::PopStyleVar();
  ImGui::PopFont();

  const long def_shown = std::lround(def * factor);
  if (!disabled && std::lround(*value * factor) != def_shown) {
    const std::string tip = ui::fmt_int(def_shown) + unit;
    if (reset_button("##r", {p.x + 86 * s - 4 * s, p.y + 13 * s}, tip.c_str())) {
      *value = def;
      g_save_later = true;
      changed = true;
    }
  }

  ImGui::SetCursorScreenPos({p.x + 106 * s, p.y});
  if (ui::slider("##s", value, min, max, (slider_width - 20) * s)) changed = true;
  if (ImGui::IsItemDeactivated()) g_save_later = true;
  ImGui::EndDisabled();
  ui::end_row();
  ImGui::PopID();
  return changed;
}

bool subpage_link(const char* id, const char* label, const char* note, float width, float height) {
  const float s = ui::scale();
  ImFont* body = ui::face(ui::Face::body);
  const float lw = text_w(body, 13.5f, label);
  const float nw = note && *note ? text_w(body, 12.5f, note) : 0;
  const float w = width > 0 ? width : lw + 36 * s + (nw > 0 ? nw + 12 * s : 0);
  const ImVec2 a = ImGui::GetCursorScreenPos(), b{a.x + w, a.y + height};
  const bool clicked = ImGui::InvisibleButton(id, {w, height});
  const float hv = ui::anim(ImGui::GetItemID(), ImGui::IsItemHovered() ? 1.0f : 0.0f, 14);
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(a, b, ui::white_f(0.03f + 0.04f * hv), 8 * s);
  ui::border_rect(list, a, b, 8 * s, 0.12f + 0.25f * hv);
  const float my = (a.y + b.y) / 2;
  list->PushClipRect(a, b, true);
  list->AddText(body, 13.5f * s, {a.x + 12 * s, my - 13.5f * s / 2 - s}, ui::kFg, label);
  if (nw > 0) list->AddText(body, 12.5f * s, {b.x - 26 * s - nw, my - 12.5f * s / 2 - s}, ui::kDim, note);
  // The chevron leans the way the button goes.
  const float tip = b.x - 12 * s + 2 * s * hv;
  const ImU32 c = ui::white_f(0.55f + 0.45f * hv);
  list->AddLine({tip - 5 * s, my - 5 * s}, {tip, my}, c, 1.5f * s);
  list->AddLine({tip, my}, {tip - 5 * s, my + 5 * s}, c, 1.5f * s);
  list->PopClipRect();
  return clicked;
}

void subpage_back(const char* title, int back_page, const char* back_en, const char* back_ru) {
  const float s = ui::scale();
  const char* label = ui::tr(back_en, back_ru);
  ImGui::SetCursorScreenPos(C0);
  const float w = text_w(ui::face(ui::Face::body), 13.5f, label) + 36 * s, h = 28 * s;
  if (ImGui::InvisibleButton("##back", {w, h})) g->page = back_page;
  const float hv = ui::anim(ImGui::GetID("##back_hv"), ImGui::IsItemHovered() ? 1.0f : 0.0f, 14);
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 a = C0, b{C0.x + w, C0.y + h};
  list->AddRectFilled(a, b, ui::white_f(0.03f + 0.04f * hv), 8 * s);
  ui::border_rect(list, a, b, 8 * s, 0.12f + 0.25f * hv);
  const float my = C0.y + h / 2;
  list->AddLine({C0.x + 17 * s, my - 5 * s}, {C0.x + 12 * s, my}, ui::kFg, 1.5f * s);
  list->AddLine({C0.x + 12 * s, my}, {C0.x + 17 * s, my + 5 * s}, ui::kFg, 1.5f * s);
  list->AddText(ui::face(ui::Face::body), 13.5f * s, {C0.x + 25 * s, my - 13.5f * s / 2 - s}, ui::kFg, label);
  ui::spaced(list, ui::face(ui::Face::mono), 10.5f, {b.x + 12 * s, my - 10.5f * s / 2}, ui::kDim, title);
  C0.y += 38 * s;
  place_cursor(C0);
}

}  // namespace rvapp
