// The Speed curve editor without a GPU: edits keep a curve the text form holds, presets
// are recognised exactly, the gestures on the plot, and the fields' texts and roundings.
#include "curve_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tunables.h"

namespace rvapp {
namespace {

using ravek::CurveAxis;
using ravek::CurvePoint;
using Points = std::vector<CurvePoint>;

Points preset(int i) { return ravek::curve_preset(static_cast<ravek::CurvePreset>(i)); }

// The points read back from their own text: equal, and as many.
void expect_text_holds(const Points& pts) {
  const Points back = ravek::curve_from_string(ravek::curve_to_string(pts));
  ASSERT_EQ(back.size(), pts.size()) << ravek::curve_to_string(pts);
  for (size_t i = 0; i < pts.size(); ++i) {
    EXPECT_EQ(back[i].x, pts[i].x) << ravek::curve_to_string(pts);
    EXPECT_EQ(back[i].y, pts[i].y) << ravek::curve_to_string(pts);
  }
}

// Adding: between neighbours, snapped to thousandths, never next to one nor on an end.
TEST(CurveEdit, AddPoint) {
  struct Case {
    float x, y;
    int index;  // -1: refused
  };
  const Case cases[] = {
      {0.5f, 0.5f, 1},         // between the two points of Linear
      {0.12345f, 0.6789f, 1},  // snapped: 0.123, 0.679
      {0.005f, 0.5f, -1},      // within kMinGap of x 0
      {0.995f, 0.5f, -1},      // within kMinGap of x 1
      {0.0f, 0.5f, -1},        // on an end
      {1.5f, 0.5f, -1},        // beyond the end
      {0.5f, 7.0f, 1},         // y bounded to 1
  };
  for (const Case& c : cases) {
    Points pts = preset(1);
    EXPECT_EQ(add_point(pts, c.x, c.y), c.index) << c.x;
    expect_text_holds(pts);
  }
  Points pts = preset(1);
  ASSERT_EQ(add_point(pts, 0.12345f, 0.6789f), 1);
  EXPECT_EQ(ravek::curve_to_string(pts), "0:0.1;0.123:0.679;1:1");
  ASSERT_EQ(add_point(pts, 0.13f, 0.5f), -1) << "0.007 from a neighbour";
  ASSERT_EQ(add_point(pts, 0.133f, 0.5f), 2) << "exactly kMinGap away";
}

// Removing: inner points only, so a curve never has fewer than two.
TEST(CurveEdit, RemovePoint) {
  Points pts = preset(0);
  EXPECT_FALSE(remove_point(pts, 0));
  EXPECT_FALSE(remove_point(pts, 3));
  EXPECT_FALSE(remove_point(pts, 9));
  EXPECT_TRUE(remove_point(pts, 1));
  EXPECT_TRUE(remove_point(pts, 1));
  EXPECT_FALSE(remove_point(pts, 1)) << "only the ends are left";
  EXPECT_EQ(ravek::curve_to_string(pts), "0:0.12;1:1");
}

// Moving: end points keep their x, inner ones stay kMinGap from their neighbours, and
// points crowded closer than that (from a file) move only up and down.
TEST(CurveEdit, MovePoint) {
  Points pts = preset(0);
  EXPECT_TRUE(move_point(pts, 0, 0.4f, 0.3f));
  EXPECT_EQ(pts[0].x, 0.0f);
  EXPECT_EQ(pts[0].y, 0.3f);
  EXPECT_TRUE(move_point(pts, 1, 0.9f, -2.0f));
  EXPECT_FLOAT_EQ(pts[1].x, 0.69f);
  EXPECT_EQ(pts[1].y, 0.0f);
  EXPECT_TRUE(move_point(pts, 3, 0.5f, 0.5f));
  EXPECT_EQ(pts[3].x, 1.0f);
  EXPECT_FALSE(move_point(pts, 3, 0.5f, 0.5f)) << "no change the second time";
  expect_text_holds(pts);

  Points crowded = ravek::curve_from_string("0:0;0.001:1;0.002:0;1:1");
  ASSERT_EQ(crowded.size(), 4u);
  EXPECT_TRUE(move_point(crowded, 1, 0.5f, 0.25f));
  EXPECT_EQ(crowded[1].x, 0.001f);
  EXPECT_EQ(crowded[1].y, 0.25f);
  EXPECT_FALSE(move_point(crowded, 1, std::nanf(""), 0.25f)) << "not a number reads as 0";
}

// Any sequence of edits leaves a curve that its text gives back unchanged.
TEST(CurveEdit, RandomEditsKeepTheTextForm) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> coord(-0.2f, 1.2f);
  Points pts = preset(2);
  for (int step = 0; step < 3000; ++step) {
    const int n = static_cast<int>(pts.size());
    switch (rng() % 3) {
      case 0: add_point(pts, coord(rng), coord(rng)); break;
      case 1: remove_point(pts, static_cast<int>(rng() % static_cast<unsigned>(n))); break;
      default: move_point(pts, static_cast<int>(rng() % static_cast<unsigned>(n)), coord(rng), coord(rng));
    }
    expect_text_holds(pts);
    ASSERT_GE(pts.size(), 2u);
    if (::testing::Test::HasFailure()) break;
  }
}

// The shape is a preset's only while the points are exactly its points.
TEST(CurveEdit, PresetRecognition) {
  struct Case {
    int field;
    Points points;
    int shown;
  };
  Points nudged = preset(3);
  nudged[1].y += 0.001f;
  const Case cases[] = {
      {3, preset(3), 3},
      {3, nudged, -1},                                         // edited by hand
      {2, ravek::curve_from_string("0:0.3;0.1:0.82;0.3:0.98;1:1"), 2},  // read from its text
      {2, preset(0), -1},                                       // field and points disagree
      {-1, preset(1), -1},                                      // the user's own
      {7, preset(0), -1},                                       // no such preset
  };
  for (const Case& c : cases) EXPECT_EQ(shown_preset(c.field, c.points), c.shown) << c.field;
}

TEST(CurveEdit, Texts) {
  ui::lang = 0;
  EXPECT_STREQ(preset_name(3), "Late push");
  EXPECT_STREQ(preset_name(-1), "Custom");
  EXPECT_STREQ(preset_name(4), "Custom");
  EXPECT_EQ(curve_len_str(1500, CurveAxis::Time), "1 500 ms");
  EXPECT_EQ(curve_len_str(299.6f, CurveAxis::Presses), "300 presses");
  EXPECT_EQ(curve_len_str(INFINITY, CurveAxis::Presses), "0 presses");
  ui::lang = 1;
  EXPECT_STREQ(preset_name(-1), "Своя");
  EXPECT_EQ(curve_len_str(250, CurveAxis::Time), "250 мс");
  EXPECT_EQ(curve_len_str(2000, CurveAxis::Presses), "2 000 нажатий");
  ui::lang = 0;
}

TEST(CurveEdit, FieldRounding) {
  EXPECT_EQ(round_curve_len(1234, CurveAxis::Time), 1230);
  EXPECT_EQ(round_curve_len(1235, CurveAxis::Time), 1240);
  EXPECT_EQ(round_curve_len(12.5f, CurveAxis::Presses), 13);
  EXPECT_DOUBLE_EQ(round_spread(12.5f / 100), 0.13) << "12,5 % typed";
  EXPECT_DOUBLE_EQ(round_spread(0.333), 0.33);
}

// [SECTION] Gestures, on a 600 × 300 pixel plot at (100, 50).

class Gestures : public ::testing::Test {
 protected:
  const Plot plot{100, 50, 700, 350};
  CurveEditor ed;
  Points pts = preset(1);  // (0, 0.1), (1, 1)

  PlotInput at(float x, float y) const {
    PlotInput in;
    in.mouse_x = plot.px(x), in.mouse_y = plot.py(y), in.hovered = true;
    return in;
  }
  bool frame(PlotInput in) { return edit_curve(ed, pts, plot, in, 10); }
};

// A point follows the drag; a click without a move changes nothing.
TEST_F(Gestures, DragMovesAPointAndAClickDoesNot) {
  ASSERT_EQ(add_point(pts, 0.5f, 0.5f), 1);
  PlotInput in = at(0.5f, 0.5f);
  in.mouse_x += 4;  // grabbed off-centre, within the hit radius
  in.pressed = in.held = true;
  EXPECT_FALSE(frame(in)) << "pressing alone moved the point";
  EXPECT_EQ(ed.selected, 1);
  in.pressed = false;
  EXPECT_FALSE(frame(in));
  in.mouse_x += 60, in.mouse_y -= 30;  // +0.1 in x, +0.1 in y
  EXPECT_TRUE(frame(in));
  EXPECT_FLOAT_EQ(pts[1].x, 0.6f);
  EXPECT_FLOAT_EQ(pts[1].y, 0.6f);
  in.held = false;
  EXPECT_FALSE(frame(in));
  EXPECT_EQ(ed.dragging, -1);
  EXPECT_EQ(ed.selected, 1) << "still under the mouse";
  in.hovered = false;
  frame(in);
  EXPECT_EQ(ed.selected, -1);
}

// Double-click adds on empty space and removes on a point; right-click removes.
TEST_F(Gestures, DoubleAndRightClicks) {
  PlotInput in = at(0.3f, 0.8f);
  in.double_clicked = in.pressed = in.held = true;
  EXPECT_TRUE(frame(in));
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(ed.selected, 1);
  in.held = in.pressed = false, in.double_clicked = false;
  EXPECT_FALSE(frame(in)) << "the button going up moved the new point";

  in.double_clicked = true;
  EXPECT_TRUE(frame(in));
  EXPECT_EQ(pts.size(), 2u);

  ASSERT_EQ(add_point(pts, 0.7f, 0.2f), 1);
  PlotInput right = at(0.7f, 0.2f);
  right.right_clicked = true;
  EXPECT_TRUE(frame(right));
  EXPECT_EQ(pts.size(), 2u);
  PlotInput end = at(1, 1);
  end.right_clicked = true;
  EXPECT_FALSE(frame(end)) << "an end point cannot go";
}

// Clicks away from the points, off the plot or without a mouse edit nothing.
TEST_F(Gestures, NothingHappensAwayFromThePoints) {
  PlotInput in = at(0.5f, 0.5f);
  in.pressed = in.held = true;
  in.mouse_y -= 200;
  EXPECT_FALSE(frame(in));
  EXPECT_EQ(ed.dragging, -1);
  in.right_clicked = true;
  EXPECT_FALSE(frame(in));
  PlotInput gone;
  gone.mouse_x = gone.mouse_y = -3.4e38f;  // ImGui's "no mouse"
  gone.hovered = gone.double_clicked = true;
  EXPECT_FALSE(frame(gone));
  EXPECT_EQ(pts.size(), 2u);
}

}  // namespace
}  // namespace rvapp
