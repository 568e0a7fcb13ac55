// The navigation icons: line art in a 16 × 16 box, strokes 1.4 units thick.
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "scale.h"
#include "widgets.h"

namespace ui {
namespace {

// Maps box units to pixels for one icon drawn with its box at `o`.
struct Box {
  ImDrawList* list;
  ImVec2 o;
  float s;
  ImU32 c;

  ImVec2 at(float x, float y) const { return {o.x + x * s, o.y + y * s}; }
  float stroke() const { return 1.4f * s; }
  void line(float x0, float y0, float x1, float y1) const {
    list->AddLine(at(x0, y0), at(x1, y1), c, stroke());
  }
  void rect(float x0, float y0, float x1, float y1, float r) const {
    list->AddRect(at(x0, y0), at(x1, y1), c, r * s, 0, stroke());
  }
  void fill(float x0, float y0, float x1, float y1, float r = 0) const {
    list->AddRectFilled(at(x0, y0), at(x1, y1), c, r * s);
  }
  void circle(float x, float y, float r) const { list->AddCircle(at(x, y), r * s, c, 0, stroke()); }
  void polyline(std::initializer_list<ImVec2> pts) const {
    for (ImVec2 p : pts) list->PathLineTo(at(p.x, p.y));
    list->PathStroke(c, 0, stroke());
  }
};

void draw_macro(const Box& b) {
  b.rect(0, 3, 16, 13, 2);
  for (float x : {3.0f, 6.0f, 9.0f, 12.0f}) b.fill(x, 6, x + 1.4f, 7.4f);
  b.line(4.5f, 10, 11.5f, 10);
}

void draw_look(const Box& b) {
  b.circle(8, 8, 3);
  for (int i = 0; i < 8; ++i) {
    const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 4;
    const float cx = std::cos(a), sy = std::sin(a);
    b.line(8 + 5.5f * cx, 8 + 5.5f * sy, 8 + 7.5f * cx, 8 + 7.5f * sy);
  }
}

void draw_capture(const Box& b) {
  b.polyline({{6, 1}, {1, 1}, {1, 6}});
  b.polyline({{10, 1}, {15, 1}, {15, 6}});
  b.polyline({{1, 10}, {1, 15}, {6, 15}});
  b.polyline({{15, 10}, {15, 15}, {10, 15}});
  b.list->AddCircleFilled(b.at(8, 8), 2.2f * b.s, b.c);
}

}  // namespace

void draw_icon(ImDrawList* list, Icon icon, ImVec2 pos, ImU32 colour) {
  const Box b{list, pos, scale(), colour};
  constexpr float kPi = std::numbers::pi_v<float>;
  switch (icon) {
    case Icon::macro:
      draw_macro(b);
      break;
    case Icon::ball:
      list->AddBezierCubic(b.at(1, 15), b.at(6, 13), b.at(9, 3), b.at(15, 1), colour, b.stroke());
      break;
    case Icon::engine:
      b.polyline({{0, 8}, {4, 8}, {6, 3}, {9, 13}, {11, 8}, {16, 8}});
      break;
    case Icon::bars:
      b.line(2, 15, 2, 9);
      b.line(6, 15, 6, 4);
      b.line(10, 15, 10, 11);
      b.line(14, 15, 14, 6);
      break;
    case Icon::look:
      draw_look(b);
      break;
    case Icon::tools:
      b.circle(8, 8, 5);
      b.line(8, 0, 8, 4.5f);
      b.line(8, 11.5f, 8, 16);
      b.line(0, 8, 4.5f, 8);
      b.line(11.5f, 8, 16, 8);
      break;
    case Icon::overlay:
      b.rect(0, 2, 16, 14, 2);
      b.fill(4, 4.5f, 12, 7, 1.3f);
      break;
    case Icon::profiles:
      b.rect(1, 1, 15, 4, 1.5f);
      b.rect(1, 6, 15, 9, 1.5f);
      b.rect(1, 11, 15, 14, 1.5f);
      break;
    case Icon::account:
      b.circle(8, 5, 3.2f);
      list->PathArcTo(b.at(8, 16), 6.5f * b.s, kPi, 2 * kPi);
      list->PathStroke(colour, 0, b.stroke());
      break;
    case Icon::capture:
      draw_capture(b);
      break;
    default:
      break;  // values past the set draw nothing
  }
}

}  // namespace ui
