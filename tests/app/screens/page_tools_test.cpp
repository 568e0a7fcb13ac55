// The Tools page driven by a simulated mouse through a headless Dear ImGui context: every
// control stores its setting (in the state, on disk and, where it applies at once, in the
// window host), a chosen pack starts its preview, and the volume slider previews at most
// once every 0.15 s.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_settings.h"
#include "host_stub.h"
#include "macro_sounds.h"
#include "profiles.h"
#include "screen_driver.h"
#include "screens.h"

namespace rvapp {
namespace {

// Counts the volume previews.
class CountingOut final : public SoundOut {
 public:
  int keys = 0;
  float last_volume = -1;
  void play(int, int, float) override {}
  void play_key(int, uint16_t key, bool pressed, float volume) override {
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(pressed);
    ++keys;
    last_volume = volume;
  }
  bool stream(int, int, float, int) override { return false; }
};

class ToolsPage : public testing::ScreenTest {
 protected:
  ToolsPage() : ScreenTest(false) {}
  void SetUp() override {
    ScreenTest::SetUp();
    load_settings();
    load_profiles();
    set_sound_out(&out_);
    ui_test::g_topmost = ui_test::g_stream_proof = -1;
  }
  void TearDown() override {
    set_sound_out(nullptr);
    ScreenTest::TearDown();
  }
  void draw_frame() override {
    C0 = {234, 74};
    C1 = {1066, 656};
    page_tools();
    if (g_save_later) {
      g_save_later = false;
      save_settings();
    }
  }
  void settle() {
    for (int i = 0; i < 90; ++i) step();
  }
  CountingOut out_;
};

// Each switch flips its setting, saves it, and the window switches reach the window host.
TEST_F(ToolsPage, SwitchesStoreTheirSettings) {
  settle();
  struct Case {
    const char* id;
    const char* key;
    const char* after;  // on disk after one click
  };
  const Case cases[] = {
      {"##only", "only_roblox", "0"}, {"##top", "topmost", "1"},        {"##sp", "stream_proof", "1"},
      {"##snd", "sounds", "0"},       {"##msnd", "macro_sounds", "0"}, {"##ksnd", "key_sounds", "1"},
  };
  for (const Case& c : cases) {
    click(c.id);
    EXPECT_EQ(on_disk().str(c.key, "?"), c.after) << c.id;
  }
  EXPECT_FALSE(app().only_roblox);
  EXPECT_TRUE(app().topmost);
  EXPECT_EQ(ui_test::g_topmost, 1);
  EXPECT_EQ(ui_test::g_stream_proof, 1);
  click("##top");
  EXPECT_EQ(ui_test::g_topmost, 0);
  EXPECT_EQ(on_disk().str("topmost", "?"), "0");
}

TEST_F(ToolsPage, LockSwitchOffReleasesAHeldLock) {
  std::vector<bool> lock_calls;
  g_hooks.lock_mouse = [&](bool on) { lock_calls.push_back(on); };
  app().mouse_locked = true;
  settle();
  click("##lockon");
  EXPECT_FALSE(app().lock_on);
  EXPECT_EQ(on_disk().str("lock_on", "?"), "0");
  EXPECT_EQ(lock_calls, std::vector<bool>{false});
  click("##lockon");
  EXPECT_EQ(on_disk().str("lock_on", "?"), "1");
  EXPECT_EQ(lock_calls.size(), 1u) << "turning it on locks nothing";
  click("##lock");
  EXPECT_EQ(app().rebinding, kRebindLock);
}

TEST_F(ToolsPage, MacroSoundMode) {
  settle();
  click("##s", 1);  // "Real speed"
  EXPECT_EQ(app().macro_sound_mode, 1);
  EXPECT_EQ(on_disk().str("macro_sound_mode", "?"), "1");
  click("##s", 0);
  EXPECT_EQ(on_disk().str("macro_sound_mode", "?"), "0");
}

// Pack 7 ("Deep") sits in the second row; choosing it saves, and the sound worker gets
// the pack at once with six preview letters.
TEST_F(ToolsPage, ChoosingAPackSavesAndPreviews) {
  settle();
  click("##s", 2 + 5 + 2);
  EXPECT_EQ(app().sound_pack, 7);
  EXPECT_EQ(on_disk().str("sound_pack", "?"), "7");
  EXPECT_EQ(app().sound_share.pack, 7);
  EXPECT_EQ(app().sound_share.preview, 6);
  click("##s", 2);  // back to the first row's "Creamy"
  EXPECT_EQ(on_disk().str("sound_pack", "?"), "0");
  // The pack already chosen previews again when clicked.
  app().sound_share.preview = 0;
  click("##s", 2);
  EXPECT_EQ(app().sound_share.preview, 6) << "clicking the selected pack played no preview";
}

TEST_F(ToolsPage, VolumeDragPreviewsAtMostEveryFifteenHundredthsOfASecond) {
  settle();
  const auto box = ui_test::find_item("##s", 12);
  ASSERT_TRUE(box);
  const float y = box->centre().y;
  step({box->min.x + 4, y});
  step({box->min.x + 4, y}, true);
  const int frames = 60;  // one second of dragging at 60 frames a second
  for (int i = 1; i <= frames; ++i) step({box->min.x + 4 + (box->max.x - box->min.x - 8) * static_cast<float>(i) / frames, y}, true);
  step({box->max.x - 4, y});
  EXPECT_GE(out_.keys, 5);
  EXPECT_LE(out_.keys, 7) << "at most one preview per 0.15 s";
  EXPECT_NEAR(out_.last_volume, app().sound_vol, 0.1f);
  EXPECT_GT(app().sound_vol, 0.9f);
  EXPECT_NE(on_disk().str("sound_vol", "0.5"), "0.5") << "saved once the drag ends";
}

}  // namespace
}  // namespace rvapp
