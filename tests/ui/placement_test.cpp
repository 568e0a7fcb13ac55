// Where the window opens, how it grows, how fast frames run, and the simulated mouse.
#include "placement.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

const IRect kWork{0, 0, 1920, 1040};

TEST(StartRect, Parsing) {
  EXPECT_FALSE(parse_start_rect(nullptr));
  EXPECT_FALSE(parse_start_rect(""));
  EXPECT_FALSE(parse_start_rect("100,100,100,300"));  // left not below right
  EXPECT_FALSE(parse_start_rect("1,2,3"));
  EXPECT_FALSE(parse_start_rect("a,b,c,d"));
  auto r = parse_start_rect("10,20,310,220");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->left, 10);
  EXPECT_EQ(r->bottom, 220);
}

TEST(Placement, CentredWithoutStartRect) {
  Placement p = place_window(1080, 700, kWork, std::nullopt);
  EXPECT_EQ(p.x, 420);
  EXPECT_EQ(p.y, 170);
  EXPECT_FALSE(p.has_from);
  // Odd sizes truncate toward zero; a work area not at the origin is respected.
  Placement q = place_window(101, 101, IRect{-1920, 0, 0, 1080}, std::nullopt);
  EXPECT_EQ(q.x, -1920 + (1920 - 101) / 2);
}

// Grown out of the start rectangle, clamped fully into the work area; the hand-over points
// are relative to the clamped position.
TEST(Placement, StartRectNearTheEdgeIsClamped) {
  Placement p = place_window(1080, 700, kWork, IRect{1800, 900, 1900, 1000});
  EXPECT_EQ(p.x, 1920 - 1080);
  EXPECT_EQ(p.y, 1040 - 700);
  EXPECT_TRUE(p.has_from);
  EXPECT_EQ(p.from_a[0], 1800 - 840);
  EXPECT_EQ(p.from_a[1], 900 - 340);
  EXPECT_EQ(p.from_b[0], 1900 - 840);
  EXPECT_EQ(p.from_b[1], 1000 - 340);
  Placement mid = place_window(200, 100, kWork, IRect{500, 500, 700, 600});
  EXPECT_EQ(mid.x, 500);
  EXPECT_EQ(mid.y, 500);
  // A window larger than the work area keeps its left/top edge in it.
  Placement big = place_window(3000, 2000, kWork, IRect{0, 0, 10, 10});
  EXPECT_EQ(big.x, 0);
  EXPECT_EQ(big.y, 0);
}

TEST(Placement, HeightChanges) {
  EXPECT_EQ(change_height(100, 500, kWork).top, 100);  // fits: top kept
  HeightChange c = change_height(800, 500, kWork);     // would overflow the bottom
  EXPECT_EQ(c.top, 540);
  EXPECT_EQ(c.height, 500);
  HeightChange tall = change_height(300, 5000, kWork);  // taller than the work area
  EXPECT_EQ(tall.height, 1040);
  EXPECT_EQ(tall.top, 0);
}

TEST(Pacing, FrameRates) {
  struct Case {
    PaceInputs in;
    int rate;
  };
  const Case cases[] = {
      {{.motion = true}, 0},
      {{.shot = true}, 60},
      {{.animating = true}, 0},
      // The morph presents nothing: held to the display's rate, 60 when it is unknown.
      {{.animating = true, .morphing = true, .display_hz = 144}, 144},
      {{.animating = true, .morphing = true}, 60},
      {{.animating = true, .morphing = true, .display_hz = 1}, 60},
      {{.shot = true, .animating = true, .morphing = true, .display_hz = 144}, 60},
      {{.focused = true, .fps_cap = 144}, 144},
      {{.focused = true, .fps_cap = 0}, 0},  // vsync only
      {{.focused = false, .fps_cap = 0}, 30},
      {{.focused = false, .fps_cap = 240}, 30},
  };
  for (const Case& c : cases) EXPECT_EQ(frame_rate(c.in), c.rate);
}

// --click 10,20,5: the position every frame, down on frame 5, up on frame 6.
TEST(SimulatedMouse, Click) {
  HostOptions o = parse_host_options({"x", "--click", "10,20,5"});
  EXPECT_EQ(simulated_mouse(o, 4, 2.0f).button, -1);
  SimMouse down = simulated_mouse(o, 5, 2.0f);
  EXPECT_TRUE(down.move);
  EXPECT_EQ(down.x, 20);
  EXPECT_EQ(down.y, 40);
  EXPECT_EQ(down.button, 1);
  EXPECT_EQ(simulated_mouse(o, 6, 2.0f).button, 0);
  EXPECT_EQ(simulated_mouse(o, 7, 2.0f).button, -1);
}

// A drag of 13 frames: resting at the start for the press and the frame after it, at the
// end point by frame +11, released at frame +12.
TEST(SimulatedMouse, Drag) {
  HostOptions o = parse_host_options({"x", "--drag", "0,0,100,50,3"});
  EXPECT_FALSE(simulated_mouse(o, 2, 1).move);
  SimMouse press = simulated_mouse(o, 3, 1);
  EXPECT_EQ(press.button, 1);
  EXPECT_EQ(press.x, 0);
  EXPECT_EQ(simulated_mouse(o, 4, 1).x, 0);
  EXPECT_FLOAT_EQ(simulated_mouse(o, 9, 1).x, 50);
  EXPECT_EQ(simulated_mouse(o, 14, 1).x, 100);
  EXPECT_EQ(simulated_mouse(o, 14, 1).button, -1);
  SimMouse release = simulated_mouse(o, 15, 1);
  EXPECT_EQ(release.button, 0);
  EXPECT_EQ(release.y, 50);
  EXPECT_FALSE(simulated_mouse(o, 16, 1).move);
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

TEST(FrameTimes, MedianPercentileAndLongest) {
  const FrameTimes none = summarize_frames({});
  EXPECT_EQ(none.median, 0);
  EXPECT_EQ(none.max, 0);
  // Unordered, with one slow frame that must not move the median.
  const FrameTimes t = summarize_frames({5, 1, 4, 2, 3, 900, 6, 7, 8, 9, 10});
  EXPECT_EQ(t.median, 6);
  EXPECT_EQ(t.p90, 10);
  EXPECT_EQ(t.max, 900);
  EXPECT_EQ(summarize_frames({42}).p90, 42);
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

// The other program's window ends the wait; one that ended without a window keeps ours; a
// running one without a window gets four seconds.
TEST(HandOverStep, WaitsForTheOtherWindowButNeverLeavesNone) {
  const struct {
    bool shown, running;
    double waited;
    HandOver step;
  } cases[] = {
      {true, true, 0.1, HandOver::leave},  {true, false, 0.1, HandOver::leave},
      {false, true, 0.0, HandOver::wait},  {false, true, 3.9, HandOver::wait},
      {false, true, 4.0, HandOver::leave}, {false, false, 0.5, HandOver::stay},
      {false, false, 9.0, HandOver::stay},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hand_over_step(c.shown, c.running, c.waited), c.step) << c.shown << c.running << c.waited;
}

}  // namespace
}  // namespace ui
