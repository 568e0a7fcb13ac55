// The main window's screens: their arithmetic and texts, and the frame with the Macro page
// driven by a simulated mouse and keyboard through a headless Dear ImGui context.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "app_settings.h"
#include "main_frame.h"
#include "page_lab.h"
#include "screen_driver.h"
#include "screen_math.h"
#include "scale_stub.h"
#include "screens.h"
#include "theme.h"

namespace rvapp {
namespace {

// [SECTION] Figures and fields

TEST(ScreenText, Figures) {
  EXPECT_EQ(pct(0.5), "50.0%");
  EXPECT_EQ(pct(0.98765), "98.8%");
  EXPECT_EQ(pct(1.7), "100.0%") << "capped";
  EXPECT_EQ(pct(std::nan("")), "0.0%");
  EXPECT_EQ(kps_str(1234.4), "1 234 KPS");
  EXPECT_EQ(kps_str(999.5), "1 000 KPS");
  EXPECT_EQ(kps_str(0), "0 KPS");
  EXPECT_EQ(kps_str(std::numeric_limits<double>::infinity()), "0 KPS");
}

TEST(ScreenText, SpeedFieldKeepsOneToSixDigits) {
  const struct {
    const char* typed;
    int expected;  // -1: ignored
  } cases[] = {
      {"1200", 1200}, {"1200x", 1200}, {" 1 5 0 ", 150}, {"-50", 50},
      {"123456", 123456}, {"1234567", -1}, {"abc", -1}, {"", -1}, {"0", 0},
  };
  for (const auto& c : cases) {
    const auto got = parse_speed_field(c.typed);
    EXPECT_EQ(got ? *got : -1, c.expected) << '"' << c.typed << '"';
  }
}

TEST(ScreenText, NumberFieldReadsCommaOrPoint) {
  const struct {
    const char* typed;
    float expected;  // NaN: ignored
  } cases[] = {
      {"25 ms", 25}, {"1,5", 1.5f}, {"0.75x", 0.75f}, {"-3", -3},
      {"ms", NAN}, {"", NAN}, {"--", NAN}, {"1e9", 19}, {"12-3", 12},
  };
  for (const auto& c : cases) {
    const auto got = parse_number_field(c.typed);
    if (std::isnan(c.expected))
      EXPECT_FALSE(got) << '"' << c.typed << '"';
    else
      EXPECT_FLOAT_EQ(got.value_or(-999), c.expected) << '"' << c.typed << '"';
  }
}

TEST(QuickSet, ValuesAndSelection) {
  int values[kQuickSets];
  for (int i = 0; i < kQuickSets; ++i) values[i] = quick_set_value(150, kQuickFactors[i]);
  EXPECT_EQ(values[0], 38);
  EXPECT_EQ(values[1], 75);
  EXPECT_EQ(values[2], 113) << "112.5 rounds away from zero";
  EXPECT_EQ(values[3], 150);
  EXPECT_EQ(quick_set_selected(150, 113), 2);
  EXPECT_EQ(quick_set_selected(150, 100), -1);
  // 25% and 50% of 20 both give the floor of 10: the last match is shown.
  EXPECT_EQ(quick_set_selected(20, 10), 1);
}

TEST(StatusLine, FirstRowThatApplies) {
  const struct {
    const char* what;
    StatusInputs in;
    Status expected;
  } cases[] = {
      {"calibration first", {true, true, true, true, true, true}, Status::calibrating},
      {"switch-off", {false, true, true, false, false, false}, Status::macro_off},
      {"running beats a locked mouse", {false, false, true, true, true, true}, Status::running},
      {"locked", {false, false, false, true, true, true}, Status::mouse_locked},
      {"Roblox running", {false, false, false, false, true, true}, Status::roblox_running},
      {"waiting", {false, false, false, false, true, false}, Status::waiting_for_roblox},
      {"any window even with Roblox", {false, false, false, false, false, true}, Status::any_window},
  };
  for (const auto& c : cases) EXPECT_EQ(status_of(c.in), c.expected) << c.what;
}

// Words that agree with what is beside them: the limit being measured is no figure yet, a
// lock badge never reads as the toggle's state, and the calibration is said once per page.
TEST(ScreenText, NoTwoAnswersForOneState) {
  EXPECT_EQ(limit_text(true, 150), "— KPS") << "the Engine card shows no limit while measuring";
  EXPECT_EQ(limit_text(false, 1500), kps_str(1500));
  EXPECT_STREQ(lock_badge(false, false), "DISABLED");
  EXPECT_STREQ(lock_badge(true, false), "NOT LOCKED") << "not \"OFF\" over a switched-on toggle";
  EXPECT_STREQ(lock_badge(true, true), "LOCKED NOW");
  for (int page = kPageMacro; page <= kPageBall; ++page) {
    EXPECT_FALSE(calibration_toast_shown(false, page));
    EXPECT_EQ(calibration_toast_shown(true, page), page != kPageMacro && page != kPageEngine)
        << "page " << page << ": the run bar and the Engine card say it themselves";
  }
}

TEST(ScreenText, RunBarSaysWhereTheStartKeyActs) {
  EXPECT_STREQ(run_words(false, false, true).after, "in Roblox, or press here");
  EXPECT_STREQ(run_words(true, false, true).before, "Press");
  EXPECT_STREQ(run_words(false, false, false).after, "or press here");
  EXPECT_STREQ(run_words(false, true, true).before, "Running · release");
  EXPECT_STREQ(run_words(true, true, false).after, "to stop");
}

TEST(DashedOutline, SpansFollowThePhase) {
  const auto at0 = dash_spans(25, 0, 6, 4);
  ASSERT_EQ(at0.size(), 3u);
  EXPECT_FLOAT_EQ(at0[0].from, 0);
  EXPECT_FLOAT_EQ(at0[0].to, 6);
  EXPECT_FLOAT_EQ(at0[2].from, 20);
  EXPECT_FLOAT_EQ(at0[2].to, 25) << "cut at the end of the path";

  // A phase of 8 starts the dash at 8, and the tail of the one before shows at the start.
  const auto at8 = dash_spans(25, 8, 6, 4);
  ASSERT_GE(at8.size(), 2u);
  EXPECT_FLOAT_EQ(at8[0].from, 0);
  EXPECT_FLOAT_EQ(at8[0].to, 4);
  EXPECT_FLOAT_EQ(at8[1].from, 8);

  // The phase counts modulo the period, negative phases too.
  const auto same = [](const std::vector<Span>& a, const std::vector<Span>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::fabs(a[i].from - b[i].from) > 1e-4f || std::fabs(a[i].to - b[i].to) > 1e-4f) return false;
    return true;
  };
  EXPECT_TRUE(same(dash_spans(100, 3, 6, 4), dash_spans(100, 1003, 6, 4)));
  EXPECT_TRUE(same(dash_spans(100, -7, 6, 4), dash_spans(100, 3, 6, 4)));

  // Six tenths of any long path are stroked.
  float inked = 0;
  for (const Span& s : dash_spans(1000, 2.5f, 6, 4)) inked += s.to - s.from;
  EXPECT_NEAR(inked, 600, 6);
  EXPECT_TRUE(dash_spans(0, 0, 6, 4).empty());
  EXPECT_TRUE(dash_spans(50, std::nanf(""), 6, 4).empty());
}

// [SECTION] Input Lab

// The lab's figures from synthetic samples: rates are means of the newest samples, the
// series run oldest first, totals count from the baseline.
TEST(InputLab, FiguresFromSyntheticSamples) {
  App a(std::filesystem::temp_directory_path() / "ravek-lab-figures.ini");
  for (int i = 0; i < kLabSamples; ++i) {
    a.lab_sent[static_cast<size_t>(a.lab_index)] = static_cast<float>(i);  // 0, 1, ... 99: newest is 99
    a.lab_seen[static_cast<size_t>(a.lab_index)] = static_cast<float>(i) / 2;
    a.lab_index = (a.lab_index + 1) % kLabSamples;
  }
  a.scripted = true;  // counters from the simulation
  a.sim_sent = 1000.7;
  a.sim_seen = 950;
  a.lab_base_sent = 200;
  a.lab_base_seen = 200;
  const LabFigures f = lab_figures(a);
  EXPECT_FLOAT_EQ(f.sent_rate, 94.5f) << "mean of 90..99";
  EXPECT_FLOAT_EQ(f.seen_rate, 48.5f) << "mean of 47..49.5";
  EXPECT_EQ(f.total_sent, 800u);
  EXPECT_EQ(f.total_seen, 750u);
  EXPECT_EQ(f.lost, 50u);
  EXPECT_NEAR(f.acceptance, 0.9375f, 1e-6);
  lab_reset(a);
  EXPECT_EQ(lab_figures(a).total_sent, 0u);
  EXPECT_LT(lab_figures(a).acceptance, 0) << "nothing sent since the reset";
  // A Reset during a run: keystrokes sent before it arrive after it.
  a.sim_sent += 40;
  a.sim_seen += 55;
  EXPECT_EQ(lab_figures(a).total_seen, 40u);
  EXPECT_FLOAT_EQ(lab_figures(a).acceptance, 1.0f) << "the share read above 100%";
  EXPECT_EQ(lab_figures(a).lost, 0u);

  // A graph whose samples stay below 100 KPS tops out at 110; a faster sample lifts it.
  std::array<float, kLabSamples> zero{}, fast{};
  EXPECT_FLOAT_EQ(lab_graph_top(80, zero, zero), 110);
  fast[7] = 500;
  EXPECT_FLOAT_EQ(lab_graph_top(80, zero, fast), 550);

  // The grid's steps are round and its four steps reach the top without wasting half the
  // height.
  for (const float top : {110.0f, 253.0f, 330.0f, 1100.0f, 1650.0f, 4400.0f, 12345.0f}) {
    const float step = lab_grid_step(top);
    EXPECT_GE(kLabGridSteps * step, top) << top;
    EXPECT_LT(kLabGridSteps * step, 2 * top) << top;
    float m = step;
    while (m >= 10) m /= 10;
    EXPECT_TRUE(m == 1 || m == 2 || m == 2.5f || m == 5) << top << " gives a step of " << step;
    for (int j = 1; j <= kLabGridSteps; ++j)
      EXPECT_FLOAT_EQ(std::round(static_cast<float>(j) * step), static_cast<float>(j) * step) << "a grid label of " << top << " is whole";
  }
  EXPECT_FLOAT_EQ(lab_grid_step(253), 100) << "0, 100, 200, 300, 400: not 63, 127, 190, 253";

  a.lab_index = 30;
  const auto series = lab_series(a.lab_sent, a.lab_index);
  EXPECT_EQ(series.front(), a.lab_sent[30]) << "the next write position holds the oldest";
  EXPECT_EQ(series.back(), a.lab_sent[29]);
  std::array<float, kLabSamples> sent{}, seen{};
  sent[0] = 100, seen[0] = 99;
  sent[1] = 0.5f, seen[1] = 3;
  const auto eff = lab_efficiency(sent, seen);
  EXPECT_FLOAT_EQ(eff[0], 0.99f);
  EXPECT_LT(eff[1], 0) << "no point where nothing was sent";
}

// [SECTION] The frame, driven

class FrameTest : public testing::ScreenTest {
 protected:
  FrameTest() : ScreenTest(true) {}
  void SetUp() override {
    ScreenTest::SetUp();
    app().only_roblox = false;
    step();  // the windows exist before the mouse comes
    step();
  }
  void TearDown() override {
    app().engine.stop();
    ScreenTest::TearDown();
  }
  void draw_frame() override { main_frame(); }
  // The 1080 × 700 window at an interface scale.
  static void window_at_scale(float scale) { ImGui::GetIO().DisplaySize = {1080 * scale, 700 * scale}; }
  // Frames until the page's cards have slid in and hovers have faded.
  void settle() {
    for (int i = 0; i < 60; ++i) step({1, 1});
  }
};

TEST_F(FrameTest, RunButtonInToggleModeStartsAndStops) {
  app().toggle_mode = true;
  step();
  click("##run");
  EXPECT_TRUE(app().engine.running);
  EXPECT_TRUE(app().ui_started) << "the game guard must know the run came from the window";
  click("##run");
  EXPECT_FALSE(app().engine.running);
}

TEST_F(FrameTest, RunButtonInHoldModeRunsWhileHeld) {
  const ImVec2 run = centre("##run");
  step(run, false);
  step(run, true);
  step(run, true);
  EXPECT_TRUE(app().engine.running);
  // Released outside the button: the run ends on that frame.
  step({run.x, 10}, true);
  EXPECT_TRUE(app().engine.running) << "dragged off while held";
  step({run.x, 10}, false);
  EXPECT_FALSE(app().engine.running);
}

TEST_F(FrameTest, RunButtonDoesNothingWhileTheServiceKeepsTheMacroOff) {
  app().toggle_mode = true;
  app().macro_off = true;
  app().macro_reason = "maintenance";
  step();
  click("##run");
  EXPECT_FALSE(app().engine.running);
}

TEST_F(FrameTest, SpeedFieldIsBoundedByTheLimit) {
  const struct {
    int max_kps;
    const char* typed;
    float expected;
  } cases[] = {
      {2000, "1200x", 1200},
      {0, "1200x", 150},      // not calibrated: the limit is 150
      {2000, "1234567", 100},  // seven digits: ignored
      {2000, "fast", 100},
  };
  for (const auto& c : cases) {
    app().max_kps = c.max_kps;
    app().kps = 100;
    step();
    type_into("##kpsin", c.typed);
    EXPECT_FLOAT_EQ(app().kps, c.expected) << c.typed;
    EXPECT_FALSE(g_save_later) << "typed speeds wait for the next save";
  }
}

TEST_F(FrameTest, TypingInAFieldBlocksHotkeys) {
  step();
  click("##kpsin");
  EXPECT_TRUE(app().keys_blocked);
  key(ImGuiKey_Escape);
  step();
  EXPECT_FALSE(app().keys_blocked);
}

TEST_F(FrameTest, QuickSetGivesSharesOfTheLimit) {
  app().max_kps = 150;
  step();
  // Segments are "##s" buttons: the Mode control's two come first, then these four.
  const char* labels[] = {"25%", "50%", "75%", "MAX"};
  const float expected[] = {38, 75, 113, 150};
  for (int i = 0; i < kQuickSets; ++i) {
    click(centre("##s", 2 + i));
    EXPECT_FLOAT_EQ(app().kps, expected[i]) << labels[i];
  }
}

TEST_F(FrameTest, KeyBoxStartsAndCancelsARebind) {
  step();
  click("##start");
  EXPECT_EQ(app().rebinding, kRebindStart);
  EXPECT_TRUE(app().keys_blocked);
  click("##start");
  EXPECT_EQ(app().rebinding, kRebindNone);
  EXPECT_FALSE(app().keys_blocked);
}

// A key refused for the start key leaves the binding and says why under the controls.
TEST_F(FrameTest, RefusedKeyShowsItsNotice) {
  step();
  click("##start");
  ASSERT_EQ(app().rebinding, kRebindStart);
  {
    const std::lock_guard<std::mutex> lock(app().event_mutex);
    app().events.push_back({app().spam_key.load(), true});  // F, the spam key
  }
  step();
  EXPECT_EQ(app().rebinding, kRebindNone);
  EXPECT_EQ(app().start_key, 0x45);
  EXPECT_EQ(hint_text(), "This key is already used by another function.");
  now_ += 3;  // the notice lasts 2.5 s
  step();
  EXPECT_EQ(hint_text(), "Click a key to rebind it. Changes save automatically.");
}

TEST_F(FrameTest, SliderChangesTheSpeedAndTheNextSaveKeepsIt) {
  app().max_kps = 1000;
  step();
  const auto slider = ui_test::find_item("##kps");
  ASSERT_TRUE(slider);
  const float y = slider->centre().y;
  step({slider->min.x + 2, y}, false);
  for (float x = slider->min.x + 2; x < slider->max.x; x += 40) step({x, y}, true);
  step({slider->max.x + 50, y}, true);
  step({slider->max.x + 50, y}, false);
  step();
  EXPECT_FLOAT_EQ(app().kps, 1000) << "dragged to the end: the limit";
  EXPECT_FALSE(on_disk().has("kps")) << "a dragged speed is not saved on the spot";
  // Any other change saves it, e.g. the mode.
  save_settings();
  EXPECT_EQ(on_disk().str("kps", ""), "1000");
}

TEST_F(FrameTest, NavigationAndTheSubPageBackButton) {
  step();
  click("Engine##nav");
  EXPECT_EQ(app().page, kPageEngine);
  app().page = kPageCurve;
  step();
  click("##back");
  EXPECT_EQ(app().page, kPageMacro);
  click("##foot");
  EXPECT_EQ(app().page, kPageProfiles) << "the profile card opens the Profiles page";
}

// The Macro page leads to its two sub-pages; the sidebar keeps Macro selected there, and the
// back button returns. In both languages, at both scales.
TEST_F(FrameTest, MacroPageOpensItsSubPagesAndBackReturns) {
  const struct {
    const char* link;
    int page;
  } cases[] = {{"##curve_go", kPageCurve}, {"##lab_go", kPageInputLab}};
  for (float scale : {1.0f, 1.5f}) {
    const ui_test::ScopedScale scaled(scale);
    window_at_scale(scale);
    for (int lang : {0, 1}) {
      ui::lang = lang;
      for (const auto& c : cases) {
        app().page = kPageMacro;
        settle();
        click(c.link);
        EXPECT_EQ(app().page, c.page) << c.link << " lang " << lang << " scale " << scale;
        for (int entry : {kPageMacro, kPageEngine, kPageBall})
          EXPECT_EQ(nav_shows_selected(entry, app().page), entry == kPageMacro) << entry;
        settle();
        click("##back");
        EXPECT_EQ(app().page, kPageMacro) << c.link;
      }
    }
  }
  ui::lang = 0;
  window_at_scale(1);
}

// The speed field ends where the key boxes end, whether its reset button shows or not;
// with the button shown, the button ends there.
TEST_F(FrameTest, SpeedFieldLinesUpWithTheCardsRightEdge) {
  app().max_kps = 1000;
  for (float scale : {1.0f, 1.5f}) {
    const ui_test::ScopedScale scaled(scale);
    window_at_scale(scale);
    app().kps = 100;  // the default: no reset button
    settle();
    const auto field = ui_test::find_item("##kpsin"), box = ui_test::find_item("##start");
    ASSERT_TRUE(field && box);
    EXPECT_FALSE(ui_test::find_item("##kpsr"));
    EXPECT_NEAR(field->max.x, box->max.x, 1) << "scale " << scale;

    app().kps = 500;
    settle();
    const auto moved = ui_test::find_item("##kpsin"), reset = ui_test::find_item("##kpsr");
    ASSERT_TRUE(moved && reset);
    EXPECT_FLOAT_EQ(moved->min.x, field->min.x) << "scale " << scale << ": the field stays under the pointer";
    EXPECT_NEAR(moved->max.x, box->max.x, 1) << "scale " << scale;
    EXPECT_LT(reset->max.x, moved->min.x) << "the button stands left of the field";
  }
  window_at_scale(1);
}

// The lab's Reset takes the counters as the new baseline.
TEST_F(FrameTest, InputLabResetStartsTheTotalsAgain) {
  app().page = kPageInputLab;
  app().scripted = true;
  app().sim_sent = 500;
  app().sim_seen = 490;
  settle();
  EXPECT_EQ(lab_figures(app()).total_sent, 500u);
  click("Reset");
  EXPECT_EQ(app().lab_base_sent, 500u);
  EXPECT_EQ(app().lab_base_seen, 490u);
  app().sim_sent += 30;
  EXPECT_EQ(lab_figures(app()).total_sent, 30u);
}

TEST_F(FrameTest, EnterClosesTheSwitchOffNoticeButTheStateStays) {
  app().macro_off = true;
  app().macro_off_popup = true;
  step();
  EXPECT_TRUE(ui_test::find_item("##macro_off"));
  key(ImGuiKey_Enter);
  EXPECT_FALSE(app().macro_off_popup);
  EXPECT_EQ(status_of({false, app().macro_off, false, false, false, false}), Status::macro_off);
}

TEST_F(FrameTest, EveryPageDrawsInBothLanguagesAtTwoScales) {
  for (float scale : {1.0f, 1.5f}) {
    const ui_test::ScopedScale scaled(scale);
    for (int lang : {0, 1}) {
      ui::lang = lang;
      for (int page = 0; page <= 9; ++page) {
        app().page = page;
        step();
        step();
      }
    }
  }
  ui::lang = 0;
  SUCCEED() << "no assertion of Dear ImGui fired";
}

}  // namespace
}  // namespace rvapp
