// The product mark: two chevrons, a tall one and a shorter one ahead of it, in a design box
// 557 units wide and 497 high (y pointing down). Each outline is a closed path of segments;
// a segment runs from the end of the one before it (the last one's end is the start) to
// (x, y), straight or as a quadratic curve through the control point (cx, cy). Outlines go
// clockwise on screen: Dear ImGui puts the anti-aliasing fringe of a fill on that side.
//
// app/res/make_icon.py reads these tables to draw the program icon, so keep to one
// line(...) or quad(...) with plain numbers per entry.
#pragma once

#include <array>

namespace ui::mark {

struct Seg {
  bool quad;
  float cx, cy;  // control point, quadratic segments only
  float x, y;
};

constexpr Seg line(float x, float y) { return {false, 0, 0, x, y}; }
constexpr Seg quad(float cx, float cy, float x, float y) { return {true, cx, cy, x, y}; }

inline constexpr float kBoxW = 557;
inline constexpr float kBoxH = 497;

// The tall chevron: full height, sharp on the left, rounded at the tip and the arm ends,
// its notch a pair of curves.
inline constexpr std::array<Seg, 9> kOutlineA{{
    line(138, 0),
    quad(164, 0, 180, 22),
    line(312, 214),
    quad(340, 248, 312, 282),
    line(180, 475),
    quad(164, 497, 138, 497),
    line(0, 497),
    quad(120, 390, 168, 248),
    quad(120, 106, 0, 0),
}};

// The short chevron, its arms parallel to the tall one's; its rounded tip reaches x = 557.
inline constexpr std::array<Seg, 7> kOutlineB{{
    line(370, 44),
    line(528, 212),
    quad(586, 248, 528, 284),
    line(370, 453),
    line(254, 453),
    quad(350, 372, 396, 248),
    quad(350, 124, 254, 44),
}};

}  // namespace ui::mark
