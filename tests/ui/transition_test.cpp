// The window's transitions with a fake clock: durations, where the image stands at a given
// progress, the bar morph, and the state machine's starts, ends and turnarounds.
#include "transition.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ui {
namespace {

constexpr float kW = 1000, kH = 700;
constexpr float kTol = 1e-3f;

float ease(float p) { return 1 - (1 - p) * (1 - p) * (1 - p); }

TEST(Transition, Durations) {
  struct Case {
    Anim mode;
    bool showing;
    EmergeLook look;
    float seconds;
  };
  const Case cases[] = {
      {Anim::plain, true, {}, 0.26f},
      {Anim::plain, false, {}, 0.26f},
      {Anim::launch, true, {}, 0.48f},
      {Anim::leave, false, {}, 0.32f},
      {Anim::emerge, true, {1, 1}, 0.62f},         // Island, Smooth
      {Anim::emerge, false, {1, 0}, 0.42f * 1.5f},  // Island hiding, Very smooth
      {Anim::emerge, true, {0, 2}, 0.46f * 0.6f},   // Morph, Fast
      {Anim::emerge, false, {0, 1}, 0.36f},
      {Anim::emerge, true, {0, -4}, 0.46f * 1.5f},  // pace out of range is clamped
      {Anim::emerge, true, {1, 9}, 0.62f * 0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode) * 100 + c.look.anim * 10 + c.look.pace);
    EXPECT_NEAR(anim_seconds(c.mode, c.showing, c.look), c.seconds, 1e-6);
  }
}

// Where the window's image stands at fixed progress values, for every style.
TEST(Transition, ImageAtProgress) {
  struct Case {
    const char* what;
    Anim mode;
    int style;
    float p, s;
    FRect rect;
    float alpha, flash, glow;
  };
  const float e5 = ease(0.5f);
  const Case cases[] = {
      {"fade half way", Anim::plain, kFade, 0.5f, 1, {0, 0, kW, kH}, e5, 0, 0},
      {"fade gone", Anim::plain, kFade, 0, 1, {0, 0, kW, kH}, 0, 0, 0},
      {"zoom starts at 90 %", Anim::plain, kZoom, 0, 1, {50, 35, 950, 665}, 0, 0, 0},
      {"zoom full", Anim::plain, kZoom, 1, 1, {0, 0, kW, kH}, 1, 0, 0},
      {"slide starts 60 units down", Anim::plain, kSlide, 0, 1.5f, {0, 90, kW, kH + 90}, 0, 0, 0},
      {"slide half way", Anim::plain, kSlide, 0.5f, 1, {0, (1 - e5) * 60, kW, kH + (1 - e5) * 60}, e5, 0, 0},
      {"old tv line across", Anim::plain, kOldTv, 0.45f, 1, {0, 348, kW, 352}, 1, 1, 0},
      {"old tv line shrinking", Anim::plain, kOldTv, 0.2f, 1,
       {kW / 2 - kW * (0.2f / 0.45f) / 2, 348, kW / 2 + kW * (0.2f / 0.45f) / 2, 352}, 1, 1, 0},
      {"old tv a dot", Anim::plain, kOldTv, 0, 1, {kW / 2 - 1, 348, kW / 2 + 1, 352}, 0, 1, 0},
      {"old tv full", Anim::plain, kOldTv, 1, 1, {0, 0, kW, kH}, 1, 0, 0},
      {"leave half way", Anim::leave, kOldTv, 0.5f, 1,
       {kW * (1 - (0.95f + 0.05f * e5)) / 2, kH * (1 - (0.95f + 0.05f * e5)) / 2,
        kW - kW * (1 - (0.95f + 0.05f * e5)) / 2, kH - kH * (1 - (0.95f + 0.05f * e5)) / 2},
       e5 * e5, 0, 0},
      {"launch from the inner box", Anim::launch, kFade, 0, 1, {30, 21, 970, 679}, 0, 0, 0},
      {"launch a quarter", Anim::launch, kFade, 0.25f, 1,
       {30 * (1 - ease(0.25f)), 21 * (1 - ease(0.25f)), 970 + 30 * ease(0.25f), 679 + 21 * ease(0.25f)}, 0.6f, 0,
       0.421875f},
      {"launch done", Anim::launch, kSlide, 1, 1, {0, 0, kW, kH}, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Placed got = place_image(c.mode, c.style, c.p, kW, kH, c.s, std::nullopt);
    EXPECT_NEAR(got.rect.x0, c.rect.x0, kTol);
    EXPECT_NEAR(got.rect.y0, c.rect.y0, kTol);
    EXPECT_NEAR(got.rect.x1, c.rect.x1, kTol);
    EXPECT_NEAR(got.rect.y1, c.rect.y1, kTol);
    EXPECT_NEAR(got.alpha, c.alpha, kTol);
    EXPECT_NEAR(got.flash, c.flash, kTol);
    EXPECT_NEAR(got.glow, c.glow, kTol);
  }
}

// The handed-over rectangle is where the launch starts; corners are rounded by 8 units or
// half the shorter side, whichever is less.
TEST(Transition, LaunchFromHandedOverRectAndCornerRadius) {
  const FRect from{400, 300, 560, 340};
  const Placed start = place_image(Anim::launch, kFade, 0, kW, kH, 1, from);
  EXPECT_NEAR(start.rect.x0, 400, kTol);
  EXPECT_NEAR(start.rect.y1, 340, kTol);
  EXPECT_NEAR(start.radius, 8, kTol);
  const Placed end = place_image(Anim::launch, kFade, 1, kW, kH, 1.5f, from);
  EXPECT_NEAR(end.rect.x0, 0, kTol);
  EXPECT_NEAR(end.rect.y1, kH, kTol);
  EXPECT_NEAR(end.radius, 12, kTol);
  EXPECT_NEAR(place_image(Anim::plain, kOldTv, 0.45f, kW, kH, 1, std::nullopt).radius, 2, kTol);
  // A progress outside 0..1 is held at the ends.
  EXPECT_NEAR(place_image(Anim::plain, kFade, 3, kW, kH, 1, std::nullopt).alpha, 1, kTol);
  EXPECT_NEAR(place_image(Anim::plain, kFade, -1, kW, kH, 1, std::nullopt).alpha, 0, kTol);
}

// The morph between the bar and the window: it starts as the bar, ends as the window, and
// only the Island spring overshoots the window's top, and only when showing.
TEST(Transition, BarMorph) {
  const FRect bar{860, 12, 1060, 48}, main{420, 190, 1500, 890};
  for (int anim : {0, 1}) {
    SCOPED_TRACE(anim);
    const EmergeLook look{anim, 1};
    const Morph start = morph(look, true, 0, bar, main, 1, 1, 1);
    EXPECT_NEAR(start.rect.x0, bar.x0, kTol);
    EXPECT_NEAR(start.rect.y0, bar.y0, kTol);
    EXPECT_NEAR(start.rect.y1, bar.y1, kTol);
    EXPECT_NEAR(start.window_alpha, 0, kTol);
    EXPECT_NEAR(start.bar_factor, 1, kTol);
    EXPECT_NEAR(start.fill_alpha, 0, kTol) << "the bar's own image is the whole picture";
    EXPECT_NEAR(start.radius, 18, kTol) << "a fully round bar";
    const Morph end = morph(look, true, 1, bar, main, 1, 1, 1);
    EXPECT_NEAR(end.rect.x0, main.x0, 0.5f);
    EXPECT_NEAR(end.rect.y0, main.y0, 0.5f);
    EXPECT_NEAR(end.rect.y1, main.y1, 0.5f);
    EXPECT_NEAR(end.window_alpha, 1, kTol);
    EXPECT_NEAR(end.bar_factor, 0, kTol);
    EXPECT_NEAR(end.fill_alpha, 1, 1e-3f);
    EXPECT_NEAR(end.radius, 8, 0.05f);
    EXPECT_NEAR(end.outline_alpha, 18 / 255.0f, kTol);
    EXPECT_EQ(end.bar_top, anim == 1);

    float lowest_show = 0, lowest_hide = 0;
    for (int i = 0; i <= 200; ++i) {
      const float p = static_cast<float>(i) / 200;
      lowest_show = std::max(lowest_show, morph(look, true, p, bar, main, 1, 1, 1).rect.y0);
      lowest_hide = std::max(lowest_hide, morph(look, false, p, bar, main, 1, 1, 1).rect.y0);
      // The plate and the bar's image together never get more opaque than the window.
      const Morph m = morph(look, true, p, bar, main, 1, 0.5f, 1);
      EXPECT_GE(m.fill_alpha, 0);
      EXPECT_LE(m.fill_alpha, 1 + 1e-6f);
    }
    if (anim == 1)
      EXPECT_GT(lowest_show, main.y0 + 1) << "the spring overshoots the window's top";
    else
      EXPECT_LE(lowest_show, main.y0 + kTol);
    EXPECT_LE(lowest_hide, main.y0 + kTol) << "hiding never overshoots";
  }
}

// The effect surface's bounds hold every frame of the morph, turned round anywhere, and are
// not much more than the bar and the window together: the Island's overshoot below the
// window is the only growth. The bar below the window works the same.
TEST(Transition, MorphBoundsHoldEveryFrame) {
  const FRect bars[] = {{860, 12, 1060, 48}, {860, 950, 1060, 986}};
  const FRect main{420, 190, 1500, 890};
  for (const FRect& bar : bars)
    for (int anim : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "anim " << anim << " bar at " << bar.y0);
      const EmergeLook look{anim, 1};
      const FRect b = morph_bounds(look, bar, main, 1, 1);
      for (const bool showing : {true, false})
        for (int i = 0; i <= 1000; ++i) {
          const FRect r = morph(look, showing, static_cast<float>(i) / 1000, bar, main, 1, 1, 1).rect;
          ASSERT_LE(b.x0, r.x0 - 1);
          ASSERT_LE(b.y0, r.y0 - 1);
          ASSERT_GE(b.x1, r.x1 + 1);
          ASSERT_GE(b.y1, r.y1 + 1);
        }
      const float spare = anim == 1 ? 0.1f * (main.h() + std::abs(main.y0 - bar.y0)) : 4;
      EXPECT_LE(b.h(), std::max(main.y1, bar.y1) - std::min(main.y0, bar.y0) + spare);
      EXPECT_LE(b.w(), main.w() + 4);
      EXPECT_EQ(b.x0, std::floor(b.x0)) << "whole pixels";
    }
}

// Steps a transition by `dt` until it ends or `limit` seconds pass; the end and the time.
struct Outcome {
  AnimEnd end = AnimEnd::none;
  double at = 0;
};
Outcome run_until_end(Transition& t, double& now, double dt, double limit) {
  for (double until = now + limit; now < until;) {
    now += dt;
    const AnimEnd e = t.step(now);
    if (e != AnimEnd::none) return {e, now};
  }
  return {AnimEnd::none, now};
}

TEST(TransitionState, LaunchShowsTheWindowAndRunsItsDuration) {
  Transition t;
  t.set_vis(0);
  const StartStep s = t.start(true, Anim::launch, 10, false, false);
  EXPECT_TRUE(s.show_window);
  EXPECT_TRUE(s.border_off);
  EXPECT_TRUE(t.animating());
  EXPECT_EQ(t.vis(), 0);
  double now = 10;
  t.step(now + 0.24);  // one long frame counts as kMaxStep
  EXPECT_NEAR(t.vis(), 0.05 / 0.48, 1e-4);
  now += 0.24;
  const Outcome r = run_until_end(t, now, 1.0 / 60, 2);
  EXPECT_EQ(r.end, AnimEnd::shown);
  EXPECT_NEAR(r.at - 10.24, 0.48 - 0.05, 1.0 / 60 + 1e-9);
  EXPECT_FALSE(t.animating());
  EXPECT_EQ(t.vis(), 1);
  EXPECT_EQ(t.step(now + 1), AnimEnd::none) << "an ended animation does not end again";
}

// A hide during a show turns round at the current progress; no jump either way.
TEST(TransitionState, InterruptionsTurnRound) {
  Transition t;
  t.set_vis(0);
  t.start(true, Anim::plain, 0, false, false);
  double now = 0;
  for (int i = 0; i < 13; ++i) t.step(now += 0.01);
  EXPECT_NEAR(t.vis(), 0.5, 1e-4);
  const StartStep s = t.start(false, Anim::plain, now, true, false);
  EXPECT_FALSE(s.show_window);
  EXPECT_FALSE(s.hide_window);
  EXPECT_NEAR(t.vis(), 0.5, 1e-4) << "the hide starts where the show was";
  t.step(now += 0.01);
  EXPECT_NEAR(t.vis(), 0.5 - 0.01 / 0.26, 1e-4);
  // And back again before it is gone.
  t.start(true, Anim::plain, now, true, false);
  t.step(now += 0.01);
  EXPECT_NEAR(t.vis(), 0.5, 1e-4);
  Outcome r = run_until_end(t, now, 0.01, 1);
  EXPECT_EQ(r.end, AnimEnd::shown);
  t.start(false, Anim::plain, now, true, false);
  r = run_until_end(t, now, 0.01, 1);
  EXPECT_EQ(r.end, AnimEnd::hidden);
  EXPECT_EQ(t.vis(), 0);
  EXPECT_FALSE(t.show());
  // Shown again: the window comes back from nothing.
  const StartStep again = t.start(true, Anim::plain, now, false, false);
  EXPECT_TRUE(again.show_window);
  EXPECT_EQ(t.vis(), 0);
}

// Nothing to animate on screen: a minimised or hidden window goes at once; the next show
// animates from nothing.
TEST(TransitionState, HidingWithoutAPictureIsImmediate) {
  struct Case {
    Anim mode;
    bool visible, minimized;
    bool hide, destroy;
  };
  const Case cases[] = {
      {Anim::plain, true, true, true, false},
      {Anim::leave, true, true, false, true},
      {Anim::plain, false, false, true, false},
      {Anim::leave, false, false, false, true},
  };
  for (const Case& c : cases) {
    Transition t;
    const StartStep s = t.start(false, c.mode, 1, c.visible, c.minimized);
    EXPECT_EQ(s.hide_window, c.hide);
    EXPECT_EQ(s.destroy_window, c.destroy);
    EXPECT_FALSE(t.animating());
    EXPECT_EQ(t.vis(), 0);
    EXPECT_FALSE(t.show());
  }
  Transition t;
  t.start(false, Anim::plain, 1, true, true);
  const StartStep s = t.start(true, Anim::plain, 2, false, false);
  EXPECT_TRUE(s.show_window);
  EXPECT_TRUE(t.animating());
  EXPECT_EQ(t.vis(), 0);
}

// The leave animation ends in the window's destruction, after its own duration.
TEST(TransitionState, LeaveEndsInDestruction) {
  Transition t;
  double now = 5;
  t.start(false, Anim::leave, now, true, false);
  const Outcome r = run_until_end(t, now, 0.004, 1);
  EXPECT_EQ(r.end, AnimEnd::destroy);
  EXPECT_NEAR(r.at - 5, 0.32, 0.0041);
  // A clock that goes backwards does not move the progress.
  Transition back;
  back.start(false, Anim::plain, 5, true, false);
  back.step(4);
  EXPECT_EQ(back.vis(), 1);
}

}  // namespace
}  // namespace ui
