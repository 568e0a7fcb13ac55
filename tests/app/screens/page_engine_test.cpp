// The Engine page: its texts that carry decisions, and the page drawn through a headless
// Dear ImGui context and clicked with a simulated mouse.
#include "page_engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <thread>

#include "calibration_link.h"
#include "screen_driver.h"
#include "scale_stub.h"
#include "screens.h"
#include "theme.h"
#include "tunables.h"

namespace rvapp {
namespace {

using namespace std::chrono_literals;

TEST(EngineText, CalibrateButtonLabel) {
  EXPECT_STREQ(calibrate_label(false, 0), "Calibrate###cal");
  EXPECT_STREQ(calibrate_label(false, 4000), "Recalibrate###cal");
  EXPECT_STREQ(calibrate_label(true, 4000), "Calibrating...###cal");
  ui::lang = 1;
  EXPECT_STREQ(calibrate_label(true, 0), "Калибровка...###cal");
  ui::lang = 0;
}

// A log of 12 steps shows only the last 8; the progress bar is full from the 11th step on.
TEST(EngineText, LogShowsTheLastEightSteps) {
  std::vector<ravek::CalStep> steps;
  for (int i = 1; i <= 12; ++i) steps.push_back({250.0 * i, 249.6 * i, 0.9994, i % 2 == 0});
  const auto lines = cal_log_lines(steps);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines.front(), "  1 250      1 248     99.9%  x slow");
  EXPECT_EQ(lines.back(), "  3 000      2 995     99.9%  ok");
  EXPECT_EQ(cal_log_lines({steps.begin(), steps.begin() + 3}).size(), 3u);
  // A result far below the last one measured again says so in a row of its own.
  EXPECT_EQ(cal_log_line(recheck_note(1350)), "far below 1 350: measuring again");
  ui::lang = 1;
  EXPECT_EQ(cal_log_line(recheck_note(1350)), "намного ниже 1 350: замер заново");
  ui::lang = 0;

  EXPECT_FLOAT_EQ(cal_progress(0), 0);
  EXPECT_FLOAT_EQ(cal_progress(5), 5.0f / 11);
  EXPECT_FLOAT_EQ(cal_progress(11), 1);
  EXPECT_FLOAT_EQ(cal_progress(16), 1);
}

// The log's titles end where their figures end (the numbers are right-aligned), in both
// languages; a failed step names the check it missed, so "100.0% … x" never stands alone.
TEST(EngineText, LogColumnsLineUpAndFailuresSayWhy) {
  // The line as characters (the mono face gives each the same width).
  const auto chars = [](const std::string& line) {
    std::vector<std::string> out;
    for (size_t i = 0; i < line.size(); ++i)
      if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80)
        out.emplace_back(1, line[i]);
      else
        out.back() += line[i];
    return out;
  };
  // Positions where a column ends: a character followed by a blank or the end.
  const auto column_ends = [&](const std::string& line) {
    const auto c = chars(line);
    std::vector<size_t> ends;
    for (size_t i = 0; i < c.size(); ++i)
      if (c[i] != " " && (i + 1 == c.size() || c[i + 1] == " ")) ends.push_back(i + 1);
    return ends;
  };
  const ravek::CalStep steps[] = {
      {5000, 5000, 1.0, true}, {16000, 15000, 1.0, false}, {8000, 7990, 0.95, false}, {32000, 20000, 0.5, false}};
  const char* const why[] = {"ok", "x slow", "x lost", "x slow, lost"};
  for (const int lang : {0, 1}) {
    ui::lang = lang;
    const std::vector<size_t> head = column_ends(cal_log_header());
    ASSERT_EQ(head.size(), 3u) << cal_log_header();
    for (const auto& st : steps) {
      const std::string line = cal_log_line(st);
      const auto c = chars(line);
      for (const size_t end : head) {
        ASSERT_LT(end, c.size()) << line;
        EXPECT_NE(c[end - 1], " ") << "a figure ends under its title at " << end << ": " << line;
        EXPECT_EQ(c[end], " ") << line;
      }
    }
  }
  ui::lang = 0;
  EXPECT_NE(cal_log_line(steps[0]).find("5 000"), std::string::npos) << "digits grouped as everywhere else";
  for (size_t i = 0; i < std::size(steps); ++i) {
    const std::string line = cal_log_line(steps[i]);
    EXPECT_EQ(line.substr(line.size() - std::string(why[i]).size()), why[i]) << line;
  }
}

TEST(EngineText, CoreRow) {
  const struct {
    const char* what;
    bool isolation;
    double rate;
    bool pinned;
    int first, last;
    float load;
    const char* text;
    bool bright;
  } cases[] = {
      {"not pinned", true, 300, false, 2, 3, 0.1f, "—", false},
      {"pinned at 900 KPS", true, 900, true, 2, 3, 0.1f, "not used from 800 KPS", true},
      {"800 KPS, not pinned", true, 800, false, -1, -1, 0, "not used from 800 KPS", false},
      {"no core chosen yet", true, 300, true, -1, -1, 0, "measuring…", true},
      {"a core of two processors", true, 300, true, 2, 3, 0.123f, "CPU 2–3 · load 12%", true},
      {"a core of one processor", true, 300, true, 5, 5, 0.5f, "CPU 5 · load 50%", true},
      // Switched off, the 800 KPS rule would read as if isolation were on.
      {"off at 900 KPS", false, 900, false, -1, -1, 0, "off", false},
      {"off at 300 KPS", false, 300, false, -1, -1, 0, "off", false},
  };
  for (const auto& c : cases) {
    const CoreText t = core_text(c.isolation, c.rate, c.pinned, c.first, c.last, c.load);
    EXPECT_EQ(t.text, c.text) << c.what;
    EXPECT_EQ(t.pinned, c.bright) << c.what;
  }
  ui::lang = 1;
  EXPECT_EQ(core_text(true, 300, true, 2, 3, 0.25f).text, "CPU 2–3 · загрузка 25%");
  EXPECT_EQ(core_text(false, 900, false, -1, -1, 0).text, "выкл");
  ui::lang = 0;
}

// However many steps and however little room, no log row reaches the progress bar, and
// rows close up before any is dropped.
TEST(EngineText, LogRowsNeverReachTheProgressBar) {
  const float line_h = 15.2f;  // the mono face at 11.5
  for (const float s : {1.0f, 1.5f}) {
    for (float space = 0; space <= 260; space += 1) {
      const LogRows rows = log_rows(space * s, line_h * s, s);
      ASSERT_GE(rows.count, 0);
      ASSERT_LE(rows.count, 8);
      if (rows.count == 0) continue;
      const float last_bottom = rows.pitch * static_cast<float>(rows.count - 1) + line_h * s;
      EXPECT_LE(last_bottom, space * s) << "space " << space << " at scale " << s;
      EXPECT_GE(rows.pitch, 15 * s - 1e-3f);
      EXPECT_LE(rows.pitch, 19 * s + 1e-3f);
      if (rows.count < 8) {
        EXPECT_NEAR(rows.pitch, 15 * s, 1e-3f) << "a row dropped while they could close up";
      }
    }
  }
  // Eight rows at the full 19 when there is room.
  EXPECT_FLOAT_EQ(log_rows(200, line_h, 1).pitch, 19);
  EXPECT_EQ(log_rows(200, line_h, 1).count, 8);
  EXPECT_EQ(cal_log_lines(std::vector<ravek::CalStep>(12), 5).size(), 5u);
}

// [SECTION] The page, driven

class EnginePage : public testing::ScreenTest {
 protected:
  EnginePage() : ScreenTest(false) {}
  void SetUp() override {
    ScreenTest::SetUp();
    // A fast PC, measured quickly; held at its first step while a test looks at the page.
    g_cal_measure = [this](double kps, double) {
      while (hold_steps.load()) std::this_thread::sleep_for(1ms);
      std::this_thread::sleep_for(5ms);
      return ravek::make_step(kps, kps, kps, 1);
    };
    step();
    step();
  }
  void TearDown() override {
    hold_steps = false;
    join_calibration();
    g_cal_measure = nullptr;
    ScreenTest::TearDown();
  }

  std::atomic<bool> hold_steps{false};

  // The events, then the page in a 1080 × 700 window's content area.
  void draw_frame() override {
    handle_events();
    C0 = {220, 60};
    C1 = {1066, 656};
    page_engine();
  }
};

// Before any calibration the button reads "Calibrate"; while one runs it is disabled and
// reads "Calibrating..."; afterwards "Recalibrate", with the result taken.
TEST_F(EnginePage, CalibrateButtonRunsACalibration) {
  ASSERT_TRUE(ui_test::find_item("Calibrate###cal"));
  hold_steps = true;
  click("Calibrate###cal");
  EXPECT_TRUE(app().calibrating);
  step();
  EXPECT_TRUE(ui_test::find_item("Calibrating...###cal"));
  hold_steps = false;
  for (int i = 0; i < 600 && app().calibrating; ++i) {
    step();
    std::this_thread::sleep_for(2ms);
  }
  step();
  EXPECT_FALSE(app().calibrating);
  EXPECT_EQ(app().max_kps, 32000);
  step();
  EXPECT_TRUE(ui_test::find_item("Recalibrate###cal"));
  EXPECT_EQ(cal_log_copy().size(), 9u);
}

// The log card of the page as laid out (236 high, rows from 22 below the header, the bar 25
// above the bottom) holds all 8 rows with the real face, at both scales.
TEST_F(EnginePage, LogCardHoldsEightRowsAboveTheBar) {
  for (const float s : {1.0f, 1.5f}) {
    const ui_test::ScopedScale scaled(s);
    step();
    const float line_h = ui::face(ui::Face::mono)->CalcTextSizeA(11.5f * s, FLT_MAX, 0, "0").y;
    const LogRows rows = log_rows((236 - 25 - 50 - 22) * s, line_h, s);
    EXPECT_EQ(rows.count, 8) << "scale " << s;
  }
}

// A delivery card selects its mode for the engine and saves it; the switches apply theirs.
TEST_F(EnginePage, CardsAndSwitchesApplyAndSave) {
  click("##dm");  // the first card is Classic: no change
  EXPECT_EQ(app().delivery, ravek::Delivery::Classic);
  const auto third = ui_test::find_item("##dm", 2);
  ASSERT_TRUE(third);
  step(third->centre());
  step(third->centre(), true);
  step(third->centre());
  EXPECT_EQ(app().delivery, ravek::Delivery::FrameSync);
  EXPECT_EQ(app().engine.delivery, ravek::Delivery::FrameSync);
  EXPECT_EQ(on_disk().str("delivery", ""), "2");

  click("##iso");
  EXPECT_TRUE(app().isolation);
  EXPECT_TRUE(app().engine.isolation);
  EXPECT_EQ(on_disk().str("core_iso", ""), "1");
  click("##iso");
  EXPECT_FALSE(app().engine.isolation);

  app().max_kps = 1000;
  app().kps = 1000;
  click("##od");
  EXPECT_TRUE(app().overdrive);
  EXPECT_EQ(limit(), 2000);
}

}  // namespace
}  // namespace rvapp
