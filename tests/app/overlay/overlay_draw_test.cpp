// The overlay's bar and music card through a headless Dear ImGui context: the bar's items and
// measure, text fitting, and the card's buttons and seek bar driven by the layer's input
// record.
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

// The bar and the card drawn as the layers draw them, at (0, 0).
class OverlayDraw : public testing::ScreenTest {
 protected:
  OverlayDraw() : ScreenTest(false) {}
  void SetUp() override {
    ScreenTest::SetUp();
    g_track = Track{};
    g_track.title = "Song", g_track.artist = "Band", g_track.duration = 200, g_track.position = 50;
    g_track.stamp = app().now_playing.now();
  }
  void TearDown() override {
    g_track = Track{};
    ui::card_input() = ui::CardInput{};
    ScreenTest::TearDown();
  }
  void draw_frame() override {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({400, 200});
    ImGui::Begin("##ovlcard", nullptr, ImGuiWindowFlags_NoDecoration);
    card_size = music_card(ImGui::GetWindowDrawList(), {0, 0}, false);
    ImGui::End();
    ui::card_input().clicks.clear();
  }
  // One layer frame with the card's input as given.
  void card_frame(ImVec2 pos, bool held, bool click) {
    ui::CardInput& in = ui::card_input();
    in.hover = true, in.pos = pos, in.held = held;
    if (click) in.clicks.push_back(pos);
    step();
  }
  ImVec2 card_size{};
};

// All items off: the bar holds only the mark and the name; each item adds to its width.
TEST_F(OverlayDraw, BarItemsAndWidth) {
  app().overlay_items = 0;
  gui_.frame();
  EXPECT_TRUE(bar_items().empty());
  const float bare = bar_width(bar_items());
  app().overlay_items = 1 << kItemEngine;
  EXPECT_GT(bar_width(bar_items()), bare + 23);
  app().overlay_items = 1 << kItemLock;
  app().lock_on = false;
  EXPECT_TRUE(bar_items().empty()) << "Lock mouse shows only while it is on";
  app().overlay_items = 1 << kItemMacro;
  app().macro_off = true;
  const auto items = bar_items();
  ASSERT_EQ(items.size(), 1u);
  ASSERT_EQ(items[0].size(), 2u);
  EXPECT_EQ(items[0][1].label, "off");
  EXPECT_EQ(items[0][1].colour, ui::kMute);
}

// Fitting cuts whole characters, ends in "…" and never exceeds the width.
TEST_F(OverlayDraw, FitCutsWholeCharacters) {
  gui_.frame();
  ImFont* f = ui::face(ui::Face::bold);
  const float size = 13.5f;
  EXPECT_EQ(fit(f, size, "Short", 500), "Short");
  for (const std::string& text : {std::string("A very long title that cannot fit in the card at all"),
                                 std::string("Очень длинное название песни, которое не влезает")}) {
    const std::string r = fit(f, size, text, 120);
    EXPECT_LE(f->CalcTextSizeA(size, FLT_MAX, 0, r.c_str()).x, 120.0f) << r;
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ(r.substr(r.size() - 3), "…");
    const std::string kept = r.substr(0, r.size() - 3);
    EXPECT_EQ(text.compare(0, kept.size(), kept), 0) << r;
    EXPECT_NE(static_cast<unsigned char>(text[kept.size()]) & 0xC0, 0x80) << "cut inside a letter: " << r;
  }
  EXPECT_EQ(fit(f, size, "Wide", 1), "…");
}

// No track: the layer's card shows nothing.
TEST_F(OverlayDraw, CardHiddenWithoutTrack) {
  step();
  EXPECT_EQ(card_size.x, 232.0f);
  g_track = Track{};
  step();
  EXPECT_EQ(card_size.x, 0.0f);
}

// A click on play/pause reaches the reader once, at once.
TEST_F(OverlayDraw, PlayButtonTogglesOnce) {
  step();
  const ImVec2 play{116, 12 + 46 + 19};
  card_frame(play, false, true);
  card_frame(play, false, false);
  EXPECT_TRUE(app().now_playing.get(0).playing);
  EXPECT_TRUE(g_track.playing);
}

// A drag on the seek bar released beyond its end (the layer keeps the mouse) seeks to the
// end; the position shows there at once.
TEST_F(OverlayDraw, SeekDragReleasedOutsideSeeksToTheEnd) {
  step();
  const float cy = 112 - 14;
  card_frame({116, cy}, true, true);
  card_frame({180, cy}, true, false);
  card_frame({600, cy + 80}, true, false);
  card_frame({600, cy + 80}, false, false);
  EXPECT_DOUBLE_EQ(app().now_playing.get(0).position, 200);
  EXPECT_DOUBLE_EQ(g_track.position, 200);
  g_track.duration = 0;  // unknown length: no seeking
  card_frame({116, cy}, true, true);
  card_frame({116, cy}, false, false);
  EXPECT_DOUBLE_EQ(g_track.position, 200);
}

// A seek drag belongs to its track: when the track goes away or another takes its place
// while the button is held, the release seeks nothing, on that track or the next.
TEST_F(OverlayDraw, SeekDragEndsWithItsTrack) {
  const float cy = 112 - 14;
  const struct {
    const char* what;
    bool gap;  // frames without any track between the two
  } cases[] = {{"the track went away, then another came", true}, {"another track took its place", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_track = Track{};
    g_track.title = "Song", g_track.artist = "Band", g_track.duration = 200, g_track.position = 50;
    g_track.stamp = app().now_playing.now();
    step();
    const size_t queued = app().now_playing.queued();
    card_frame({116, cy}, true, true);
    card_frame({150, cy}, true, false);
    if (c.gap) {
      g_track = Track{};
      card_frame({150, cy}, true, false);
      card_frame({150, cy}, false, false);
    }
    g_track = Track{};
    g_track.title = "Next", g_track.artist = "Other", g_track.duration = 300, g_track.position = 5;
    g_track.stamp = app().now_playing.now();
    card_frame({150, cy}, true, false);
    card_frame({150, cy}, false, false);
    card_frame({150, cy}, false, false);
    EXPECT_EQ(app().now_playing.queued(), queued) << "a seek was sent";
    EXPECT_NEAR(g_track.position, 5, 1e-9);
  }
}

}  // namespace
}  // namespace rvapp
