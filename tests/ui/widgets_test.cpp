// Widgets: their layout and value arithmetic, and widgets driven with a simulated mouse
// through a headless Dear ImGui context.
#include "widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "headless_imgui.h"
#include "host_stub.h"
#include "motion.h"
#include "scale_stub.h"
#include "theme.h"
#include "widget_math.h"

namespace ui {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// [SECTION] Arithmetic

TEST(ResolveSize, NonPositiveTakesTheRoom) {
  const struct {
    const char* what;
    ImVec2 size, avail, expected;
  } cases[] = {
      {"explicit sizes are kept", {120, 40}, {500, 300}, {120, 40}},
      {"zero takes the room", {0, 40}, {500, 300}, {500, 40}},
      {"negative takes the room", {120, -1}, {500, 300}, {120, 300}},
      {"no room still gives an item of one pixel", {0, 0}, {0, -20}, {1, 1}},
  };
  for (const auto& c : cases) {
    const ImVec2 got = resolve_size(c.size, c.avail);
    EXPECT_FLOAT_EQ(got.x, c.expected.x) << c.what;
    EXPECT_FLOAT_EQ(got.y, c.expected.y) << c.what;
  }
}

TEST(Slider, FractionOfTheRange) {
  const struct {
    const char* what;
    float value, lo, hi, expected;
  } cases[] = {
      {"middle", 150, 100, 200, 0.5f},
      {"below the range clamps to the start", 50, 100, 200, 0},
      {"above the range clamps to the end", 500, 100, 200, 1},
      {"negative range", -5, -10, 0, 0.5f},
      {"an empty range draws an empty track", 100, 100, 100, 0},
      {"an inverted range draws an empty track", 5, 10, 0, 0},
      {"a value that is not a number draws an empty track", kNaN, 0, 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(slider_fraction(c.value, c.lo, c.hi), c.expected) << c.what;
  }
}

TEST(Slider, ValueUnderThePointer) {
  const struct {
    const char* what;
    float x, x0, x1, lo, hi, expected;
  } cases[] = {
      {"middle of the track", 60, 10, 110, 0, 1000, 500},
      {"left of the track gives lo", -400, 10, 110, 1, 2000, 1},
      {"right of the track gives hi", 900, 10, 110, 1, 2000, 2000},
      // 0.1 + 1·(0.7 − 0.1) is 0.70000005 in floats.
      {"the end of the track is exactly hi", 110, 10, 110, 0.1f, 0.7f, 0.7f},
      {"a track of no length gives lo", 50, 10, 10, 3, 9, 3},
      {"an empty range gives lo", 50, 10, 110, 4, 4, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(slider_value_at(c.x, c.x0, c.x1, c.lo, c.hi), c.expected) << c.what;
  }
}

TEST(Segmented, NaturalWidthPacksSegments) {
  const float s = 2;
  const float w[] = {30, 50, 10};
  float l[3], r[3];
  const float total = segmented_layout(w, 3, 0, s, l, r);
  EXPECT_FLOAT_EQ(total, 2 * 3 * s + (30 + 50 + 10) + 3 * 28 * s);
  EXPECT_FLOAT_EQ(l[0], 3 * s);  // the track's inset
  for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(r[j] - l[j], w[j] + 28 * s) << j;
  EXPECT_FLOAT_EQ(l[1], r[0]);
  EXPECT_FLOAT_EQ(l[2], r[1]);
  EXPECT_FLOAT_EQ(r[2], total - 3 * s);
}

TEST(Segmented, MinWidthIsSharedOutEvenly) {
  const float w[] = {30, 50};
  float l[2], r[2];
  const float natural = 6 + 80 + 56;
  const float total = segmented_layout(w, 2, natural + 40, 1, l, r);
  EXPECT_FLOAT_EQ(total, natural + 40);
  EXPECT_FLOAT_EQ(r[0] - l[0], 30 + 28 + 20);  // 10 more padding on each side
  EXPECT_FLOAT_EQ(r[1] - l[1], 50 + 28 + 20);
  EXPECT_FLOAT_EQ(r[1], total - 3);
  // A smaller minimum changes nothing.
  EXPECT_FLOAT_EQ(segmented_layout(w, 2, 10, 1, l, r), natural);
}

TEST(Segmented, NoLabels) {
  EXPECT_FLOAT_EQ(segmented_layout(nullptr, 0, 0, 1.5f, nullptr, nullptr), 6 * 1.5f);
  EXPECT_FLOAT_EQ(segmented_layout(nullptr, 0, 80, 1, nullptr, nullptr), 80);
}

TEST(Segmented, IndicatorCoverage) {
  const struct {
    const char* what;
    float l, r, a, b, expected;
  } cases[] = {
      {"under the indicator", 10, 20, 10, 20, 1},
      {"indicator wider than the segment", 10, 20, 0, 40, 1},
      {"indicator elsewhere", 10, 20, 30, 50, 0},
      {"half way in", 10, 20, 15, 40, 0.5f},
      {"collapsed indicator", 10, 20, 15, 15, 0},
      {"segment of no width", 10, 10, 0, 40, 0},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(covered(c.l, c.r, c.a, c.b), c.expected) << c.what;
}

TEST(Segmented, LabelGrey) {
  const struct {
    const char* what;
    float hover;
    bool disabled;
    float coverage, expected;
  } cases[] = {
      {"idle", 0, false, 0, 139},
      {"hovered", 1, false, 0, 244},
      {"disabled stays at the dim grey", 0, true, 0, 140},
      {"under the indicator turns black", 1, false, 1, 0},
      {"half covered", 1, false, 0.5f, 122},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(segment_grey(c.hover, c.disabled, c.coverage), c.expected) << c.what;
  }
}

TEST(Chips, TrackWidth) {
  const struct {
    const char* what;
    float label_sum;
    int count;
    float s, expected;
  } cases[] = {
      {"no chips: only the track's insets", 0, 0, 2, 12},
      {"one chip has no gap", 40, 1, 1, 6 + 40 + 28},
      {"gaps between three chips", 90, 3, 1, 6 + 90 + 3 * 28 + 2 * 4},
      {"scaled", 90, 3, 2, 12 + 90 + 3 * 56 + 2 * 8},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(chips_track_width(c.label_sum, c.count, c.s), c.expected) << c.what;
  }
}

TEST(KeyBox, LabelAndWidth) {
  EXPECT_STREQ(key_box_label("F6", false), "F6");
  EXPECT_STREQ(key_box_label("F6", true), "...");  // waiting for a key
  EXPECT_STREQ(key_box_label(nullptr, false), "");
  const struct {
    const char* what;
    float text_w, s, expected;
  } cases[] = {
      {"a short name gets the minimum", 10, 1, 46},
      {"a long name gets room", 60, 1, 84},
      {"the minimum scales", 10, 2, 92},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(key_box_width(c.text_w, c.s), c.expected) << c.what;
}

TEST(NavItem, Grey) {
  const struct {
    const char* what;
    float sel, hov, expected;
  } cases[] = {
      {"idle", 0, 0, 139},
      {"hovered", 0, 1, 200},
      {"selected", 1, 0, 244},
      {"selected and hovered", 1, 1, 244},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(nav_grey(c.sel, c.hov), c.expected) << c.what;
}

TEST(HelpMark, TooltipStaysOnScreen) {
  const ImVec2 display{1000, 700};
  const struct {
    const char* what;
    ImVec2 anchor, text, expected;
  } cases[] = {
      {"below right of the mark", {100, 100}, {200, 40}, {112, 112}},
      {"pulled left at the right edge", {950, 100}, {200, 40}, {770, 112}},
      {"above the mark near the bottom", {100, 640}, {200, 40}, {112, 570}},
      {"just fits below", {100, 608}, {200, 40}, {112, 620}},
      {"never left of the screen", {100, 100}, {990, 40}, {0, 112}},
  };
  for (const auto& c : cases) {
    const ImVec2 got = tooltip_pos(c.anchor, c.text, display, 1);
    EXPECT_FLOAT_EQ(got.x, c.expected.x) << c.what;
    EXPECT_FLOAT_EQ(got.y, c.expected.y) << c.what;
  }
}

// Every byte is 10 px wide, so widths count bytes; "…" is 10 px.
TEST(ElideFront, KeepsTheEndOfAPathWholeFolderNamesFirst) {
  const auto width = [](std::string_view t) { return 10.0f * static_cast<float>(t.size()); };
  const struct {
    const char* what;
    std::string_view text;
    float max_w;
    std::string_view tail;
  } cases[] = {
      {"fits: nothing cut", "C:\\Games\\ravek", 150, "C:\\Games\\ravek"},
      {"cut at the separator before the last folder", "C:\\Users\\Player\\AppData\\Local\\Programs\\ravek", 160,
       "\\Programs\\ravek"},
      {"no separator left: cut at a character", "C:\\averyveryverylongfoldername", 120, "gfoldername"},
      {"nothing fits", "C:\\ravek", 5, ""},
  };
  for (const auto& c : cases) {
    const size_t from = elide_front(c.text, c.max_w, 10, width);
    EXPECT_EQ(c.text.substr(from), c.tail) << c.what;
    if (from > 0 && from < c.text.size()) {
      EXPECT_LE(10 + width(c.text.substr(from)), c.max_w) << c.what;
    }
  }
  // A cut never splits a character: the tail of Cyrillic text starts on a lead byte.
  const std::string_view ru = "C:\\Игры\\ПапкаСДлиннымИменем";
  const size_t from = elide_front(ru, 130, 10, width);
  ASSERT_LT(from, ru.size());
  EXPECT_NE(static_cast<unsigned char>(ru[from]) & 0xC0, 0x80);
}

// [SECTION] Widgets under a simulated mouse

constexpr ImVec2 kAt{100, 100};

// Runs frames with the mouse at a point, up or down, drawing one widget at kAt each frame.
class Driver {
 public:
  Driver() { ImGui::GetIO().ConfigInputTrickleEventQueue = false; }

  // One frame with the mouse at `pos`, its left button `down`; returns what `draw` returns.
  template <class F>
  auto step(ImVec2 pos, bool down, F draw) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(pos.x, pos.y);
    io.AddMouseButtonEvent(0, down);
    gui_.frame();
    ImGui::Dummy(kAt);  // content up to kAt, so moving there is no stray cursor move
    ImGui::SetCursorScreenPos(kAt);
    return draw();
  }

  // Hover, press and release at `pos`: how many of those frames `draw` returned true.
  int click(ImVec2 pos, const std::function<bool()>& draw) {
    int n = 0;
    n += step(pos, false, draw);
    n += step(pos, true, draw);
    n += step(pos, false, draw);
    n += step(pos, false, draw);  // and a quiet frame after
    return n;
  }

  ImDrawList* list() { return gui_.list(); }

 private:
  ui_test::HeadlessImGui gui_;
};

TEST(ButtonWidget, ClickReportsOnce) {
  Driver d;
  const auto draw = [] { return button("Start", {120, 40}, true); };
  d.step({0, 0}, false, draw);  // the window exists before the mouse comes
  EXPECT_EQ(d.click({160, 120}, draw), 1);
  EXPECT_EQ(d.click({400, 400}, draw), 0) << "a click beside it";
}

TEST(ButtonWidget, DisabledNeverReports) {
  Driver d;
  for (bool primary : {true, false}) {
    const auto draw = [&] { return button("Start", {120, 40}, primary, false); };
    d.step({0, 0}, false, draw);
    EXPECT_EQ(d.click({160, 120}, draw), 0) << primary;
  }
}

TEST(SliderWidget, DragChangesAndClamps) {
  Driver d;
  float v = 500;
  const auto draw = [&] { return slider("##s", &v, 100, 1000, 215); };  // track 107.5..307.5
  d.step({0, 0}, false, draw);
  d.step({200, 113}, false, draw);
  EXPECT_TRUE(d.step({200, 113}, true, draw));  // pressing moves the knob under the pointer
  EXPECT_NEAR(v, 100 + (200 - 107.5f) / 200 * 900, 0.01f);
  EXPECT_TRUE(d.step({900, 300}, true, draw));  // dragged far beyond the end
  EXPECT_EQ(v, 1000);
  EXPECT_FALSE(d.step({950, 300}, true, draw)) << "no change past the end";
  EXPECT_TRUE(d.step({-50, 0}, true, draw));
  EXPECT_EQ(v, 100);
  d.step({-50, 0}, false, draw);
  EXPECT_FALSE(d.step({250, 113}, false, draw)) << "released: hovering changes nothing";
  EXPECT_EQ(v, 100);
}

TEST(SliderWidget, EmptyRangeNeverChanges) {
  Driver d;
  float v = 7;
  const auto draw = [&] { return slider("##s", &v, 5, 5, 215); };
  d.step({0, 0}, false, draw);
  EXPECT_EQ(d.click({250, 113}, draw), 0);
  EXPECT_EQ(v, 7);
}

TEST(SliderWidget, DisabledNeverChanges) {
  Driver d;
  float v = 0.5f;
  const auto draw = [&] {
    ImGui::BeginDisabled();
    const bool changed = slider("##s", &v, 0, 1, 215);
    ImGui::EndDisabled();
    return changed;
  };
  d.step({0, 0}, false, draw);
  EXPECT_EQ(d.click({300, 113}, draw), 0);
  EXPECT_EQ(v, 0.5f);
}

TEST(ToggleWidget, FlipsOnlyWhenEnabled) {
  Driver d;
  bool on = false;
  bool enabled = true;
  const auto draw = [&] { return toggle("##t", &on, enabled); };
  d.step({0, 0}, false, draw);
  EXPECT_EQ(d.click({120, 111}, draw), 1);
  EXPECT_TRUE(on);
  EXPECT_EQ(d.click({120, 111}, draw), 1);
  EXPECT_FALSE(on);
  enabled = false;
  EXPECT_EQ(d.click({120, 111}, draw), 0);
  EXPECT_FALSE(on);
}

// Left and right edge of segment j of a control at kAt, as the widget lays it out.
ImVec2 segment_span(const char* const labels[], int count, int j) {
  float w[8], l[8], r[8];
  for (int i = 0; i < count; ++i) w[i] = fonts[0]->CalcTextSizeA(13.5f, FLT_MAX, 0, labels[i]).x;
  segmented_layout(w, count, 0, 1, l, r);
  return {kAt.x + l[j], kAt.x + r[j]};
}

float segment_centre(const char* const labels[], int count, int j) {
  const ImVec2 span = segment_span(labels, count, j);
  return (span.x + span.y) / 2;
}

TEST(SegmentedWidget, Clicks) {
  Driver d;
  const char* labels[] = {"Hold", "Toggle", "Smart"};
  int value = 0;
  unsigned mask = 1u << 2;  // "Smart" is disabled
  const auto draw = [&] { return segmented("##mode", labels, 3, &value, mask); };
  d.step({0, 0}, false, draw);
  const float y = kAt.y + 16;
  EXPECT_EQ(d.click({segment_centre(labels, 3, 1), y}, draw), 1);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(d.click({segment_centre(labels, 3, 1), y}, draw), 0) << "already selected";
  EXPECT_EQ(d.click({segment_centre(labels, 3, 2), y}, draw), 0) << "disabled segment";
  EXPECT_EQ(value, 1);
  value = 7;  // out of range: nothing selected
  EXPECT_EQ(d.click({segment_centre(labels, 3, 0), y}, draw), 1);
  EXPECT_EQ(value, 0);
}

// Horizontal extent of the bright white fill drawn this frame: the selection indicator
// (the track, hover fills and anti-aliasing fringes are far fainter). {0, 0} when none.
ImVec2 white_extent(ImDrawList* list) {
  ImVec2 e{FLT_MAX, -FLT_MAX};
  for (const ImDrawVert& v : list->VtxBuffer) {
    if ((v.col & 0x00FFFFFF) == 0x00FFFFFF && (v.col >> 24) > 40) {
      e = {std::min(e.x, v.pos.x), std::max(e.y, v.pos.x)};
    }
  }
  return e.x <= e.y ? e : ImVec2{0, 0};
}

TEST(SegmentedWidget, IndicatorGrowsOutOfTheChosenSegment) {
  Driver d;
  const char* labels[] = {"Classic", "Adaptive Flow", "Frame Sync"};
  int value = -1;
  const auto draw = [&] { return segmented("##dlv", labels, 3, &value); };
  d.step({0, 0}, false, draw);
  EXPECT_EQ(white_extent(d.list()).y, 0) << "no indicator without a selection";
  const float centre = segment_centre(labels, 3, 2);
  const ImVec2 at{centre, kAt.y + 16};
  d.step(at, false, draw);
  d.step(at, true, draw);
  EXPECT_TRUE(d.step(at, false, draw));
  const ImVec2 first = white_extent(d.list());
  const ImVec2 span = segment_span(labels, 3, 2);
  const float seg = span.y - span.x;
  ASSERT_GT(first.y, first.x) << "it shows on the frame of the click";
  EXPECT_NEAR((first.x + first.y) / 2, centre, 1.5f) << "centred on the chosen segment";
  EXPECT_LT(first.y - first.x, seg / 2) << "narrow at first";
  for (int i = 0; i < 60; ++i) d.step({0, 0}, false, draw);
  const ImVec2 settled = white_extent(d.list());
  EXPECT_NEAR((settled.x + settled.y) / 2, centre, 1.5f);
  EXPECT_NEAR(settled.x, span.x, 1.5f) << "then grown to the segment";
  EXPECT_NEAR(settled.y, span.y, 1.5f);
}

TEST(ChipsWidget, ClicksFlipFlags) {
  Driver d;
  const char* labels[] = {"Q", "E"};
  bool q = false, e = true;
  bool* const flags[] = {&q, &e};
  const auto draw = [&] { return chips("##ch", labels, 2, flags); };
  d.step({0, 0}, false, draw);
  const float q_centre = kAt.x + 3 + (fonts[0]->CalcTextSizeA(13.5f, FLT_MAX, 0, "Q").x + 28) / 2;
  EXPECT_EQ(d.click({q_centre, kAt.y + 16}, draw), 1);
  EXPECT_TRUE(q);
  EXPECT_TRUE(e);
}

TEST(ChipsWidget, NoLabelsOnlyTheTrack) {
  Driver d;
  const auto draw = [&] { return chips("##ch", nullptr, 0, nullptr); };
  d.step({0, 0}, false, draw);
  EXPECT_FLOAT_EQ(chips_width(nullptr, 0), 6);
  EXPECT_EQ(d.click({kAt.x + 3, kAt.y + 16}, draw), 0);
}

TEST(KeyBoxWidget, ClickReports) {
  Driver d;
  for (bool capturing : {false, true}) {
    const auto draw = [&] { return key_box("##key", "F6", capturing); };
    d.step({0, 0}, false, draw);
    EXPECT_EQ(d.click({kAt.x + 20, kAt.y + 18}, draw), 1) << capturing;
  }
}

TEST(TitleBarWidget, ButtonsReachTheWindow) {
  Driver d;
  const auto draw = [] {
    title_bar(46);
    return false;
  };
  d.step({0, 0}, false, draw);
  const float w = ImGui::GetIO().DisplaySize.x;
  ui_test::g_close_calls = ui_test::g_minimize_calls = 0;
  d.click({w - 23, 20}, draw);
  EXPECT_EQ(ui_test::g_close_calls, 1);
  EXPECT_EQ(ui_test::g_minimize_calls, 0);
  d.click({w - 69, 20}, draw);
  EXPECT_EQ(ui_test::g_minimize_calls, 1);
  d.click({w - 100, 20}, draw);  // the drag band: neither
  EXPECT_EQ(ui_test::g_close_calls, 1);
  EXPECT_EQ(ui_test::g_minimize_calls, 1);
}

// [SECTION] Layout

TEST(Layout, RowsAndLinesStackEdgeToEdge) {
  const ui_test::ScopedScale scale(1.5f);
  Driver d;
  float after_row = 0, after_kv = 0;
  bool toggled = false;
  // A row and a line as the last things in the window: the frame must end cleanly.
  d.step({0, 0}, false, [&] {
    begin_row("Sounds", 40 * 1.5f, 22 * 1.5f, "Plays a click.", "NEW");
    toggle("##snd", &toggled);
    end_row();
    after_row = ImGui::GetCursorScreenPos().y;
    kv("Accepted", "1 200 KPS");
    after_kv = ImGui::GetCursorScreenPos().y;
    return false;
  });
  EXPECT_FLOAT_EQ(after_row, kAt.y + 44 * 1.5f);
  EXPECT_FLOAT_EQ(after_kv, after_row + 32 * 1.5f);
  d.step({0, 0}, false, [] { return false; });
}

TEST(Layout, RowPlacesTheControlRightAligned) {
  Driver d;
  ImVec2 control;
  d.step({0, 0}, false, [&] {
    const float right = kAt.x + ImGui::GetContentRegionAvail().x;
    begin_row("Rate", 100, 26);
    control = ImGui::GetCursorScreenPos();
    control.x -= right;
    end_row();
    return false;
  });
  EXPECT_FLOAT_EQ(control.x, -100);
  EXPECT_FLOAT_EQ(control.y, kAt.y + (44 - 26) / 2.0f);
}

TEST(Layout, SectionsNestAndAdvanceBySize) {
  Driver d;
  float below = 0;
  bool visible = false;
  d.step({0, 0}, false, [&] {
    ui::page_transition(0);
    visible = begin_section("##outer", "SPAM", {400, 300}, "RUNNING", true, "Help text.");
    kv("Key", "F6");
    if (begin_card("##inner", {200, 100})) kv("Rate", "30");
    end_card();
    end_section();
    below = ImGui::GetCursorScreenPos().y;
    return false;
  });
  EXPECT_TRUE(visible);
  EXPECT_FLOAT_EQ(below, kAt.y + 300 + ImGui::GetStyle().ItemSpacing.y);
}

// [SECTION] Icons

TEST(Icons, EachDrawsAndUnknownDrawsNothing) {
  Driver d;
  d.step({0, 0}, false, [] { return false; });
  ImDrawList* list = d.list();
  for (int i = 0; i <= 9; ++i) {
    const int before = list->VtxBuffer.Size;
    draw_icon(list, static_cast<Icon>(i), {50, 50}, kFg);
    EXPECT_GT(list->VtxBuffer.Size, before) << i;
  }
  const int before = list->VtxBuffer.Size;
  draw_icon(list, static_cast<Icon>(10), {50, 50}, kFg);
  draw_icon(list, static_cast<Icon>(-1), {50, 50}, kFg);
  EXPECT_EQ(list->VtxBuffer.Size, before);
}

TEST(NavItemWidget, ClickReports) {
  Driver d;
  const auto draw = [] { return nav_item(Icon::engine, "Engine##nav", false, "F2"); };
  d.step({0, 0}, false, draw);
  EXPECT_EQ(d.click({kAt.x + 50, kAt.y + 20}, draw), 1);
}

}  // namespace
}  // namespace ui
