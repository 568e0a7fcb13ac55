// Drawing primitives: number grouping, letter spacing, key caps and the product mark.
#include "draw.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <limits>

#include "headless_imgui.h"
#include "mark.h"
#include "scale_stub.h"
#include "theme.h"

namespace ui {
namespace {

TEST(FmtInt, GroupsOfThree) {
  const struct {
    std::int64_t v;
    const char* expected;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1 000"},
      {1234567, "1 234 567"},
      {-1000, "-1 000"},
      {-999, "-999"},
      {std::numeric_limits<std::int64_t>::max(), "9 223 372 036 854 775 807"},
      {std::numeric_limits<std::int64_t>::min(), "-9 223 372 036 854 775 808"},
  };
  for (const auto& c : cases) EXPECT_EQ(fmt_int(c.v), c.expected) << c.v;
}

float width(ImFont* f, float px, const char* s) { return f->CalcTextSizeA(px, FLT_MAX, 0, s).x; }

TEST(Spaced, WidthAndGaps) {
  const ui_test::ScopedScale scale(1.5f);
  ui_test::HeadlessImGui gui;
  gui.frame();
  ImFont* f = fonts[3];
  const float px = 12 * 1.5f;
  const float gap = 0.12f * px;
  const struct {
    const char* what;
    const char* text;
    float expected;
  } cases[] = {
      {"one character is just its width", "W", width(f, px, "W")},
      {"one Cyrillic character (two bytes)", "Ж", width(f, px, "Ж")},
      {"a gap between characters only", "AB", width(f, px, "A") + gap + width(f, px, "B")},
      {"nothing is 0 wide", "", 0},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(spaced(nullptr, f, 12, {0, 0}, kFg, c.text), c.expected) << c.what;
  }
}

TEST(Spaced, DrawsOnlyWithAList) {
  ui_test::HeadlessImGui gui;
  gui.frame();
  ImDrawList* list = gui.list();
  const int before = list->VtxBuffer.Size;
  const float measured = spaced(nullptr, fonts[0], 14, {5, 5}, kFg, "KPS");
  EXPECT_EQ(list->VtxBuffer.Size, before);
  EXPECT_EQ(spaced(list, fonts[0], 14, {5, 5}, kFg, "KPS"), measured);
  EXPECT_EQ(list->VtxBuffer.Size, before + 3 * 4);  // one quad per glyph
}

TEST(KeyCap, Size) {
  const ui_test::ScopedScale scale(2);
  ui_test::HeadlessImGui gui;
  gui.frame();
  const float line = 11 * 2;  // the mono face's line height at 11 points
  const struct {
    const char* label;
    float w;
  } cases[] = {
      {"Q", 20 * 2},  // a narrow label gets the minimum width
      {"SPACE", width(fonts[3], 22, "SPACE") + 10 * 2},
  };
  for (const auto& c : cases) {
    const ImVec2 size = key_cap(gui.list(), {0, 0}, c.label, 11);
    EXPECT_FLOAT_EQ(size.x, c.w) << c.label;
    EXPECT_FLOAT_EQ(size.y, line + 4 * 2) << c.label;
  }
}

// The fill spans the whole design box: 557/497 of the size wide, the size high.
TEST(Logo, FillsItsBox) {
  ui_test::HeadlessImGui gui;
  gui.frame();
  ImDrawList* list = gui.list();
  list->Flags &= ~ImDrawListFlags_AntiAliasedFill;  // vertices exactly on the outline
  const int start = list->VtxBuffer.Size;
  const ImVec2 pos{100, 50};
  const float size = 200;
  logo(list, pos, size, kFg, false);
  ImVec2 lo{FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX};
  for (int i = start; i < list->VtxBuffer.Size; ++i) {
    const ImVec2 p = list->VtxBuffer[i].pos;
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  EXPECT_NEAR(lo.x, pos.x, 1e-3);
  EXPECT_NEAR(lo.y, pos.y, 1e-3);
  EXPECT_NEAR(hi.x, pos.x + size * 557 / 497, 1e-3);
  EXPECT_NEAR(hi.y, pos.y + size, 1e-3);
}

// Dear ImGui puts the fringe outside a fill only on clockwise outlines.
TEST(Logo, OutlinesRunClockwise) {
  const auto area = [](const auto& segs) {
    double a = 0;
    mark::Seg prev = segs.back();
    for (const mark::Seg& s : segs) {
      a += static_cast<double>(prev.x) * s.y - static_cast<double>(s.x) * prev.y;
      prev = s;
    }
    return a;
  };
  EXPECT_GT(area(mark::kOutlineA), 0);
  EXPECT_GT(area(mark::kOutlineB), 0);
}

}  // namespace
}  // namespace ui
