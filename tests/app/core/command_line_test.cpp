// The application's command-line options and the moments at which they apply.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_fixture.h"
#include "app_settings.h"
#include "tunables.h"

namespace rvapp {
namespace {

CommandLine parse(std::vector<std::string> args) {
  args.insert(args.begin(), "ravek-core.exe");
  return parse_command_line(args);
}

TEST(CommandLine, NoOptions) {
  const CommandLine cl = parse({});
  EXPECT_FALSE(cl.run || cl.iso || cl.curve || cl.shot);
  EXPECT_FALSE(cl.delivery || cl.lang);
  EXPECT_EQ(cl.page, 0);
  EXPECT_EQ(cl.motion_script, "");
}

TEST(CommandLine, Flags) {
  EXPECT_TRUE(parse({"--run"}).run);
  EXPECT_TRUE(parse({"--iso"}).iso);
  EXPECT_TRUE(parse({"--curve"}).curve);
  EXPECT_TRUE(parse({"--shot"}).shot);
  EXPECT_TRUE(parse({"--motion"}).shot);
  EXPECT_FALSE(parse({"--Shot"}).shot);   // compared whole and exactly
  EXPECT_FALSE(parse({"--shot=1"}).shot);
  EXPECT_FALSE(parse_command_line({"--shot"}).shot);  // index 0 is the program
}

TEST(CommandLine, Page) {
  const struct {
    const char* value;
    int page;
  } cases[] = {{"15", 9}, {"-3", 0}, {"0", 0}, {"1", 1}, {"9", 9}, {"4", 4}, {"abc", 0}, {"", 0},
               {"99999999999", 9}};
  for (const auto& c : cases) EXPECT_EQ(parse({"--page", c.value}).page, c.page) << c.value;
  EXPECT_EQ(parse({"--page"}).page, 0);  // no value
}

TEST(CommandLine, WordValues) {
  using ravek::Delivery;
  EXPECT_EQ(parse({"--delivery", "frame"}).delivery, Delivery::FrameSync);
  EXPECT_EQ(parse({"--delivery", "adaptive"}).delivery, Delivery::AdaptiveFlow);
  EXPECT_EQ(parse({"--delivery", "classic"}).delivery, Delivery::Classic);
  EXPECT_EQ(parse({"--delivery", "Frame"}).delivery, Delivery::Classic);
  EXPECT_FALSE(parse({"--delivery", ""}).delivery);  // an empty value changes nothing
  EXPECT_FALSE(parse({"--delivery"}).delivery);
  EXPECT_EQ(parse({"--lang", "ru"}).lang, 1);
  EXPECT_EQ(parse({"--lang", "de"}).lang, 0);
  EXPECT_FALSE(parse({"--lang", ""}).lang);
  EXPECT_EQ(parse({"--motion-script", "demo.txt"}).motion_script, "demo.txt");
  // The last of repeated options wins.
  EXPECT_EQ(parse({"--lang", "ru", "--lang", "en"}).lang, 0);
}

// A value is looked at as an option too.
TEST(CommandLine, ValuesAreAlsoOptions) {
  const CommandLine cl = parse({"--lang", "--shot", "--motion-script", "--run"});
  EXPECT_EQ(cl.lang, 0);  // "--shot" is a value other than "ru"
  EXPECT_TRUE(cl.shot);
  EXPECT_EQ(cl.motion_script, "--run");
  EXPECT_TRUE(cl.run);
}

using Apply = testing::AppTest;

// Overrides change the live state after loading; the file takes them at the next save.
TEST_F(Apply, OverridesAfterLoadingAndSavedLater) {
  app().settings.values = {{"delivery", "0"}, {"lang", "ru"}, {"curve_on", "0"}, {"core_iso", "0"}};
  ASSERT_TRUE(app().settings.save());
  const CommandLine cl = parse({"--delivery", "frame", "--lang", "de", "--curve", "--iso", "--page", "3"});
  apply_modes(cl, app());
  load_settings();
  apply_lang_option(cl);
  apply_overrides(cl, app());
  EXPECT_EQ(app().page, 3);
  EXPECT_FALSE(app().shot_mode);
  EXPECT_EQ(ui::lang, 0);
  EXPECT_EQ(app().delivery, ravek::Delivery::FrameSync);
  EXPECT_TRUE(app().curve.enabled);
  EXPECT_TRUE(app().isolation);
  EXPECT_EQ(on_disk().str("delivery", ""), "0");

  save_settings();
  EXPECT_EQ(on_disk().str("delivery", ""), "2");
  EXPECT_EQ(on_disk().str("lang", ""), "en");
  EXPECT_EQ(on_disk().str("curve_on", ""), "1");
}

TEST_F(Apply, AbsentOptionsLeaveTheSettings) {
  app().settings.values = {{"delivery", "1"}, {"lang", "ru"}, {"curve_on", "1"}};
  load_settings();
  const CommandLine cl = parse({"--shot"});
  apply_modes(cl, app());
  apply_lang_option(cl);
  apply_overrides(cl, app());
  EXPECT_TRUE(app().shot_mode);
  EXPECT_EQ(ui::lang, 1);
  EXPECT_EQ(app().delivery, ravek::Delivery::AdaptiveFlow);
  EXPECT_TRUE(app().curve.enabled);
}

// "--diagnostics FILE" names the report's file and, like a shot, keeps the user's files
// untouched: a settings change made meanwhile is never saved.
TEST_F(Apply, DiagnosticsWritesNothingOfTheUsers) {
  EXPECT_EQ(parse({"--diagnostics", "C:\\report.txt"}).diagnostics, "C:\\report.txt");
  EXPECT_EQ(parse({"--diagnostics"}).diagnostics, "");  // no value: a normal start
  EXPECT_EQ(parse({}).diagnostics, "");
  app().settings.values = {{"kps", "100"}};
  ASSERT_TRUE(app().settings.save());
  load_settings();
  apply_modes(parse({"--diagnostics", "report.txt"}), app());
  EXPECT_TRUE(app().shot_mode);
  app().kps = 300;
  save_settings();
  EXPECT_EQ(on_disk().str("kps", ""), "100");
}

}  // namespace
}  // namespace rvapp
