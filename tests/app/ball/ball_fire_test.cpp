// Ball presets by index, the choice of a ray, firing the selected preset, the names the
// page shows and the dial editor's rules.
#include "ball_fire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "ball_edit.h"
#include "tunables.h"

namespace rvapp {
namespace {

using Rays = std::vector<int>;

TEST(BallPresets, BuiltIns) {
  const struct {
    int index;
    Rays angles;
    bool random;
    Rays strengths;
  } cases[] = {
      {0, {-90}, false, {}},
      {2, {0}, false, {}},
      {4, {90}, false, {}},
      {5, {90, -90}, false, {}},
      {6, {}, true, {}},
      {7, {0, 90, 0, -90}, false, {}},
      {8, {0, 90, -90, 45, -45}, false, {}},
      {9, {45, -45, 57, -57}, false, {}},
      {10, {0, 79, 43, -43}, false, {100, 100, 65, 65}},
      {11, {0, -79, -43, 43}, false, {100, 100, 65, 65}},
      {-1, {0, 90, 0, -90}, false, {}},  // no such preset: the default one
      {12, {0, 90, 0, -90}, false, {}},
  };
  for (const auto& c : cases) {
    const BallPreset p = builtin_ball_preset(c.index);
    EXPECT_EQ(p.angles, c.angles) << c.index;
    EXPECT_EQ(p.random, c.random) << c.index;
    EXPECT_EQ(p.strengths, c.strengths) << c.index;
    EXPECT_TRUE(p.name.empty()) << c.index;
  }
}

// Preset 5 alternates right and left; a preset in turn goes round its rays; strengths go
// with their rays; a ray without a strength is at 100.
TEST(BallPresets, RaysTakenInTurn) {
  std::mt19937 rng(1);
  uint64_t turn = 0;
  const BallPreset five = builtin_ball_preset(5);
  std::vector<int> angles;
  for (int i = 0; i < 5; ++i) angles.push_back(ball_pick(five, turn, rng).angle);
  EXPECT_EQ(angles, (Rays{90, -90, 90, -90, 90}));
  EXPECT_EQ(turn, 5u);

  turn = 0;
  const BallPreset circle = builtin_ball_preset(10);
  Rays strengths;
  for (int i = 0; i < 4; ++i) strengths.push_back(ball_pick(circle, turn, rng).strength);
  EXPECT_EQ(strengths, (Rays{100, 100, 65, 65}));

  BallPreset partial{"x", {10, 20, 30}, false, {40}};
  turn = 0;
  EXPECT_EQ(ball_pick(partial, turn, rng).strength, 40);
  EXPECT_EQ(ball_pick(partial, turn, rng).strength, 100);
}

// "Random" draws a new angle in -90..90 per shot; a random preset takes only its own rays
// and leaves the turn counter alone.
TEST(BallPresets, RandomChoices) {
  std::mt19937 rng(7);
  uint64_t turn = 0;
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    const BallAim a = ball_pick(builtin_ball_preset(6), turn, rng);
    ASSERT_GE(a.angle, -90);
    ASSERT_LE(a.angle, 90);
    EXPECT_EQ(a.strength, 100);
    seen.insert(a.angle);
  }
  EXPECT_GT(seen.size(), 50u);
  const BallPreset mine{"m", {-30, 30, 60}, true, {}};
  seen.clear();
  for (int i = 0; i < 100; ++i) seen.insert(ball_pick(mine, turn, rng).angle);
  EXPECT_EQ(seen, (std::set<int>{-30, 30, 60}));
  EXPECT_EQ(turn, 0u);
}

class BallFire : public testing::AppTest {};

// The selected preset, a user's one included, fires its next ray; a pending shot drops the
// next press without advancing the turn.
TEST_F(BallFire, FiresTheSelectedPresetOnce) {
  app().ball_presets = {{"Mine", {30, -60}, false, {}}};
  app().ball_preset = kBallBuiltins;
  EXPECT_EQ(ball_preset(kBallBuiltins).name, "Mine");
  EXPECT_EQ(ball_preset(kBallBuiltins + 1).angles, (Rays{0, 90, 0, -90})) << "no such user preset";
  ball_fire();  // no ball thread runs here, so the shot stays pending
  EXPECT_TRUE(app().ball.busy);
  EXPECT_EQ(app().ball.angle, 30);
  EXPECT_EQ(app().ball_turn, 1u);
  ball_fire();
  EXPECT_EQ(app().ball_turn, 1u);
}

// "Right + Left": a press the worker refuses for coming within 100 ms of the last shot
// leaves the turn where it was, so the next accepted shot goes left.
TEST_F(BallFire, RefusedPressKeepsTheTurn) {
  App& a = app();
  a.ball_preset = 5;
  ball_fire();
  EXPECT_EQ(a.ball.angle, 90);
  a.ball.busy = false;  // the shot is over, but the 100 ms since it are not
  ball_fire();
  EXPECT_FALSE(a.ball.busy) << "the second press was not refused";
  EXPECT_EQ(a.ball_turn, 1u) << "a refused shot used up a ray";
  a.ball.last_fire = 0;  // long ago
  ball_fire();
  EXPECT_EQ(a.ball.angle, -90);
  EXPECT_EQ(a.ball_turn, 2u);
}

TEST(BallNames, AnglesAndPresetsInBothLanguages) {
  const struct {
    int angle;
    const char* en;
    const char* ru;
  } angles[] = {
      {-90, "Left", "Влево"}, {-45, "Up-left", "Влево-вверх"}, {0, "Up", "Вверх"},
      {45, "Up-right", "Вправо-вверх"}, {90, "Right", "Вправо"}, {30, "30°", "30°"}, {-7, "-7°", "-7°"},
  };
  for (const auto& c : angles) {
    ui::lang = 0;
    EXPECT_EQ(ball_angle_name(c.angle), c.en);
    ui::lang = 1;
    EXPECT_EQ(ball_angle_name(c.angle), c.ru);
  }
  ui::lang = 1;
  EXPECT_EQ(ball_preset_name(7), "Обычный");
  EXPECT_EQ(ball_preset_name(11), "Круг влево");
  ui::lang = 0;
  EXPECT_EQ(ball_preset_name(5), "Right + Left");
}

// [SECTION] The dial editor's rules

TEST(BallDial, AngleUnderTheMouse) {
  auto at = [](double deg, float r = 100) {
    const double a = deg * 3.14159265358979 / 180;
    return dial_angle(static_cast<float>(std::sin(a) * r), static_cast<float>(-std::cos(a) * r));
  };
  const struct {
    double deg;
    int want;
  } cases[] = {
      {3, 0},      // within 4 of straight up: snaps
      {-4, 0},
      {43, 45},    // snaps to 45
      {30, 30},
      {-60.4, -60},
      {-87, -90},
      {-85, -85},  // 5 away: no snap
      {120, 90},   // below the base line: bounded
      {-170, -90},
  };
  for (const auto& c : cases) EXPECT_EQ(at(c.deg), c.want) << c.deg;
}

TEST(BallDial, RaysAddMoveAndRemove) {
  Rays rays{0, 45};
  EXPECT_EQ(nearest_ray(rays, 6), 0);
  EXPECT_EQ(nearest_ray(rays, 40), 1);
  EXPECT_EQ(nearest_ray(rays, 20), -1) << "nothing within 8 degrees";
  EXPECT_EQ(add_ray(rays, 45), -1) << "a ray at that angle exists";
  EXPECT_EQ(add_ray(rays, -30), 2);
  EXPECT_FALSE(move_ray(rays, 2, 45)) << "moved onto another ray";
  EXPECT_TRUE(move_ray(rays, 2, -20));
  EXPECT_EQ(rays, (Rays{0, 45, -20}));

  Rays full;
  for (int a = -90; full.size() < 10; a += 10) full.push_back(a);
  EXPECT_EQ(add_ray(full, 85), -1) << "an eleventh ray";
  Rays one{30};
  EXPECT_FALSE(remove_ray(one, 0)) << "the last ray";
  EXPECT_TRUE(remove_ray(rays, 0));
  EXPECT_EQ(rays, (Rays{45, -20}));
}

TEST(BallDial, NamesAndNewPresets) {
  EXPECT_EQ(clean_preset_name("a;b "), "ab");
  EXPECT_EQ(clean_preset_name("line\r\nbreak\t "), "linebreak");
  EXPECT_EQ(clean_preset_name("  x ;"), "  x") << "leading blanks stay";

  const BallPreset regular = new_ball_preset(builtin_ball_preset(7), "Preset 1");
  EXPECT_EQ(regular.name, "Preset 1");
  EXPECT_EQ(regular.angles, (Rays{0, 90, -90})) << "duplicates dropped";
  EXPECT_FALSE(regular.random);
  const BallPreset circle = new_ball_preset(builtin_ball_preset(10), "c");
  EXPECT_TRUE(circle.strengths.empty()) << "every ray at full strength";
  const BallPreset random = new_ball_preset(builtin_ball_preset(6), "r");
  EXPECT_EQ(random.angles, (Rays{-90, -45, 0, 45, 90}));
  EXPECT_TRUE(random.random);
}

}  // namespace
}  // namespace rvapp
