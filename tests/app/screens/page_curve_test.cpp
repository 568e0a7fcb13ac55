// The Speed curve page, driven by a simulated mouse and keyboard through a headless Dear
// ImGui context: what a click, a drag or a typed value does to the curve.
#include <gtest/gtest.h>

#include <string>

#include "page_fixture.h"
#include "scale_stub.h"

namespace rvapp {
namespace {

class CurvePage : public PageTest {
 protected:
  // The plot inside the graph's button, which reaches a hit radius past it.
  Plot plot() {
    const auto box = ui_test::find_item("##curve_ed");
    EXPECT_TRUE(box);
    if (!box) return {};
    return {box->min.x + kHitRadius, box->min.y + kHitRadius, box->max.x - kHitRadius, box->max.y - kHitRadius};
  }
  ImVec2 point_at(float x, float y) {
    const Plot p = plot();
    return {p.px(x), p.py(y)};
  }
};

// Choosing "Late push" replaces hand-edited points; the POINTS card then says so.
TEST_F(CurvePage, PresetReplacesHandEditedPoints) {
  app().curve.points = ravek::curve_from_string("0:0.2;0.5:0.9;1:0.4");
  app().curve_preset = -1;
  settle();
  click(centre("##s", 3));  // the preset control's fourth segment
  EXPECT_EQ(app().curve_preset, 3);
  EXPECT_EQ(shown_preset(app().curve_preset, app().curve.points), 3);
  EXPECT_EQ(app().curve.points.size(), 4u);
  EXPECT_EQ(on_disk().str("curve_pts", ""), "0:0.1;0.5:0.25;0.8:0.55;1:1");
}

// A point follows a drag, the shape becomes the user's own, and the drag saves once.
TEST_F(CurvePage, DragMakesACustomCurveAndSavesOnce) {
  settle();
  const ImVec2 from = point_at(0.35f, 0.55f);  // Smooth's second point
  step(from);
  step(from, true);
  for (int i = 1; i <= 10; ++i) step({from.x + 3.0f * static_cast<float>(i), from.y - 2.0f * static_cast<float>(i)}, true);
  EXPECT_EQ(saves_, 0) << "saved while dragging";
  step({from.x + 30, from.y - 20});
  EXPECT_EQ(saves_, 1);
  EXPECT_EQ(app().curve_preset, -1);
  EXPECT_GT(app().curve.points[1].x, 0.35f);
  EXPECT_GT(app().curve.points[1].y, 0.55f);
  EXPECT_EQ(on_disk().str("curve_preset", ""), "-1");
  EXPECT_EQ(ravek::curve_from_string(on_disk().str("curve_pts", "")).size(), 4u);
}

// Double-click on empty space adds a point, on it removes it; right-click removes too.
TEST_F(CurvePage, DoubleAndRightClickAddAndRemove) {
  settle();
  const ImVec2 empty = point_at(0.5f, 0.2f);
  auto double_click = [&](ImVec2 p) {
    click(p);
    step(p, true);
    step(p);
    for (int i = 0; i < 30; ++i) step(p);  // past the double-click time
  };
  double_click(empty);
  ASSERT_EQ(app().curve.points.size(), 5u);
  double_click(empty);
  EXPECT_EQ(app().curve.points.size(), 4u);
  click(point_at(0.7f, 0.9f), true);
  EXPECT_EQ(app().curve.points.size(), 3u);
  EXPECT_EQ(app().curve_preset, -1);
}

// Length on the time axis is stored in tens of ms; on the press axis its range is 10..2000.
TEST_F(CurvePage, LengthFollowsTheAxis) {
  settle();
  const ImVec2 length = centre("##f", 0);
  type_into(length, "1234");
  EXPECT_EQ(app().curve_len[0], 1230);
  click(centre("##s", 8));  // the axis control's "Presses"
  EXPECT_EQ(app().curve.axis, ravek::CurveAxis::Presses);
  step();
  type_into(length, "5000");
  EXPECT_EQ(app().curve_len[1], 2000);
  EXPECT_EQ(app().curve.span, 2000);
}

// A spread typed with a comma is read as a percentage and kept to two decimals.
TEST_F(CurvePage, SpreadTypedWithAComma) {
  settle();
  type_into(centre("##f", 1), "12,5");
  EXPECT_DOUBLE_EQ(app().curve.spread, 0.13);
}


// The page draws in both languages at two scales while the macro runs.
TEST_F(CurvePage, DrawsEverywhere) {
  app().engine.running = true;
  app().engine.progress = 0.4f;
  app().curve.enabled = true;
  for (float scale : {1.0f, 1.5f})
    for (int lang : {0, 1}) {
      const ui_test::ScopedScale scaled(scale);
      ui::lang = lang;
      step();
      step();
    }
  app().engine.running = false;
  ui::lang = 0;
  SUCCEED() << "no assertion of Dear ImGui fired";
}

}  // namespace
}  // namespace rvapp
