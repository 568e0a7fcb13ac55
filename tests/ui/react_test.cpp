// Reactions: ripples from clicks and keys, their merging, ageing and limit, where keys
// land, the pushes they give, the held mouse, and the cursor velocity.
#include <gtest/gtest.h>

#include <cmath>

#include "background.h"
#include "background_fixture.h"

namespace ui {
namespace {

using bg::g_react;
using ui_test::BackgroundTest;

class React : public BackgroundTest {};

TEST_F(React, CloseClicksMergeIntoOneRipple) {
  const struct {
    const char* what;
    ImVec2 second;
    float gap_s;  // time between the clicks
    int ripples;
    float first_strength;
  } cases[] = {
      {"20 apart at once: one ripple, strengthened", {120, 100}, 0, 1, 1.35f},
      {"40 apart (|dx| + |dy|) still merges", {120, 120}, 0, 1, 1.35f},
      {"41 apart is a second ripple", {121, 120}, 0, 2, 1.0f},
      {"close but 0.1 s later is a second ripple", {110, 100}, 0.1f, 2, 1.0f},
  };
  for (const auto& c : cases) {
    SetUp();
    frame();
    react_click({100, 100});
    if (c.gap_s > 0) frames(2, c.gap_s / 2);
    react_click(c.second);
    EXPECT_EQ(react().count, c.ripples) << c.what;
    EXPECT_FLOAT_EQ(react().waves[0].strength, c.first_strength) << c.what;
  }
}

TEST_F(React, MergedStrengthIsCappedAndMergingFollowsTheScale) {
  frame();
  for (int i = 0; i < 5; ++i) react_click({100, 100});
  EXPECT_EQ(react().count, 1);
  EXPECT_FLOAT_EQ(react().waves[0].strength, 1.6f);

  // At scale 2 clicks 60 apart are 30 units apart: they merge.
  SetUp();
  in.s = 2;
  frame();
  react_click({100, 100});
  react_click({160, 100});
  EXPECT_EQ(react().count, 1);
}

TEST_F(React, SeventeenthRipplePushesOutTheOldest) {
  frame();
  for (int i = 0; i < 17; ++i) react_click({10.0f + 100.0f * static_cast<float>(i), 300});
  ASSERT_EQ(react().count, 16);
  EXPECT_EQ(react().waves[0].pos.x, 110);  // the first click's ripple went
  EXPECT_EQ(react().waves[15].pos.x, 1610);
}

TEST_F(React, RipplesAgeOutAndResizeClearsThem) {
  frame();
  react_click({100, 100});
  frames(95);  // 1.58 s
  EXPECT_EQ(react().count, 1);
  frames(3);
  EXPECT_EQ(react().count, 0);

  react_click({100, 100});
  frame();
  EXPECT_EQ(react().count, 1);
  in.display = {1000, 700};
  frame();
  EXPECT_EQ(react().count, 0) << "a new window size rebuilds the scene, ripples included";

  react_click({100, 100});
  look.bg = Bg::Dust;
  frame();
  EXPECT_EQ(react().count, 0) << "so does a new kind";
}

TEST_F(React, SwitchesDecideWhatSendsRipples) {
  const struct {
    const char* what;
    void (*set)();
    int from_click, from_key;
  } cases[] = {
      {"everything on", [] {}, 1, 1},
      {"reactions off", [] { look.react = false; }, 0, 0},
      {"clicks off", [] { look.react_clicks = false; }, 0, 1},
      {"keys off", [] { look.react_keys = false; }, 1, 0},
      {"souls: a click gathers instead", [] { look.bg = Bg::Souls; }, 0, 1},
      {"no background", [] { look.bg = Bg::Off; }, 0, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    c.set();
    frame();
    react_click({100, 100});
    EXPECT_EQ(react().count, c.from_click) << c.what;
    react().clear();
    react_key('A');
    EXPECT_EQ(react().count, c.from_key) << c.what;
  }
}

TEST_F(React, KeysLandWhereTheySitOnAKeyboard) {
  const struct {
    int vk;
    const char* name;
    float col, row;
  } cases[] = {
      {0x74, "F5 above the digit row", 5.6f, -1},
      {0x70, "F1", 1.6f, -1},
      {'1', "1 starts the digits", 1.0f, 0},
      {'0', "0 ends them", 10.0f, 0},
      {'Q', "Q", 1.5f, 1},
      {'P', "P", 10.5f, 1},
      {'A', "A", 1.8f, 2},
      {'L', "L", 9.8f, 2},
      {'Z', "Z", 2.3f, 3},
      {'M', "M", 8.3f, 3},
      {0x20, "Space", 6.5f, 4},
      {0xA1, "right Shift", 12.8f, 3},
      {0x26, "Up", 13.6f, 3.7f},
      {0x1B, "Escape", 0.5f, -1},
      {0x91, "Scroll Lock has no place: the middle", 7, 2},
      {0, "no key", 7, 2},
  };
  for (const auto& c : cases) {
    const ImVec2 p = bg::key_place(c.vk);
    EXPECT_FLOAT_EQ(p.x, c.col) << c.name;
    EXPECT_FLOAT_EQ(p.y, c.row) << c.name;
  }
  // On a 1500 x 1000 display a column is 100 wide; F5's ripple sits above the digit row.
  in.display = {1500, 1000};
  frame();
  react_key(0x74);
  react_key('1');
  ASSERT_EQ(react().count, 2);
  EXPECT_FLOAT_EQ(react().waves[0].pos.x, 610);
  EXPECT_FLOAT_EQ(react().waves[0].pos.y, 240);
  EXPECT_FLOAT_EQ(react().waves[0].strength, 0.8f);
  EXPECT_FLOAT_EQ(react().waves[1].pos.y, 360);
}

TEST_F(React, RippleIntensityRidesTheFront) {
  frame();
  react_click({0, 0});
  frames(5, 0.05f);  // front at 560 * 0.25 = 140
  ImVec2 dir;
  const float on_front = bg::wave_at({140, 0}, &dir);
  const float fade = (1 - 0.25f / 1.6f) * (1 - 0.25f / 1.6f);
  EXPECT_NEAR(on_front, fade, 1e-3);
  EXPECT_GT(dir.x, 0) << "pushes outward";
  EXPECT_NEAR(dir.y, 0, 1e-4);
  EXPECT_LT(bg::wave_at({140 - 42, 0}), on_front / 2) << "one band inside is dimmer";
  EXPECT_EQ(bg::wave_at({10, 0}), 0) << "nothing behind the front's band";
  EXPECT_EQ(bg::wave_at({400, 0}), 0) << "nothing ahead of it";
  look.react_size = 1.5f;
  EXPECT_NEAR(bg::wave_at({210, 0}), fade, 1e-3) << "reach widens the ring";
}

TEST_F(React, PushesComeFromRipplesAndTheMovingCursor) {
  // The cursor sweeps right past an entity at (500, 300).
  for (int i = 0; i < 10; ++i) {
    mouse({400.0f + 10.0f * static_cast<float>(i), 300});
    frame();
  }
  EXPECT_GT(react().cur_v.x, 300);
  ImVec2 push{0, 0};
  bg::react_push({500, 300}, push, 1.0f / 60, 1);
  EXPECT_GT(push.x, 0) << "pushed along the cursor's motion";
  ImVec2 far_push{0, 0};
  bg::react_push({700, 300}, far_push, 1.0f / 60, 1);
  EXPECT_EQ(far_push.x, 0) << "out of the cursor's reach";

  // A huge push is bounded to 900 units a second.
  ImVec2 big{5000, -5000};
  bg::react_push({700, 300}, big, 0, 1);
  EXPECT_EQ(big.x, 900);
  EXPECT_EQ(big.y, -900);

  // A ripple's front pushes outward from its centre.
  react_click({100, 300});
  frames(5, 0.05f);
  ImVec2 wave_push{0, 0};
  bg::react_push({240, 300}, wave_push, 1.0f / 60, 1);
  EXPECT_GT(wave_push.x, 10);
}

TEST_F(React, ReactionsOffStopsPushesAndTheCursorVelocityDecays) {
  for (int i = 0; i < 10; ++i) {
    mouse({400.0f + 10.0f * static_cast<float>(i), 300});
    frame();
  }
  ASSERT_GT(react().cur_v.x, 300);
  look.react = false;
  frames(120);
  EXPECT_LT(std::fabs(react().cur_v.x), 1e-3);
  EXPECT_FALSE(react().cursor_valid());
  react_click({100, 100});
  EXPECT_EQ(react().count, 0);
}

TEST_F(React, HoldEndsWithOneReleaseFrame) {
  look.bg = Bg::Souls;
  const struct {
    bool down;
    bool hold, release;
  } steps[] = {
      {false, false, false}, {true, true, false}, {true, true, false},
      {false, false, true},  {false, false, false},
  };
  for (const auto& st : steps) {
    mouse({300, 200}, st.down);
    frame();
    EXPECT_EQ(react().hold, st.hold);
    EXPECT_EQ(react().release, st.release);
  }
  EXPECT_EQ(react().hold_p.x, 300);

  look.react_clicks = false;
  mouse({300, 200}, true);
  frame();
  EXPECT_FALSE(react().hold) << "gathering needs click reactions";
}

}  // namespace
}  // namespace ui
