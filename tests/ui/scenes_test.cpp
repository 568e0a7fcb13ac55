// The scenes: how many entities each holds for a window and its parameters, what their
// lists do on a change, how they move, the souls' gathering and burst, and that a scene
// that has reached its size allocates nothing more.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "background.h"
#include "background_fixture.h"
#include "headless_imgui.h"

// NOTE: ThreadSanitizer's runtime replaces operator new itself, so a second replacement does
// not link; under it the counter is left out and the test that needs it skips.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define RAVEK_NO_ALLOCATION_COUNTER 1
#endif
#endif

// Counts heap allocations while a test asks for it.
namespace {
std::atomic<bool> g_counting{false};
std::atomic<int> g_allocations{0};
}  // namespace

#ifndef RAVEK_NO_ALLOCATION_COUNTER
void* operator new(std::size_t n) {
  if (g_counting) ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (g_counting) ++g_allocations;
  return std::malloc(n ? n : 1);
}
// NOTE: kept out of line: inlined into a caller, GCC sees free() take what operator new gave
// and warns of a mismatch (it cannot know that this operator new is malloc).
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace ui {
namespace {

using ui_test::BackgroundTest;
using bg::Comet;
using bg::Particle;
using bg::Spark;

class Scenes : public BackgroundTest {
 protected:
  void show(Bg b, ImVec2 display, float s, float count) {
    SetUp();
    look.bg = b;
    look.param(b, Fx::Count) = count;
    in.display = display;
    in.s = s;
    frame();
  }
};

TEST_F(Scenes, EntityCountsFollowTheWindowScaleAndCount) {
  const struct {
    const char* what;
    Bg bg;
    ImVec2 display;
    float s, count;
    int expected;
  } cases[] = {
      // Cubes: (W·H / (52000·s²) + 8) · count, 1..60.
      {"cubes at defaults", Bg::Cubes, {1080, 700}, 1, 1, 23},
      {"the same physical window at scale 1.5", Bg::Cubes, {1620, 1050}, 1.5f, 1, 23},
      {"few cubes on a small window", Bg::Cubes, {200, 150}, 1, 0.25f, 2},
      {"never more than 60 cubes", Bg::Cubes, {3840, 2160}, 1, 1.75f, 60},
      // Souls: (W·H / (130000·s²) + 12) · count, 1..40; stars W·H / (9000·s²), at most 160.
      {"souls and stars at defaults", Bg::Souls, {1080, 700}, 1, 1, 18 + 84},
      {"souls and stars at scale 1.5", Bg::Souls, {1620, 1050}, 1.5f, 1, 18 + 84},
      {"never more than 40 souls and 160 stars", Bg::Souls, {3840, 2160}, 1, 1.75f, 40 + 160},
      {"a quarter of the souls", Bg::Souls, {760, 480}, 1, 0.25f, 4 + 40},
      // Grid: (floor(W/46) + 1) · (floor(H/46) + 1) cells and round(7·count) sparks.
      {"grid at defaults", Bg::Grid, {1080, 700}, 1, 1, 24 * 16 + 7},
      {"grid sparks at the most", Bg::Grid, {1080, 700}, 1, 1.75f, 24 * 16 + 12},
      {"grid cells at scale 1.5", Bg::Grid, {1080, 700}, 1.5f, 1, 16 * 11 + 7},
      // Waves: round(16·count) lines of floor((W + 20s) / 10s) + 1 samples.
      {"waves at defaults", Bg::Waves, {1080, 700}, 1, 1, 16 * 111},
      {"waves at the most", Bg::Waves, {1080, 700}, 1, 1.75f, 28 * 111},
      {"a few waves at scale 2", Bg::Waves, {1080, 700}, 2, 0.25f, 4 * 57},
      // Dust and snow: 130 and 170 · count, whatever the window.
      {"dust", Bg::Dust, {1080, 700}, 1, 1, 130},
      {"dust at the most", Bg::Dust, {3840, 2160}, 1, 1.75f, 228},
      {"snow", Bg::Snow, {1080, 700}, 1, 1, 170},
      {"snow at the least", Bg::Snow, {400, 300}, 1, 0.25f, 43},
      {"nothing at all when off", Bg::Off, {1080, 700}, 1, 1, 0},
  };
  for (const auto& c : cases) {
    show(c.bg, c.display, c.s, c.count);
    EXPECT_EQ(scenes().entities(c.bg), c.expected) << c.what;
  }
}

TEST_F(Scenes, CountChangesGrowAndShrinkTheListsFarthestFirst) {
  show(Bg::Cubes, {1080, 700}, 1, 1);
  look.param(Bg::Cubes, Fx::Count) = 0.25f;
  frame();
  EXPECT_EQ(scenes().cubes.cubes.size(), 6u);
  look.param(Bg::Cubes, Fx::Count) = 1.75f;
  frame();
  const auto& cubes = scenes().cubes.cubes;
  ASSERT_EQ(cubes.size(), 39u);
  for (std::size_t i = 1; i < cubes.size(); ++i) EXPECT_LE(cubes[i - 1].depth, cubes[i].depth);

  look.bg = Bg::Souls;
  frame();
  look.param(Bg::Souls, Fx::Count) = 1.75f;
  frame();
  const auto& souls = scenes().souls.comets;
  ASSERT_EQ(souls.size(), 31u);
  for (std::size_t i = 1; i < souls.size(); ++i) EXPECT_LE(souls[i - 1].depth, souls[i].depth);
}

TEST_F(Scenes, GridSizeChangeRerandomisesCellsAndMovesStraySparks) {
  show(Bg::Grid, {1080, 700}, 1, 1.75f);
  auto& grid = scenes().grid;
  const std::vector<float> before(grid.phase.begin(), grid.phase.begin() + 10);
  // Put every spark in the far corner, which the bigger cells below no longer reach.
  for (Spark& sp : grid.sparks) {
    sp.col = grid.cols - 1;
    sp.row = grid.rows - 1;
    sp.t = 0;
  }
  look.param(Bg::Grid, Fx::Size) = 1.5f;  // cells of 69
  frame();
  EXPECT_EQ(grid.cols, 16);
  EXPECT_EQ(grid.rows, 11);
  EXPECT_EQ(grid.phase.size(), 16u * 11u);
  EXPECT_NE(std::vector<float>(grid.phase.begin(), grid.phase.begin() + 10), before);
  for (const Spark& sp : grid.sparks) {
    EXPECT_LT(sp.col, 16);
    EXPECT_LT(sp.row, 11);
    EXPECT_LE(sp.t, 0) << "a moved spark starts over, after its delay";
  }
}

TEST_F(Scenes, SnowNeverRises) {
  show(Bg::Snow, {1080, 700}, 1.5f, 1);
  look.react = false;
  auto& snow = scenes().particles.particles;
  for (int i = 0; i < 240; ++i) {
    std::vector<float> ys;
    for (const Particle& q : snow) ys.push_back(q.pos.y);
    frame();
    for (std::size_t k = 0; k < snow.size(); ++k) {
      const float fall = snow[k].pos.y - ys[k];
      if (fall < -600) continue;  // wrapped from the bottom to the top
      ASSERT_GE(fall, 0.3f * 1.5f - 1e-3f) << "flake " << k << " frame " << i;
    }
  }
}

TEST_F(Scenes, CubesAndDustDrift) {
  show(Bg::Cubes, {1080, 700}, 1, 1);
  const ImVec2 p0 = scenes().cubes.cubes[0].pos;
  const float drift = scenes().cubes.cubes[0].drift.y * scenes().cubes.cubes[0].depth;
  frames(30);
  EXPECT_NEAR(scenes().cubes.cubes[0].pos.y - p0.y, 30 * drift, 1e-2) << "up by its drift each 60 Hz step";
  EXPECT_EQ(scenes().cubes.cubes[0].pos.x, p0.x);

  show(Bg::Dust, {1080, 700}, 1, 1);
  int moved = 0;
  const auto before = scenes().particles.particles;
  frames(60);
  for (std::size_t k = 0; k < before.size(); ++k) {
    const ImVec2 d{scenes().particles.particles[k].pos.x - before[k].pos.x,
                   scenes().particles.particles[k].pos.y - before[k].pos.y};
    if (std::hypot(d.x, d.y) > 2) ++moved;
  }
  EXPECT_EQ(moved, static_cast<int>(before.size())) << "every mote moves at least 0.06 px a step";
}

TEST_F(Scenes, AFlungSoulComesBackFromAnEdgeOnceItsTrailHasLeft) {
  show(Bg::Souls, {1080, 700}, 1, 1);
  Comet& c = scenes().souls.comets[0];
  c.pos = {1300, 350};
  c.vel = {0, 0};
  c.fade = 0.5f;
  c.trail_n = 2;
  c.trail[0] = {1200, 350};
  c.trail[1] = {1090, 350};  // still within 30 of the screen
  frame();
  EXPECT_GT(c.pos.x, 1250) << "waits for its trail";

  c.trail[1] = {1150, 350};
  c.trail_t = 0;
  frame();
  const float out = 40;
  const bool on_edge = std::fabs(c.pos.x + out) < 1e-3f || std::fabs(c.pos.x - 1080 - out) < 1e-3f ||
                       std::fabs(c.pos.y + out) < 1e-3f || std::fabs(c.pos.y - 700 - out) < 1e-3f;
  EXPECT_TRUE(on_edge) << c.pos.x << "," << c.pos.y;
  EXPECT_EQ(c.trail_n, 0);
  EXPECT_EQ(c.vel.x, 0);
  const float to_centre = std::atan2(350 - c.pos.y, 540 - c.pos.x);
  float off = std::fabs(std::remainder(c.heading - to_centre, 6.2831853f));
  EXPECT_LE(off, 0.7f + 1e-3f) << "heads roughly to the centre";
  EXPECT_GT(c.fade, 0.5f) << "its fade goes on";

  // Sides are chosen evenly: over many respawns every edge gets some.
  int sides[4] = {};
  for (int i = 0; i < 200; ++i) {
    c.pos = {-500, -500};
    c.trail_n = 0;
    frame();
    sides[c.pos.x < 0 ? 0 : c.pos.x > 1080 ? 1 : c.pos.y < 0 ? 2 : 3]++;
  }
  for (int n : sides) EXPECT_GT(n, 25);
}

TEST_F(Scenes, HoldingGathersAndChargesSoulsAndReleaseFlingsThem) {
  show(Bg::Souls, {1080, 700}, 1, 1);
  auto& souls = scenes().souls.comets;
  const ImVec2 hold{540, 350};
  // One soul right at the hold point, one 400 away.
  souls[0].pos = hold;
  souls[1].pos = {140, 350};
  mouse(hold, true);
  frame(0.01f);
  EXPECT_NEAR(souls[0].charge, 0.03f, 1e-4) << "3 per second at the point itself";
  EXPECT_NEAR(souls[1].charge, (0.6f + 2.4f * 0.2f) * 0.01f, 1e-4);

  frames(90);
  for (const Comet& c : souls) {
    const float d = std::hypot(c.pos.x - hold.x, c.pos.y - hold.y);
    EXPECT_GT(c.charge, 0.9f);
    EXPECT_LT(d, 60) << "circles the hold point closely";
  }
  std::vector<ImVec2> at;
  for (const Comet& c : souls) at.push_back(c.pos);
  mouse(hold, false);
  frame();
  for (std::size_t k = 0; k < souls.size(); ++k) {
    const Comet& c = souls[k];
    const ImVec2 away{at[k].x - hold.x, at[k].y - hold.y};
    EXPECT_EQ(c.charge, 0);
    EXPECT_GT(c.vel.x * away.x + c.vel.y * away.y, 0) << "flung away from the hold point";
    EXPECT_GT(std::hypot(c.vel.x, c.vel.y), 500);
  }
}

TEST_F(Scenes, TrailCoversTheTailTime) {
  const struct {
    float tail;
    int points_after_half_second;
  } cases[] = {{1.0f, 11}, {0.25f, 30}, {1.75f, 6}};  // at most one point a frame
  for (const auto& c : cases) {
    show(Bg::Souls, {1080, 700}, 1, 1);
    look.param(Bg::Souls, Fx::Tail) = c.tail;
    scenes().souls.comets[0].trail_n = 0;
    scenes().souls.comets[0].trail_t = 0;
    frames(30);  // 0.5 s: a point every 1.7·tail/40 s
    EXPECT_NEAR(scenes().souls.comets[0].trail_n, c.points_after_half_second, 1) << c.tail;
  }
}

TEST_F(Scenes, EveryKindDrawsAndOffDrawsNothing) {
  ui_test::HeadlessImGui gui(false, false);
  ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;  // as the DirectX renderer
  for (int b = 0; b < kBgCount; ++b) {
    SetUp();
    look.bg = static_cast<Bg>(b);
    mouse({500, 300});
    gui.frame();
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    frames(20);
    const int before = list->VtxBuffer.Size;
    frame(1.0f / 60, list);
    const int drawn = list->VtxBuffer.Size - before;
    if (look.bg == Bg::Off)
      EXPECT_EQ(drawn, 0);
    else
      EXPECT_GT(drawn, 100) << fx_key(look.bg);
  }
}

TEST_F(Scenes, NothingIsAllocatedOnceListsReachedTheirSize) {
#ifdef RAVEK_NO_ALLOCATION_COUNTER
  GTEST_SKIP() << "no allocation counter in this build";
#endif
  ui_test::HeadlessImGui gui(false, false);
  ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;  // as the DirectX renderer
  for (int b = 0; b < kDrawableBgs; ++b) {
    SetUp();
    look.bg = static_cast<Bg>(b);
    for (int f = 0; f < kFxCount; ++f) look.fx[b][f] = fx_range(static_cast<Fx>(f)).max;
    gui.frame();
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    // Warm up with everything the scene reacts to, so its draw list has grown too.
    mouse({500, 300}, b == static_cast<int>(Bg::Souls));
    react_click({300, 300});
    for (int i = 0; i < 60; ++i) frame(1.0f / 60, list);
    list->VtxBuffer.reserve(list->VtxBuffer.Size * 4);
    list->IdxBuffer.reserve(list->IdxBuffer.Size * 4);
    list->CmdBuffer.reserve(list->CmdBuffer.Size * 4 + 8);
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 60; ++i) {
      mouse({500.0f + 3.0f * static_cast<float>(i), 300}, i < 30 && b == static_cast<int>(Bg::Souls));
      if (i == 10) react_click({600, 200});
      frame(1.0f / 60, list);
    }
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0) << fx_key(look.bg);
  }
}

}  // namespace
}  // namespace ui
