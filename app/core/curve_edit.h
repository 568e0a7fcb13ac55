// The Speed curve page's decisions, apart from drawing: which built-in shape a point list
// is, the point-editing gestures on the graph, and the texts and roundings of its fields.
//
// Edited points always stay a curve the text form holds exactly (curve_to_string then
// curve_from_string gives them back): at least two points, strictly increasing x, the
// first at x 0 and the last at x 1, everything within 0..1. Moved or added coordinates are
// snapped to thousandths, which "%.4g" prints without loss, and neighbours stay at least
// kMinGap apart, so that no two points merge in the text. The end points keep their x and
// cannot be removed.
#pragma once

#include <string>
#include <vector>

#include "curve.h"

namespace rvapp {

inline constexpr float kMinGap = 0.01f;       // least x distance between neighbours
inline constexpr float kHitRadius = 10.0f;    // unscaled units around a point's centre

// The built-in preset the field says, when the points are exactly its points; else -1
// (the user's own, "Custom").
int shown_preset(int curve_preset, const std::vector<ravek::CurvePoint>& points);
// "Smooth", "Linear", "Fast start", "Late push", and "Custom" for any other value.
const char* preset_name(int preset);
// "1 500 ms" on the time axis, "300 presses" on the press axis.
std::string curve_len_str(float value, ravek::CurveAxis axis);
// Length field: multiples of 10 ms on the time axis, whole presses on the press axis.
float round_curve_len(float value, ravek::CurveAxis axis);
// Spread: two decimals (a whole percent).
double round_spread(double spread);

// Adds a point at (x, y) between the two it falls between; its index, or -1 when it would
// come within kMinGap of a neighbour or outside 0 < x < 1.
int add_point(std::vector<ravek::CurvePoint>& points, float x, float y);
// Removes an inner point; false for the end points or an index out of range.
bool remove_point(std::vector<ravek::CurvePoint>& points, int index);
// Moves a point towards (x, y): y within 0..1, an inner x kept kMinGap from its
// neighbours, an end point's x fixed. True when the point changed.
bool move_point(std::vector<ravek::CurvePoint>& points, int index, float x, float y);

// The plot's rectangle in pixels: x 0..1 runs left to right, y 0..1 bottom to top.
struct Plot {
  float left = 0, top = 0, right = 1, bottom = 1;
  float px(float x) const { return left + x * (right - left); }
  float py(float y) const { return bottom - y * (bottom - top); }
};

// One frame of the mouse over the plot's button.
struct PlotInput {
  float mouse_x = 0, mouse_y = 0;  // pixels
  bool hovered = false;            // over the plot
  bool pressed = false;            // left button went down on it this frame
  bool held = false;               // left button still down since a press on it
  bool double_clicked = false;     // left double-click on it
  bool right_clicked = false;      // right click on it
};

// Gestures: drag a point; double-click on empty space adds one and on a point removes it;
// right-click on a point removes it. The selected point is the one being dragged, else the
// one under the mouse, else none (-1).
struct CurveEditor {
  int selected = -1;
  int dragging = -1;
  float grab_dx = 0, grab_dy = 0;    // the dragged point's centre less the mouse, pixels
  float press_x = 0, press_y = 0;    // where the drag began
  bool moved = false;                // the mouse has left press_x, press_y since
};

// Applies one frame of input; true when the points changed. `hit_radius` in pixels.
bool edit_curve(CurveEditor& editor, std::vector<ravek::CurvePoint>& points, const Plot& plot,
                const PlotInput& in, float hit_radius);

}  // namespace rvapp
