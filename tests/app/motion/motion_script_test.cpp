// The motion script: which lines are read and which are reported, and how the player runs
// commands, glides the pointer and simulates a run, frame by frame.
#include "motion_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "app_fixture.h"
#include "command_line.h"

namespace rvapp {
namespace {

// One line alone: kept as a command (verb and argument), or reported with a reason.
TEST(MotionScriptParse, GoodAndBadLines) {
  const struct {
    const char* line;
    const char* verb;    // nullptr: reported, not kept
    const char* arg;     // for kept lines
    const char* reason;  // a word of the error, for reported lines
  } cases[] = {
      {"0.5 move 300 200 0.4", "move", "300 200 0.4", nullptr},
      {"  1 click", "click", "", nullptr},
      {"1.0 down\r", "down", "", nullptr},
      {"2 key ctrla", "key", "ctrla", nullptr},
      {"2 key a", "key", "a", nullptr},
      {"3 type  hello world ", "type", "hello world ", nullptr},  // typed text keeps its spaces
      {"3 type 12,5\r", "type", "12,5", nullptr},                 // but not a Windows line end
      {"4\tstart", "start", "", nullptr},
      {"1.5e1 stop", "stop", "", nullptr},
      {"0 move 1 2 0", "move", "1 2 0", nullptr},  // a jump
      {"move 300 200 1", nullptr, nullptr, "no time"},
      {"nan click", nullptr, nullptr, "no time"},
      {"1e999 click", nullptr, nullptr, "no time"},
      {"1.5", nullptr, nullptr, "no command"},
      {"1 jump", nullptr, nullptr, "unknown verb"},
      {"1 move 300 200", nullptr, nullptr, "needs x, y and a duration"},
      {"1 move 300 200 1 9", nullptr, nullptr, "only x, y"},
      {"1 move 300 200 -1", nullptr, nullptr, "negative"},
      {"1 move 1e46 200 0.4", nullptr, nullptr, "out of range"},  // no float holds it
      {"1 move 300 -2000000 0.4", nullptr, nullptr, "out of range"},
      {"1 key", nullptr, nullptr, "needs a key"},
      {"1 key escape", nullptr, nullptr, "unknown key"},
      {"1 type", nullptr, nullptr, "needs a text"},
      {"1 click twice", nullptr, nullptr, "no argument"},
  };
  for (const auto& c : cases) {
    const MotionScript s = parse_motion_script(c.line);
    if (c.verb) {
      ASSERT_EQ(s.cmds.size(), 1u) << c.line;
      EXPECT_EQ(s.cmds[0].verb, c.verb) << c.line;
      EXPECT_EQ(s.cmds[0].arg, c.arg) << c.line;
      EXPECT_TRUE(s.errors.empty()) << c.line << ": " << s.errors[0].what;
    } else {
      EXPECT_TRUE(s.cmds.empty()) << c.line;
      ASSERT_EQ(s.errors.size(), 1u) << c.line;
      EXPECT_EQ(s.errors[0].line, 1) << c.line;
      EXPECT_NE(s.errors[0].what.find(c.reason), std::string::npos) << c.line << ": " << s.errors[0].what;
    }
  }
}

// Comments and empty lines are skipped but counted, so errors name the right line; a time
// going back is reported and the command kept; the message names the line.
TEST(MotionScriptParse, ErrorsNameTheirLines) {
  const MotionScript s = parse_motion_script("# a recording\n\n0.5 click\r\n1 jmp\n0.2 start\n  \n2 move 1 2\n");
  ASSERT_EQ(s.cmds.size(), 2u);
  EXPECT_EQ(s.cmds[1].verb, "start");
  ASSERT_EQ(s.errors.size(), 3u);
  EXPECT_EQ(s.errors[0].line, 4);
  EXPECT_EQ(s.errors[1].line, 5);
  EXPECT_NE(s.errors[1].what.find("time goes back"), std::string::npos);
  EXPECT_EQ(s.errors[2].line, 7);
  EXPECT_EQ(motion_error_text(s.errors[0]), "Motion script, line 4: unknown verb \"jmp\".");
  EXPECT_TRUE(parse_motion_script("").cmds.empty());
  EXPECT_TRUE(parse_motion_script("\n\n# only\n").errors.empty());
}

bool has(const MotionFrame& f, MotionEvent::Kind k) {
  for (const MotionEvent& e : f.events)
    if (e.kind == k) return true;
  return false;
}

// "click" at 1.0 presses on the first frame at or after 1.0 s and releases on the first at
// or after 1.085 s; a later command waits behind the inserted release.
TEST(MotionPlayer, ClickReleasesAfterItsHoldAndLaterCommandsWait) {
  MotionPlayer p(parse_motion_script("1.0 click\n1.02 key enter\n").cmds);
  int down_at = -1, up_at = -1, key_at = -1;
  for (int n = 0; n < 120; ++n) {
    const MotionFrame f = p.frame(n);
    if (has(f, MotionEvent::button_down)) down_at = n;
    if (has(f, MotionEvent::button_up)) up_at = n;
    if (has(f, MotionEvent::key_enter)) key_at = n;
    if (n == 61) {
      EXPECT_TRUE(f.down);
    }
  }
  EXPECT_EQ(down_at, 60);
  EXPECT_EQ(up_at, 66) << "1.085 s is frame 65.1";
  EXPECT_EQ(key_at, 66) << "waits behind the release";
  EXPECT_TRUE(p.done());
}

// The pointer starts at 1200, 420, glides along a smooth step and stays at its target.
TEST(MotionPlayer, PointerGlidesAndJumps) {
  MotionPlayer p(parse_motion_script("1 move 200 420 1\n3 move 10 20 0\n").cmds);
  EXPECT_FLOAT_EQ(p.frame(0).x, kMotionStartX);
  EXPECT_FLOAT_EQ(p.frame(60).x, 1200);
  const MotionFrame mid = p.frame(90);
  EXPECT_NEAR(mid.x, 700, 0.01) << "halfway in time is halfway along";
  EXPECT_FLOAT_EQ(mid.y, 420);
  EXPECT_NEAR(p.frame(75).x, 1200 - 1000 * 0.15625f, 0.01) << "(3 - 2p)p² at a quarter";
  EXPECT_FLOAT_EQ(p.frame(150).x, 200);
  const MotionFrame jumped = p.frame(180);
  EXPECT_FLOAT_EQ(jumped.x, 10);
  EXPECT_FLOAT_EQ(jumped.y, 20);
  EXPECT_EQ(motion_trace_line(180, jumped), "180 10.00 20.00 0\n");
}

// Started at 100 KPS, the simulated sent rate passes 98 % of it within 0.5 s and Windows
// "accepts" 99.2-99.8 % of what was sent; nothing moves while the engine is idle.
TEST(MotionPlayer, SimulatedRunRisesToTheSpeed) {
  MotionPlayer p(parse_motion_script("0 start\n").cmds);
  EXPECT_TRUE(has(p.frame(0), MotionEvent::start));
  double sent = 0, seen = 0;
  p.simulate(false, 100, sent, seen);
  EXPECT_EQ(sent, 0);
  double last_sent = 0, last_seen = 0;
  for (int n = 1; n <= 60; ++n) {
    p.simulate(true, 100, sent, seen);
    const double rate = (sent - last_sent) * kMotionFps, accepted = (seen - last_seen) * kMotionFps;
    if (n >= 30) {
      EXPECT_GE(rate, 98) << "frame " << n;
    }
    EXPECT_GE(accepted / rate, 0.992) << n;
    EXPECT_LE(accepted / rate, 0.998) << n;
    last_sent = sent;
    last_seen = seen;
  }
}

class MotionRun : public testing::AppTest {
 protected:
  void TearDown() override {
    finish_motion();
    AppTest::TearDown();
  }
};

// A scripted run presses F24 from start to end: neither a profile's spam key nor the end
// of a calibration (both hand the engine its key again) put the user's key back.
TEST_F(MotionRun, ScriptedRunKeepsF24) {
  App& a = app();
  a.shot_mode = true;
  a.spam_key = 0x46;
  const std::filesystem::path script = dir_ / "tour.txt";
  std::ofstream(script) << "0 start\n";
  CommandLine cl;
  cl.motion_script = script.string();
  prepare_motion(cl, a);
  ASSERT_TRUE(a.scripted);
  EXPECT_EQ(a.engine.key, 0x87);

  a.spam_key = 0x41;  // a profile with another key is loaded
  apply_key();
  EXPECT_EQ(a.engine.key, 0x87) << "a profile switch put the spam key back";

  a.calibrating = true;  // a calibration ends and hands the engine back
  a.cal_owns_engine = true;
  handle_events();
  a.cal_result = 500;
  a.calibrating = false;
  handle_events();
  EXPECT_EQ(a.engine.key, 0x87) << "the calibration's end put the spam key back";
}

}  // namespace
}  // namespace rvapp

