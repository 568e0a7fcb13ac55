// The Speed curve page, a sub-page of Macro: the curve's switch, shape and end behaviour
// over a graph of KPS along the run where the user drags, adds and removes points, and
// cards for the x axis and length, the spread, and the points. Every change hands the
// curve to the engine at once (apply_curve); the file is written at the end of the frame.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app.h"
#include "app_settings.h"
#include "curve_edit.h"
#include "draw.h"
#include "hotkeys.h"
#include "motion.h"
#include "scale.h"
#include "screens.h"
#include "theme.h"
#include "tunables.h"
#include "widgets.h"

namespace rvapp {
namespace {

constexpr float kCardsH = 156, kGap = 12;

// The gesture state of the graph: the dragged and the selected point.
CurveEditor g_editor;

float text_w(ImFont* font, float size, const std::string& text) {
  return font->CalcTextSizeA(size * ui::scale(), 3.4e38f, 0, text.c_str()).x;
}

size_t axis_index() { return static_cast<size_t>(g->curve.axis); }
float span() { return g->curve_len[axis_index()]; }

// Hands the changed curve to the engine and has the frame save it.
void curve_changed() {
  apply_curve();
  g_save_later = true;
}

// [Graph]

// The area under the curve, shaded from the curve down to the plot's bottom.
void fill_under(ImDrawList* list, const std::vector<ImVec2>& line, float bottom) {
  const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  const ImU32 top_c = ui::white(0x10), bottom_c = ui::white(0x00);
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const ImVec2 a = line[i], b = line[i + 1];
    list->PrimReserve(6, 4);
    const auto base = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
    list->PrimWriteVtx(a, uv, top_c);
    list->PrimWriteVtx(b, uv, top_c);
    list->PrimWriteVtx({b.x, bottom}, uv, bottom_c);
    list->PrimWriteVtx({a.x, bottom}, uv, bottom_c);
    for (int k : {0, 1, 2, 0, 2, 3}) list->PrimWriteIdx(static_cast<ImDrawIdx>(base + k));
  }
}

void grid(ImDrawList* list, const Plot& p) {
  const float s = ui::scale();
  ImFont* mono = ui::face(ui::Face::mono);
  const float px = 10.5f * s;
  for (int i = 0; i <= 4; ++i) {
    const float y = p.top + static_cast<float>(i) / 4 * (p.bottom - p.top);
    list->AddLine({p.left, y}, {p.right, y}, ui::white(0x0f));
    const std::string label = ui::fmt_int(std::lround(static_cast<float>(4 - i) * g->kps / 4));
    list->AddText(mono, px, {p.left - 10 * s - text_w(mono, 10.5f, label), y - px / 2}, ui::kDim, label.c_str());
  }
  for (int j = 0; j <= 6; ++j) {
    const float x = p.left + static_cast<float>(j) / 6 * (p.right - p.left);
    list->AddLine({x, p.top}, {x, p.bottom}, ui::white(0x0a));
    const std::string label = curve_len_str(static_cast<float>(j) * span() / 6, g->curve.axis);
    const float w = text_w(mono, 10.5f, label);
    const float lx = j == 0 ? x : j == 6 ? x - w : x - w / 2;
    list->AddText(mono, px, {lx, p.bottom + 9 * s}, ui::kDim, label.c_str());
  }
}

void draw_curve(ImDrawList* list, const Plot& p, const ravek::Curve& curve) {
  const float s = ui::scale();
  const int n = std::max(2, static_cast<int>((p.right - p.left) / s / 3));
  std::vector<ImVec2> line(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    const double x = static_cast<double>(k) / (n - 1);
    line[static_cast<size_t>(k)] = {p.px(static_cast<float>(x)), p.py(static_cast<float>(curve.at(x)))};
  }
  fill_under(list, line, p.bottom);
  list->AddPolyline(line.data(), n, ui::white(0x0c), ImDrawFlags_None, 7 * s);
  list->AddPolyline(line.data(), n, ui::white(0x7f), ImDrawFlags_None, 2 * s);
}

// A point's speed tag. The selected one also names its position along the axis.
void point_tag(ImDrawList* list, const Plot& p, ImVec2 panel_min, const ravek::CurvePoint& pt, bool selected) {
  const float s = ui::scale();
  ImFont* mono = ui::face(ui::Face::mono);
  std::string text = ui::fmt_int(std::lround(pt.y * g->kps));
  if (selected) text += " KPS · " + curve_len_str(pt.x * span(), g->curve.axis);
  const float size = selected ? 12.0f : 11.0f;
  const float tw = text_w(mono, size, text), th = size * s;
  const float bw = tw + (selected ? 16 : 8) * s, bh = th + (selected ? 22 : 16) * s;
  const ImVec2 c{p.px(pt.x), p.py(pt.y)};
  const float bx = std::clamp(c.x - bw / 2, p.left, std::max(p.left, p.right - bw));
  float by = 0;
  if (selected) {
    by = c.y - 12 * s - bh;
    if (by < panel_min.y) by = c.y + 12 * s;
  } else {
    by = c.y + 11 * s;
    if (by + bh > p.bottom) by = c.y - 11 * s - bh;
  }
  const ImVec2 a{bx, by}, b{bx + bw, by + bh};
  if (selected) {
    list->AddRectFilled(a, b, ui::white(0xff), 7 * s);
  } else {
    list->AddRectFilled(a, b, 0xcd000000, 4 * s);
    list->AddRect(a, b, ui::white(0x2d), 4 * s);
  }
  list->AddText(mono, th, {bx + (bw - tw) / 2, by + (bh - th) / 2}, selected ? 0xff000000 : ui::kFg, text.c_str());
}

void draw_points(ImDrawList* list, const Plot& p, ImVec2 panel_min) {
  const float s = ui::scale();
  const auto& pts = g->curve.points;
  for (size_t i = 0; i < pts.size(); ++i) {
    const float sel = ui::anim(1000 + static_cast<unsigned>(i), g_editor.selected == static_cast<int>(i) ? 1.0f : 0.0f, 18);
    const ImVec2 c{p.px(pts[i].x), p.py(pts[i].y)};
    if (sel > 0.01f) ui::radial(list, c, 16 * s, ui::white(static_cast<int>(0.35f * sel * 255)), 32);
    const float r = (5 + 2 * sel) * s;
    list->AddCircleFilled(c, r, 0xff000000);
    list->AddCircle(c, r, ui::white(0x7f), 0, 2 * s);
  }
  for (size_t i = 0; i < pts.size(); ++i)
    if (g_editor.selected != static_cast<int>(i)) point_tag(list, p, panel_min, pts[i], false);
  if (g_editor.selected >= 0 && g_editor.selected < static_cast<int>(pts.size()))
    point_tag(list, p, panel_min, pts[static_cast<size_t>(g_editor.selected)], true);
}

// Where the running engine is on the curve: a dashed line down to it and a pulsing dot.
void live_position(ImDrawList* list, const Plot& p, const ravek::Curve& curve) {
  const float x = g->engine.progress;
  if (!(x >= 0) || !g->engine.running) return;
  const float s = ui::scale();
  const float cx = p.px(std::min(x, 1.0f)), cy = p.py(static_cast<float>(curve.at(std::min(x, 1.0f))));
  for (float y = p.top; y < cy; y += 8 * s) list->AddLine({cx, y}, {cx, std::min(y + 4 * s, cy)}, ui::white(0x59));
  ui::radial(list, {cx, cy}, (14 + 6 * ui::pulse(1.6f)) * s, ui::white(0x99), 32);
  list->AddCircleFilled({cx, cy}, 4.5f * s, ui::white(0xff));
}

// The plot's button and the gestures on it.
void edit_gestures(const Plot& p) {
  const float s = ui::scale();
  // The button reaches a hit radius past the plot, so the end points can be taken too.
  const float r = kHitRadius * s;
  ImGui::SetCursorScreenPos({p.left - r, p.top - r});
  ImGui::InvisibleButton("##curve_ed", {p.right - p.left + 2 * r, p.bottom - p.top + 2 * r},
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  PlotInput in;
  const ImVec2 m = ImGui::GetIO().MousePos;
  in.mouse_x = m.x, in.mouse_y = m.y;
  in.hovered = ImGui::IsItemHovered();
  in.held = ImGui::IsItemActive() && ImGui::IsMouseDown(ImGuiMouseButton_Left);
  in.pressed = in.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
  in.double_clicked = in.hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  in.right_clicked = in.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
  if (edit_curve(g_editor, g->curve.points, p, in, r)) {
    g->curve_preset = -1;  // the user's own shape now
    apply_curve();
    if (!in.held) g_save_later = true;
  }
  // A drag is saved once, when it ends.
  if (ImGui::IsItemDeactivated()) g_save_later = true;
}

void graph(ImVec2 a, ImVec2 b) {
  const float s = ui::scale();
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(a, b, ui::white(0x03), 10 * s);
  ui::border_rect(list, a, b, 10 * s, 0.08f);
  const Plot p{a.x + 56 * s, a.y + 16 * s, b.x - 16 * s, b.y - 28 * s};
  if (p.right <= p.left || p.bottom <= p.top) return;
  edit_gestures(p);
  ravek::Curve curve = g->curve;  // sampled with fresh tangents, whatever changed this frame
  curve.prepare();
  grid(list, p);
  draw_curve(list, p, curve);
  live_position(list, p, curve);
  draw_points(list, p, a);
}

// [Cards]

void top_line(ImVec2 o, float w) {
  const float s = ui::scale();
  const float y = o.y + 50 * s;  // controls 32 high from here
  ImGui::SetCursorScreenPos({o.x + 18 * s, y + 5 * s});
  if (ui::toggle("##con", &g->curve.enabled)) curve_changed();
  ImFont* body = ui::face(ui::Face::body);
  ImGui::GetWindowDrawList()->AddText(body, 14 * s, {o.x + (18 + 50) * s, y + 16 * s - 7 * s}, ui::kMute,
                                      ui::tr("Enabled", "Включена"));

  const char* presets[] = {preset_name(0), preset_name(1), preset_name(2), preset_name(3)};
  int shown = shown_preset(g->curve_preset, g->curve.points);
  ImGui::SetCursorScreenPos({o.x + (18 + 150) * s, y});
  if (ui::segmented("preset", presets, 4, &shown)) {
    g->curve.points = ravek::curve_preset(static_cast<ravek::CurvePreset>(shown));
    g->curve_preset = shown;
    g_editor = CurveEditor{};
    curve_changed();
  }

  const char* ends[] = {ui::tr("Hold", "Держать"), ui::tr("Repeat", "Повторить"), ui::tr("Stop", "Стоп")};
  const float ew = seg_width(ends, 3);
  const float ex = o.x + w - 18 * s - ew;
  const char* label = ui::tr("After the end", "После конца");
  ImGui::GetWindowDrawList()->AddText(body, 13 * s, {ex - 10 * s - text_w(body, 13, label), y + 16 * s - 6.5f * s},
                                      ui::kMute, label);
  int end = static_cast<int>(g->curve.end);
  ImGui::SetCursorScreenPos({ex, y});
  if (ui::segmented("end", ends, 3, &end)) {
    g->curve.end = static_cast<ravek::CurveEnd>(end);
    curve_changed();
  }
}

void curve_card(ImVec2 o, ImVec2 size) {
  const float s = ui::scale();
  ImGui::SetCursorScreenPos(o);
  const bool open = ui::begin_section(
      "curve", ui::tr("SPEED CURVE", "КРИВАЯ СКОРОСТИ"), size, "", false,
      ui::tr("KPS over time or press number, as a share of the selected speed. Drag points; double-click adds or "
             "removes one; right-click removes.",
             "KPS по времени или по номеру нажатия — доля от выбранной скорости. Тяните точки; двойной клик — "
             "добавить или удалить, правый клик — удалить."));
  if (open) {
    top_line(o, size.x);
    graph({o.x + 18 * s, o.y + (50 + 46) * s}, {o.x + size.x - 18 * s, o.y + size.y - 14 * s});
  }
  ui::end_section();
}

void axis_card(ImVec2 o, ImVec2 size) {
  const float s = ui::scale();
  ImGui::SetCursorScreenPos(o);
  if (ui::begin_section("axis", ui::tr("X AXIS", "ОСЬ X"), size)) {
    const char* axes[] = {ui::tr("Time", "Время"), ui::tr("Presses", "Нажатия")};
    ui::begin_row(ui::tr("Axis", "Ось"), seg_width(axes, 2), 32 * s);
    int axis = static_cast<int>(axis_index());
    if (ui::segmented("axis", axes, 2, &axis)) {
      g->curve.axis = static_cast<ravek::CurveAxis>(axis);
      curve_changed();
    }
    ui::end_row();
    const bool time = g->curve.axis == ravek::CurveAxis::Time;
    float& len = g->curve_len[axis_index()];
    if (num_slider(ui::tr("Length", "Длина"), nullptr, "##len", &len, time ? 100.0f : 10.0f,
                   time ? 5000.0f : 2000.0f, time ? 1500.0f : 300.0f, time ? ui::tr(" ms", " мс") : "", 1, false,
                   100)) {
      len = round_curve_len(len, g->curve.axis);
      apply_curve();
    }
  }
  ui::end_section();
}

void spread_card(ImVec2 o, ImVec2 size) {
  ImGui::SetCursorScreenPos(o);
  if (ui::begin_section("spread", ui::tr("SPREAD", "РАЗБРОС"), size, "", false,
                        ui::tr("Each interval between keystrokes is randomly stretched or shortened by up to this "
                               "much. The average speed stays the same.",
                               "Каждый интервал между нажатиями случайно растягивается или сжимается до этой "
                               "величины. Средняя скорость не меняется."))) {
    auto spread = static_cast<float>(g->curve.spread);
    if (num_slider(ui::tr("Spread", "Разброс"), nullptr, "##spread", &spread, 0, 0.5f, 0, "%", 100, false, 100)) {
      g->curve.spread = round_spread(spread);
      apply_curve();
    }
    ImGui::Dummy({0, 10 * ui::scale() - ImGui::GetStyle().ItemSpacing.y});
    para(ui::tr("Makes the rhythm less even, like a human.", "Ритм становится менее ровным, как у человека."),
         ui::kDim, 12.5f);
  }
  ui::end_section();
}

void points_card(ImVec2 o, ImVec2 size) {
  ImGui::SetCursorScreenPos(o);
  const auto& pts = g->curve.points;
  if (ui::begin_section("pts", ui::tr("POINTS", "ТОЧКИ"), size,
                        preset_name(shown_preset(g->curve_preset, pts)))) {
    ui::kv(ui::tr("Points", "Точек"), std::to_string(pts.size()).c_str());
    const float first = pts.empty() ? 1 : pts.front().y, last = pts.empty() ? 1 : pts.back().y;
    ui::kv(ui::tr("Start", "Старт"), kps_str(first * g->kps).c_str());
    ui::kv(ui::tr("End", "Конец"), kps_str(last * g->kps).c_str());
  }
  ui::end_section();
}

}  // namespace

void page_curve() {
  const float s = ui::scale();
  const float w = C1.x - C0.x, h = C1.y - C0.y;
  const float curve_h = h - (kCardsH + kGap) * s;
  curve_card(C0, {w, curve_h});
  const float cw = std::floor((w - 2 * kGap * s) / 3);
  const float y = C0.y + curve_h + kGap * s;
  axis_card({C0.x, y}, {cw, kCardsH * s});
  spread_card({C0.x + cw + kGap * s, y}, {cw, kCardsH * s});
  points_card({C0.x + 2 * (cw + kGap * s), y}, {cw, kCardsH * s});
}

}  // namespace rvapp
