// The Overlay page through a headless Dear ImGui context: the page's options and items saved
// as they change, and its preview drawn at the layers' own size.
#include <gtest/gtest.h>

#include <cfloat>

#include "app_settings.h"
#include "host_stub.h"
#include "layer.h"
#include "overlay.h"
#include "screen_driver.h"
#include "screens.h"
#include "theme.h"
#include "tunables.h"

namespace rvapp {
namespace {

class OverlayPage : public testing::ScreenTest {
 protected:
  OverlayPage() : ScreenTest(false) {}
  void SetUp() override {
    ScreenTest::SetUp();
    load_settings();
    for (int i = 0; i < 60; ++i) step();
  }
  void draw_frame() override {
    C0 = {234, 74};
    C1 = {1066, 656};
    apply_overlay();  // as the main frame does each frame
    page_overlay();
    if (g_save_later) {
      g_save_later = false;
      save_settings();
    }
  }
  std::string saved(const char* key) { return app().settings.str(key, "(none)"); }
  // Segments, then the sliders' tracks ("##s" as well).
  int segments() {
    int n = 0;
    while (ui_test::find_item("##s", n)) ++n;
    return n;
  }
};

// The preview shows the bar and the music card at their own size: shrunk, their text blurs.
TEST_F(OverlayPage, PreviewDrawsTheLayersUnshrunk) {
  app().overlay_items |= 1 << kItemMusic;
  for (int i = 0; i < 30; ++i) step();
  EXPECT_FLOAT_EQ(g_prev_k, 1);
}

// Off, the Animation row offers the four window animations and Smoothness cannot change.
TEST_F(OverlayPage, TurningTheOverlayOffSwitchesTheAnimations) {
  EXPECT_EQ(segments(), 2 + 3 + 2);  // and the two sliders
  click("##ovl");
  EXPECT_FALSE(app().overlay);
  EXPECT_EQ(saved("overlay"), "0");
  step();
  EXPECT_EQ(segments(), 4 + 3 + 2);
  const int pace = app().overlay_pace;
  click("##s", 4 + 2);  // "Fast"
  EXPECT_EQ(app().overlay_pace, pace);
  click("##s", 1);  // "Zoom"
  EXPECT_EQ(ui::hide_anim, 1);
  EXPECT_EQ(saved("hide_anim"), "1");
}

// Picking an animation or a pace applies it, saves it and plays it once.
TEST_F(OverlayPage, PickingAnAnimationPlaysItOnce) {
  const int before = ui_test::g_preview_hide_calls;
  click("##s", 0);  // "Morph"
  EXPECT_EQ(app().overlay_anim, 0);
  EXPECT_EQ(saved("overlay_anim"), "0");
  click("##s", 2 + 2);  // "Fast"
  EXPECT_EQ(app().overlay_pace, 2);
  EXPECT_EQ(ui::overlay_state().pace, 2);
  EXPECT_EQ(ui_test::g_preview_hide_calls, before + 2);
}

// 80% transparency is the least opacity there is: 0.2. Corners store as they are.
TEST_F(OverlayPage, TransparencyStoresTheOpacity) {
  type_into("##f", "80");
  EXPECT_FLOAT_EQ(app().overlay_alpha, 0.2f);
  EXPECT_EQ(saved("overlay_alpha"), "0.2");
  type_into(centre("##f", 1), "25");
  EXPECT_FLOAT_EQ(app().overlay_round, 0.25f);
  EXPECT_EQ(saved("overlay_round"), "0.25");
}

// Item tiles flip their bit; the Music item off stops the now-playing reader.
TEST_F(OverlayPage, ItemsFlipTheirBitsAndMusicDrivesTheReader) {
  EXPECT_TRUE(app().now_playing.active());
  click("##item", 6);  // Music
  EXPECT_FALSE(item_on(app().overlay_items, kItemMusic));
  EXPECT_EQ(saved("overlay_items"), "229");  // 485 without bit 8
  step();
  EXPECT_FALSE(app().now_playing.active());
  click("##item", 3);  // Engine
  EXPECT_EQ(app().overlay_items, 229 | 16);
}

// The hide key's box starts a rebind of the hide key.
TEST_F(OverlayPage, HideKeyBoxRebinds) {
  click("##hide");
  EXPECT_EQ(app().rebinding, kRebindHide);
}


}  // namespace
}  // namespace rvapp
