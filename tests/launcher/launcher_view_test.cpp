// The launcher's window drawn headless: every state draws (format characters in the
// service's strings included), and the window grows for a long notice and shrinks back,
// never below 590.
#include "launcher_view.h"

#include <gtest/gtest.h>

#include <string>

#include "headless_imgui.h"
#include "item_locator.h"
#include "signing.h"
#include "tunables.h"

namespace rvlaunch {
namespace {

using ravek::testing::build_key;

// The "latest" member naming this build's own version.
const std::string kCurrent = R"(,"latest":")" + std::string(ravek::kBuildVersion) + "\"";

Model with(const std::string& members, Net net = Net::online) {
  Model m;
  EXPECT_TRUE(adopt_document(m, build_key().document(R"({"v":1)" + members + "}")));
  m.net = net;
  return m;
}

int frame_height(const Model& m, const ViewInput& in = {}) {
  ui_test::HeadlessImGui gui(true, false);
  int h = 0;
  for (int i = 0; i < 3; ++i) {
    gui.frame();
    h = draw_launcher(m, in).height;
  }
  return h;
}

TEST(LauncherView, EveryStateDrawsInBothLanguages) {
  const Model states[] = {
      Model{},
      with(R"(,"latest":"0.3.0")"),
      with(kCurrent + R"(,"macro_off":1,"macro_reason":"")"),
      with(kCurrent + R"(,"macro_off":1,"macro_reason":"%s%n%s","notice":"%s%s%n")", Net::offline),
      with(R"(,"latest":"0.3.0","update_required":1,"macro_off":1)", Net::not_set_up),
  };
  for (int lang : {0, 1}) {
    ui::lang = lang;
    for (const Model& m : states) {
      for (bool downloading : {false, true}) {
        ViewInput in;
        in.download_running = downloading;
        in.progress = 0.5f;
        in.max_kps = 2500;
        EXPECT_EQ(frame_height(m, in), kWindowH);
      }
    }
  }
  ui::lang = 0;
}

// After a failed update the window offers both ways: Update again, or start this version;
// a required update keeps Update alone. Before any failure there is only Update.
TEST(LauncherView, AFailedUpdateShowsTheStartButtonBesideIt) {
  struct Case {
    bool failed, required, start_shown;
  } const cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
  for (const Case& c : cases) {
    Model m = with(c.required ? R"(,"latest":"0.3.0","update_required":1)" : R"(,"latest":"0.3.0")");
    m.update_failed = c.failed;
    m.status = c.failed ? Msg::download_failed : Msg::none;
    ui_test::HeadlessImGui gui(true, false);
    ui_test::record_items();
    for (int i = 0; i < 3; ++i) {
      gui.frame();
      draw_launcher(m, {});
    }
    EXPECT_TRUE(ui_test::find_item("Update##action").has_value());
    EXPECT_EQ(ui_test::find_item("Start ravek##start").has_value(), c.start_shown) << c.failed << c.required;
  }
}

TEST(LauncherView, ALongNoticeGrowsTheWindowAndItsRemovalShrinksIt) {
  std::string notice;
  for (int i = 0; i < 200; ++i) notice += "A long service notice line that wraps. ";
  const int tall = frame_height(with(kCurrent + R"(,"notice":")" + notice + "\""));
  EXPECT_GT(tall, kWindowH + 200);
  const int reason = frame_height(with(kCurrent + R"(,"macro_off":1,"macro_reason":")" + notice + "\""));
  EXPECT_GT(reason, kWindowH + 200);
  EXPECT_EQ(frame_height(with(kCurrent + R"()")), kWindowH);
}

TEST(LauncherView, NeededHeight) {
  EXPECT_EQ(needed_height(100, 1), kWindowH);
  EXPECT_EQ(needed_height(700, 1), 754);
  EXPECT_EQ(needed_height(1050, 1.5f), 754);
  EXPECT_EQ(needed_height(700.2f, 1), 755);
}

}  // namespace
}  // namespace rvlaunch
