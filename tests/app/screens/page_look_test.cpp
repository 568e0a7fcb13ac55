// The Look page, driven by a simulated mouse through a headless Dear ImGui context: the
// background kind, its parameters and their reset, the reactions and the interface
// options, each saved to the settings as it changes.
#include <gtest/gtest.h>

#include "app_settings.h"
#include "look.h"
#include "screen_driver.h"
#include "screens.h"
#include "tunables.h"

namespace rvapp {
namespace {

class LookPage : public testing::ScreenTest {
 protected:
  LookPage() : ScreenTest(false) {}
  void SetUp() override {
    ScreenTest::SetUp();
    load_settings();
    settle();
  }
  void TearDown() override {
    ui::lang = 0;
    ScreenTest::TearDown();
  }
  void settle() {
    for (int i = 0; i < 90; ++i) step();
  }
  void draw_frame() override {
    C0 = {234, 74};
    C1 = {1066, 656};
    page_look();
    if (g_save_later) {
      g_save_later = false;
      save_settings();
    }
  }
  std::string saved(const char* key) { return app().settings.str(key, "(none)"); }
};

// Both rows of kinds choose; the one that does not hold the kind shows no selection.
TEST_F(LookPage, KindsInTwoRows) {
  const struct {
    const char* row;
    int segment;
    ui::Bg expected;
    const char* name;
  } cases[] = {
      {"bg", 2, ui::Bg::Waves, "waves"},
      {"bg2", 1, ui::Bg::Souls, "souls"},
      {"bg", 0, ui::Bg::Grid, "grid"},
      {"bg2", 2, ui::Bg::Off, "off"},
  };
  for (const auto& c : cases) {
    // Segments are the "##s" items of each row, in drawing order: bg has 4, bg2 3.
    const int nth = (std::string(c.row) == "bg" ? 0 : 4) + c.segment;
    click(centre("##s", nth));
    EXPECT_EQ(ui::look.bg, c.expected) << c.name;
    EXPECT_EQ(saved("fx"), c.name);
  }
}

// Each kind shows a slider for each parameter it has, and Off only its paragraph.
TEST_F(LookPage, SlidersFollowTheKind) {
  const struct {
    ui::Bg bg;
    int sliders;  // effect sliders, besides the two reaction ones
  } cases[] = {{ui::Bg::Grid, 7}, {ui::Bg::Cubes, 5}, {ui::Bg::Snow, 6}, {ui::Bg::Souls, 7}, {ui::Bg::Off, 0}};
  for (const auto& c : cases) {
    ui::look.bg = c.bg;
    step();
    step();
    int n = 0;
    while (ui_test::find_item("##s", 7 + n)) ++n;  // after the 7 segments of the two kind rows
    // Two reaction sliders follow the effect sliders, and 2 + 5 more segments (language, fps).
    EXPECT_EQ(n, c.sliders + 2 + 7) << ui::fx_key(c.bg);
  }
}

// Reset puts the current kind's parameters back and saves; other kinds keep theirs.
TEST_F(LookPage, ResetRestoresTheKind) {
  ui::look.bg = ui::Bg::Dust;
  ui::look.param(ui::Bg::Dust, ui::Fx::Glow) = 2;
  ui::look.param(ui::Bg::Grid, ui::Fx::Glow) = 2;
  settle();
  click(centre(ui::tr("Reset", "Сбросить")));
  EXPECT_EQ(ui::look.param(ui::Bg::Dust, ui::Fx::Glow), 1.0f);
  EXPECT_EQ(ui::look.param(ui::Bg::Grid, ui::Fx::Glow), 2.0f);
  EXPECT_EQ(saved("fx_dust_glow"), "1");
}

// A value typed into a parameter's box is bounded and saved.
TEST_F(LookPage, TypedValueIsBoundedAndSaved) {
  ui::look.bg = ui::Bg::Snow;
  settle();
  type_into(centre("##f", 2), "500");  // Count, third parameter
  EXPECT_EQ(ui::look.param(ui::Bg::Snow, ui::Fx::Count), 1.75f);
  EXPECT_EQ(saved("fx_snow_count"), "1.75");
}

// The reactions switch and a source chip save at once.
TEST_F(LookPage, ReactionsSaveAtOnce) {
  click("##react");
  EXPECT_FALSE(ui::look.react);
  EXPECT_EQ(saved("react"), "0");
  click(centre("##c", 1));  // Keys
  EXPECT_FALSE(ui::look.react_keys);
  EXPECT_EQ(saved("react_keys"), "0");
}

// A frame-rate cap set by hand selects "Monitor"; choosing 144 sets it.
TEST_F(LookPage, FrameRateCap) {
  ui::fps_cap = 90;
  settle();
  click(centre("##s", 7 + 7 + 2 + 2 + 3));  // grid's 7 sliders, 2 more, language, then 144
  EXPECT_EQ(ui::fps_cap, 144);
}

// The language switch redraws in Russian and saves lang=ru.
TEST_F(LookPage, LanguageSwitch) {
  click(centre("##s", 7 + 7 + 2 + 1));  // the language row's second segment
  EXPECT_EQ(ui::lang, 1);
  EXPECT_EQ(saved("lang"), "ru");
  step();
  EXPECT_TRUE(ui_test::find_item("##react"));
  EXPECT_TRUE(ui_test::find_item("Сбросить"));
}

}  // namespace
}  // namespace rvapp
