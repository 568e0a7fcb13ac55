// The Speed curve page's editing logic and texts.
#include "curve_edit.h"

#include <algorithm>
#include <cmath>

#include "numbers.h"
#include "tunables.h"

namespace rvapp {

using ravek::CurvePoint;

namespace {

// Coordinates on the thousandths grid, as whole numbers; what is not a number counts as 0.
int mills(float v) { return static_cast<int>(std::lround(std::clamp(v == v ? v : 0.0f, 0.0f, 1.0f) * 1000)); }
float from_mills(int m) { return static_cast<float>(m) / 1000.0f; }

// The thousandths a point between points `before` and `after` may take: at least kMinGap
// from either. Empty (lo > hi) when they leave no room.
void room_between(const std::vector<CurvePoint>& pts, size_t before, size_t after, int& lo, int& hi) {
  // The small allowance keeps a neighbour on the grid from rounding its own gap away.
  lo = static_cast<int>(std::ceil((pts[before].x + kMinGap) * 1000 - 1e-3f));
  hi = static_cast<int>(std::floor((pts[after].x - kMinGap) * 1000 + 1e-3f));
}

bool same_points(const std::vector<CurvePoint>& a, const std::vector<CurvePoint>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const CurvePoint& p, const CurvePoint& q) { return p.x == q.x && p.y == q.y; });
}

}  // namespace

int shown_preset(int curve_preset, const std::vector<CurvePoint>& points) {
  if (curve_preset < 0 || curve_preset > 3) return -1;
  return same_points(points, ravek::curve_preset(static_cast<ravek::CurvePreset>(curve_preset))) ? curve_preset : -1;
}

const char* preset_name(int preset) {
  switch (preset) {
    case 0: return ui::tr("Smooth", "Плавно");
    case 1: return ui::tr("Linear", "Линейно");
    case 2: return ui::tr("Fast start", "Резкий старт");
    case 3: return ui::tr("Late push", "Дожим");
    default: return ui::tr("Custom", "Своя");
  }
}

std::string curve_len_str(float value, ravek::CurveAxis axis) {
  const double v = std::isfinite(value) ? std::clamp(static_cast<double>(value), -1e15, 1e15) : 0.0;
  const char* unit = axis == ravek::CurveAxis::Presses ? ui::tr(" presses", " нажатий") : ui::tr(" ms", " мс");
  return ui::fmt_int(std::llround(v)) + unit;
}

float round_curve_len(float value, ravek::CurveAxis axis) {
  return axis == ravek::CurveAxis::Time ? std::round(value / 10) * 10 : std::round(value);
}

double round_spread(double spread) { return std::round(spread * 100) / 100; }

int add_point(std::vector<CurvePoint>& points, float x, float y) {
  const int m = mills(x);
  if (points.size() < 2 || m <= 0 || m >= 1000) return -1;
  const auto after = static_cast<size_t>(
      std::upper_bound(points.begin(), points.end(), from_mills(m),
                       [](float v, const CurvePoint& p) { return v < p.x; }) -
      points.begin());
  if (after == 0 || after >= points.size()) return -1;
  int lo = 0, hi = 0;
  room_between(points, after - 1, after, lo, hi);
  if (m < lo || m > hi) return -1;
  points.insert(points.begin() + static_cast<long>(after), CurvePoint{from_mills(m), from_mills(mills(y))});
  return static_cast<int>(after);
}

bool remove_point(std::vector<CurvePoint>& points, int index) {
  if (index <= 0 || index + 1 >= static_cast<int>(points.size())) return false;
  points.erase(points.begin() + index);
  return true;
}

bool move_point(std::vector<CurvePoint>& points, int index, float x, float y) {
  if (index < 0 || index >= static_cast<int>(points.size())) return false;
  const auto i = static_cast<size_t>(index);
  CurvePoint p = points[i];
  p.y = from_mills(mills(y));
  if (i > 0 && i + 1 < points.size()) {
    int lo = 0, hi = 0;
    room_between(points, i - 1, i + 1, lo, hi);
    if (lo <= hi) p.x = from_mills(std::clamp(mills(x), lo, hi));
  }
  if (p.x == points[i].x && p.y == points[i].y) return false;
  points[i] = p;
  return true;
}

namespace {

// The point nearest the mouse within `radius` pixels, or -1.
int point_under(const std::vector<CurvePoint>& points, const Plot& plot, float mx, float my, float radius) {
  int best = -1;
  float best_d2 = radius * radius;
  for (size_t i = 0; i < points.size(); ++i) {
    const float dx = plot.px(points[i].x) - mx, dy = plot.py(points[i].y) - my;
    const float d2 = dx * dx + dy * dy;
    if (d2 <= best_d2) best = static_cast<int>(i), best_d2 = d2;
  }
  return best;
}

}  // namespace

bool edit_curve(CurveEditor& editor, std::vector<CurvePoint>& points, const Plot& plot, const PlotInput& in,
                float hit_radius) {
  // ImGui reports a mouse it cannot see at -FLT_MAX; a plot without area takes no edits.
  const bool usable = plot.right > plot.left && plot.bottom > plot.top && std::fabs(in.mouse_x) < 1e9f &&
                      std::fabs(in.mouse_y) < 1e9f;
  auto hovered_point = [&] {
    return in.hovered && usable ? point_under(points, plot, in.mouse_x, in.mouse_y, hit_radius) : -1;
  };
  const float x = usable ? (in.mouse_x - plot.left) / (plot.right - plot.left) : 0;
  const float y = usable ? (plot.bottom - in.mouse_y) / (plot.bottom - plot.top) : 0;
  const int hit = hovered_point();
  bool changed = false;
  if (in.double_clicked && in.hovered && usable) {
    editor.dragging = -1;
    changed = hit >= 0 ? remove_point(points, hit) : add_point(points, x, y) >= 0;
  } else if (in.right_clicked && hit >= 0) {
    editor.dragging = -1;
    changed = remove_point(points, hit);
  } else if (in.pressed && hit >= 0) {
    // The point keeps its offset from the mouse, so a click without a move changes nothing.
    editor.dragging = hit;
    editor.grab_dx = plot.px(points[static_cast<size_t>(hit)].x) - in.mouse_x;
    editor.grab_dy = plot.py(points[static_cast<size_t>(hit)].y) - in.mouse_y;
    editor.press_x = in.mouse_x, editor.press_y = in.mouse_y;
    editor.moved = false;
  }
  if (!in.held || editor.dragging >= static_cast<int>(points.size())) editor.dragging = -1;
  editor.moved = editor.moved || in.mouse_x != editor.press_x || in.mouse_y != editor.press_y;
  if (editor.dragging >= 0 && usable && editor.moved) {
    const float gx = (in.mouse_x + editor.grab_dx - plot.left) / (plot.right - plot.left);
    const float gy = (plot.bottom - in.mouse_y - editor.grab_dy) / (plot.bottom - plot.top);
    changed = move_point(points, editor.dragging, gx, gy) || changed;
  }
  editor.selected = editor.dragging >= 0 ? editor.dragging : hovered_point();
  return changed;
}

}  // namespace rvapp
