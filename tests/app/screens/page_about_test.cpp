// The About page driven by a simulated mouse through a headless Dear ImGui context: the
// Discord switch stores its setting and the state line follows at once; without a launcher
// beside the program the button says so and the program goes on; the diagnostics button
// hands the report to the clipboard and says whether it could.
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

TEST_F(AccountPage, CopyDiagnosticsHandsTheReportToTheClipboard) {
  settle();
  std::vector<std::string> copied;
  g_hooks.copy_text = [&copied](const std::string& text) {
    copied.push_back(text);
    return true;
  };
  click("Copy diagnostics");
  ASSERT_EQ(copied.size(), 1u);
  EXPECT_EQ(copied[0].rfind("ravek diagnostics\n", 0), 0u) << copied[0];
  EXPECT_NE(copied[0].find("[platform paths]"), std::string::npos);
  EXPECT_EQ(app().notice, "Diagnostics copied: paste them into your bug report.");

  // A clipboard that refuses (another program holds it open) is said so.
  g_hooks.copy_text = [](const std::string&) { return false; };
  click("Copy diagnostics");
  EXPECT_EQ(app().notice, "Could not copy the diagnostics.");
  g_hooks.copy_text = nullptr;
}

}  // namespace
}  // namespace rvapp
