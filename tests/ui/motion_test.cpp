// Motion: smoothed values, the pulse, and the appear cascade after a page change.
#include "motion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "headless_imgui.h"
#include "scale_stub.h"

namespace ui {
namespace {

// The smoothing map lives for the process; every test takes ids of its own.
TEST(Anim, Steps) {
  ui_test::HeadlessImGui gui(false);
  const struct {
    const char* what;
    unsigned id;
    float from, to, rate, dt, expected;
  } cases[] = {
      {"one 60 Hz frame at rate 14", 101, 0, 1, 14, 1 / 60.0f, 1 - std::exp(-14 / 60.0f)},
      {"downward the same", 102, 1, 0, 14, 1 / 60.0f, std::exp(-14 / 60.0f)},
      {"a stalled frame counts as 0.1 s", 103, 0, 1, 14, 0.5f, 1 - std::exp(-1.4f)},
      {"close enough snaps to the target", 104, 0, 0.00005f, 1, 1 / 60.0f, 0.00005f},
  };
  for (const auto& c : cases) {
    gui.frame();
    // First sight: the target itself, whatever the rate.
    EXPECT_EQ(anim(c.id, c.from, c.rate), c.from) << c.what;
    gui.frame(c.dt);
    EXPECT_NEAR(anim(c.id, c.to, c.rate), c.expected, 1e-6) << c.what;
  }
  EXPECT_NEAR(1 - std::exp(-14 / 60.0f), 0.208f, 0.0005f);
}

TEST(Anim, ArrivesExactly) {
  ui_test::HeadlessImGui gui(false);
  gui.frame();
  anim(201, 0, 30);
  float v = 0;
  for (int i = 0; i < 120; ++i) {
    gui.frame();
    v = anim(201, 1, 30);
  }
  EXPECT_EQ(v, 1.0f);
}

TEST(Pulse, FollowsTime) {
  ui_test::HeadlessImGui gui(false);
  gui.frame(0.25f);  // the clock reads 0.25 s in the first frame
  EXPECT_NEAR(pulse(1), 1, 1e-5);
  EXPECT_NEAR(pulse(2), 0.5, 1e-5);
  EXPECT_NEAR(pulse(3), 0, 1e-5);
}

class AppearTest : public ::testing::Test {
 protected:
  // Changes the page, then lets `elapsed` seconds pass and starts the page's frame.
  void open_page_then_wait(float elapsed) {
    gui.frame();
    page_transition(++page);
    gui.frame(elapsed);
    page_transition(page);
  }
  ui_test::HeadlessImGui gui{false};
  // The last page seen is kept for the process: every change goes to a new number.
  static inline int page = 1000;
};

TEST_F(AppearTest, BlocksCascade) {
  const struct {
    const char* what;
    float elapsed;
    int block;
    float t;
  } cases[] = {
      {"the fourth block starts 0.165 s after the change", 0.165f, 3, 0},
      {"and is half way in time 0.19 s later", 0.165f + 0.19f, 3, 1 - 0.125f},
      {"and in place after 0.38 s", 0.165f + 0.38f, 3, 1},
      {"the first block at the same moment", 0.165f, 0, 1 - std::pow(1 - 0.165f / 0.38f, 3.0f)},
      {"a block not yet started", 0.1f, 2, 0},
  };
  for (const auto& c : cases) {
    open_page_then_wait(c.elapsed);
    Appear a{};
    for (int n = 0; n <= c.block; ++n) a = appear_begin();
    EXPECT_NEAR(a.t, c.t, 1e-4) << c.what;
    EXPECT_NEAR(a.dy, 16 * (1 - c.t), 1e-3) << c.what;
  }
}

TEST_F(AppearTest, SamePageDoesNotRestart) {
  open_page_then_wait(1.0f);
  gui.frame();
  page_transition(page);
  EXPECT_EQ(appear_begin().t, 1);
}

// Draws the same rectangle before a block, in it, and in a child window passed to
// appear_end, and compares their vertices.
TEST_F(AppearTest, OffsetsAndFadesTheBlocksVertices) {
  const ui_test::ScopedScale scale(2);
  open_page_then_wait(0.19f);  // block 0 half way: t = 0.875, dy = 16 * 2 * 0.125
  const auto rect = [](ImDrawList* l) {
    l->AddRectFilled({10, 10}, {50, 30}, IM_COL32(255, 255, 255, 200));
  };
  ImDrawList* list = gui.list();
  const int before = list->VtxBuffer.Size;
  rect(list);
  const int n = list->VtxBuffer.Size - before;
  const Appear a = appear_begin();
  ASSERT_EQ(a.list, list);
  ASSERT_EQ(a.vtx_start, before + n);
  rect(list);
  ImGui::BeginChild("child", {100, 100});
  ImDrawList* child = ImGui::GetWindowDrawList();
  ASSERT_EQ(child->VtxBuffer.Size, 0);
  rect(child);
  ImGui::EndChild();
  appear_end(a, child);

  ASSERT_NEAR(a.dy, 4, 1e-3);
  ASSERT_GE(list->VtxBuffer.Size, before + 2 * n);
  ASSERT_EQ(child->VtxBuffer.Size, n);
  for (int i = 0; i < n; ++i) {
    const ImDrawVert& ref = list->VtxBuffer[before + i];
    EXPECT_EQ(ref.pos.y == 10 || ref.pos.y == 30, true) << "untouched before the block";
    for (const ImDrawVert* v : {&list->VtxBuffer[before + n + i], &child->VtxBuffer[i]}) {
      EXPECT_EQ(v->pos.x, ref.pos.x);
      EXPECT_FLOAT_EQ(v->pos.y, ref.pos.y + 4);
      const ImU32 ref_alpha = ref.col >> IM_COL32_A_SHIFT & 0xFF;
      EXPECT_EQ(v->col >> IM_COL32_A_SHIFT & 0xFF,
                static_cast<ImU32>(static_cast<float>(ref_alpha) * a.t));
      EXPECT_EQ(v->col & ~IM_COL32_A_MASK, ref.col & ~IM_COL32_A_MASK);
    }
  }
}

}  // namespace
}  // namespace ui
