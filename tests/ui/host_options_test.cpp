// The window host's command-line options.
#include "host_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui {
namespace {

HostOptions parse(std::vector<std::string> args) {
  args.insert(args.begin(), "ravek-core.exe");
  return parse_host_options(args);
}

TEST(HostOptions, NoneGiveDefaults) {
  const HostOptions o = parse({});
  EXPECT_EQ(o.shot, "");
  EXPECT_EQ(o.shot_frames, 30);
  EXPECT_FALSE(o.shot_overlay);
  EXPECT_EQ(o.motion_ovl, -1);
  EXPECT_EQ(o.motion_scale, 0.0f);
  EXPECT_EQ(o.mouse_x, -1.0f);
  EXPECT_EQ(o.click_frame, -1);
  EXPECT_EQ(o.drag_frame, -1);
  EXPECT_EQ(o.overlay_stats, "");
  EXPECT_EQ(o.layer_dump, "");
}

// The overlay's measuring and test outputs, beside the options of a normal run.
TEST(HostOptions, OverlayOutputs) {
  const HostOptions o = parse({"--layer-dump", "C:\\t\\layers", "--overlay-stats", "s.txt"});
  EXPECT_EQ(o.layer_dump, "C:\\t\\layers");
  EXPECT_EQ(o.overlay_stats, "s.txt");
  EXPECT_EQ(o.shot, "") << "neither is shot mode";
}

TEST(HostOptions, ShotWithClick) {
  const HostOptions o = parse({"--click", "10,20,5", "--shot", "out.png", "--frames", "8"});
  EXPECT_EQ(o.shot, "out.png");
  EXPECT_EQ(o.shot_frames, 8);
  EXPECT_EQ(o.mouse_x, 10.0f);
  EXPECT_EQ(o.mouse_y, 20.0f);
  EXPECT_EQ(o.click_frame, 5);
  EXPECT_EQ(o.motion, "");
}

TEST(HostOptions, MotionAndDrag) {
  const HostOptions o = parse({"--motion", "frames", "--motion-ovl", "12", "--motion-scale", "1.5",
                               "--drag", "1,2.5,3,4,7", "--mouse", "300,40"});
  EXPECT_EQ(o.motion, "frames");
  EXPECT_EQ(o.shot, "frames");  // motion mode is a kind of shot mode
  EXPECT_EQ(o.motion_ovl, 12);
  EXPECT_EQ(o.motion_scale, 1.5f);
  EXPECT_EQ(o.drag, (std::array<float, 4>{1, 2.5f, 3, 4}));
  EXPECT_EQ(o.drag_frame, 7);
  EXPECT_EQ(o.mouse_x, 300.0f);
  EXPECT_EQ(o.mouse_y, 40.0f);
}

// A transition played in shot mode: its name, then the frame it starts on and the style.
TEST(HostOptions, Transition) {
  const struct {
    std::vector<std::string> args;
    std::string name;
    int frame, style;
  } cases[] = {
      {{"--frames", "9"}, "", 0, -1},
      {{"--transition", "launch"}, "launch", 0, -1},
      {{"--transition", "hide,12"}, "hide", 12, -1},
      {{"--transition", "hide,12,3"}, "hide", 12, 3},
      {{"--transition", "show,x,3"}, "show", 0, -1},  // a frame that does not parse stops the list
  };
  for (const auto& c : cases) {
    const HostOptions o = parse(c.args);
    EXPECT_EQ(o.transition, c.name);
    EXPECT_EQ(o.transition_frame, c.frame);
    EXPECT_EQ(o.transition_style, c.style);
  }
}

// Lists set their fields from the left as far as they parse, as sscanf does.
TEST(HostOptions, PartialLists) {
  const struct {
    std::vector<std::string> args;
    float x, y;
    int click;
  } cases[] = {
      {{"--mouse", "10"}, 10, -1, -1},
      {{"--mouse", "10;20"}, 10, -1, -1},
      {{"--mouse", "x,20"}, -1, -1, -1},
      {{"--click", "10,20"}, 10, 20, -1},
      {{"--click", "10,20,x"}, 10, 20, -1},
      {{"--click", " 1, 2, 3"}, 1, 2, 3},  // "%f" and "%d" skip white space before a field
  };
  for (const auto& c : cases) {
    const HostOptions o = parse(c.args);
    EXPECT_EQ(o.mouse_x, c.x) << c.args[1];
    EXPECT_EQ(o.mouse_y, c.y) << c.args[1];
    EXPECT_EQ(o.click_frame, c.click) << c.args[1];
  }
}

TEST(HostOptions, ValuesAndPositions) {
  // An option in last place has no value.
  EXPECT_EQ(parse({"--frames", "4", "--shot"}).shot, "");
  // Values are looked at as options too: "--frames" is the shot path and then an option.
  const HostOptions o = parse({"--shot", "--frames", "9"});
  EXPECT_EQ(o.shot, "--frames");
  EXPECT_EQ(o.shot_frames, 9);
  // "--overlay-shot" counts anywhere, also alone and last.
  EXPECT_TRUE(parse({"--overlay-shot"}).shot_overlay);
  EXPECT_TRUE(parse({"--shot", "a.png", "--overlay-shot"}).shot_overlay);
  // The program name is never an option.
  EXPECT_EQ(parse_host_options({"--shot", "x.png"}).shot, "");
  // Numbers that do not parse read as 0.
  EXPECT_EQ(parse({"--frames", "many"}).shot_frames, 0);
  EXPECT_EQ(parse({"--frames", "99999999999"}).shot_frames, 2147483647);
}

}  // namespace
}  // namespace ui
