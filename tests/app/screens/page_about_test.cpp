// The About page driven by a simulated mouse through a headless Dear ImGui context: the
// Discord switch stores its setting and the state line follows at once; without a launcher
// beside the program the button says so and the program goes on.
#include <gtest/gtest.h>

#include "app_settings.h"
#include "host_stub.h"
#include "hotkeys.h"
#include "profiles.h"
#include "screen_driver.h"
#include "screens.h"

namespace rvapp {
namespace {

class AccountPage : public testing::ScreenTest {
 protected:
  AccountPage() : ScreenTest(false) {}
  void SetUp() override {
    ScreenTest::SetUp();
    load_settings();
    load_profiles();
    ui_test::g_close_calls = 0;
    ui_test::g_pass_rect_calls = 0;
  }
  void draw_frame() override {
    C0 = {234, 74};
    C1 = {1066, 656};
    page_account();
  }
  void settle() {
    for (int i = 0; i < 90; ++i) step();
  }
};

TEST_F(AccountPage, DiscordSwitchSavesAndShowsOffAtOnce) {
  settle();
  EXPECT_STREQ(discord_state(), "Not running") << "on, with no Discord client";
  click("##rpc");
  EXPECT_FALSE(app().discord_rpc);
  EXPECT_EQ(on_disk().str("discord_rpc", "?"), "0");
  EXPECT_STREQ(discord_state(), "Off");
  click("##rpc");
  EXPECT_EQ(on_disk().str("discord_rpc", "?"), "1");
}

TEST_F(AccountPage, NoLauncherShowsTheNoticeAndKeepsRunning) {
  settle();
  ui_test::g_transition_pid = 0;
  click("Open launcher");
  EXPECT_EQ(ui_test::g_pass_rect_calls, 1) << "the rectangle goes before the launcher starts";
  EXPECT_EQ(ui_test::g_transition_pid, 0u);
  EXPECT_EQ(ui_test::g_close_calls, 0);
  EXPECT_EQ(app().notice, "ravek.exe not found next to this app.");
  for (int i = 0; i < 10; ++i) step();  // the page goes on drawing
  EXPECT_EQ(ui_test::g_close_calls, 0);
}

}  // namespace
}  // namespace rvapp
