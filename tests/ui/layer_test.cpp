// The overlay layers' decisions: the digest that spares unchanged pictures the GPU and the
// upload, when an upload is due, where the layers sit, the frame clock and the options.
#include <gtest/gtest.h>

#include "imgui_internal.h"  // ImDrawListSharedData
#include "layer.h"

namespace ui {
namespace {

// A draw list of one quad in `colour`, clipped to `clip`.
struct Quad {
  ImDrawListSharedData shared;
  ImDrawList list{&shared};
  Quad(ImU32 colour, ImVec4 clip = {0, 0, 100, 40}) {
    for (int i = 0; i < 4; ++i)
      list.VtxBuffer.push_back(ImDrawVert{{static_cast<float>(i % 2) * 50, static_cast<float>(i / 2) * 20}, {0, 0}, colour});
    for (int i : {0, 1, 2, 1, 3, 2}) list.IdxBuffer.push_back(static_cast<ImDrawIdx>(i));
    ImDrawCmd cmd;
    cmd.ClipRect = clip;
    cmd.ElemCount = 6;
    list.CmdBuffer.push_back(cmd);
  }
};

uint64_t digest_of(ImDrawList* list, ImVec2 size = {100, 40}) {
  ImDrawData data;
  data.DisplaySize = size;
  data.CmdLists.push_back(list);
  data.CmdListsCount = 1;
  return draw_digest(data);
}

// Equal pictures agree; a changed colour, clip, size or extra index does not.
TEST(Layer, DigestFollowsThePicture) {
  Quad a(0xffffffff), b(0xffffffff);
  const uint64_t base = digest_of(&a.list);
  EXPECT_NE(base, 0u);
  EXPECT_EQ(digest_of(&b.list), base);
  Quad dimmer(0xfeffffff), clipped(0xffffffff, {0, 0, 99, 40});
  EXPECT_NE(digest_of(&dimmer.list), base);
  EXPECT_NE(digest_of(&clipped.list), base);
  EXPECT_NE(digest_of(&a.list, {101, 40}), base);
  b.list.IdxBuffer.push_back(0);
  EXPECT_NE(digest_of(&b.list), base);
}

// An unchanged picture in the same place and opacity is not uploaded again; anything else,
// or no picture digest at all, is.
TEST(Layer, UploadOnlyOnChange) {
  const Upload last{42, 10, 20, 255};
  const struct {
    Upload next;
    bool upload;
    const char* why;
  } cases[] = {
      {{42, 10, 20, 255}, false, "nothing changed"},
      {{43, 10, 20, 255}, true, "new picture"},
      {{42, 11, 20, 255}, true, "moved"},
      {{42, 10, 20, 204}, true, "opacity only"},
      {{0, 10, 20, 255}, true, "no digest"},
  };
  for (const auto& c : cases) EXPECT_EQ(needs_upload(last, c.next), c.upload) << c.why;
}

// The bar at the top centre 10 units down, the card 6 units under the bar.
TEST(Layer, Places) {
  const IRect mon{-1920, 0, 0, 1080};
  const LayerSpot bar = bar_spot(mon, 401, 1.5f);
  EXPECT_EQ(bar.x, -1920 + (1920 - 401) / 2);
  EXPECT_EQ(bar.y, 15);
  const LayerSpot card = card_spot(mon, 348, bar.y, 54, 1.5f);
  EXPECT_EQ(card.x, -1920 + 786);
  EXPECT_EQ(card.y, 15 + 54 + 9);
  EXPECT_EQ(alpha_byte(1), 255);
  EXPECT_EQ(alpha_byte(0.2f), 51);
  EXPECT_EQ(texture_side(0.2f), 1);
  EXPECT_EQ(texture_side(120.01f), 121);
}

// The first frame counts 0.05 s; later ones the time passed, within 0.0001..0.25 s. The
// hidden program draws at about 20 frames a second, 60 with the pointer on the card.
TEST(Layer, FrameClockAndPace) {
  double last = -1;
  EXPECT_FLOAT_EQ(layer_delta(10, last), 0.05f);
  EXPECT_FLOAT_EQ(layer_delta(10.02, last), 0.02f);
  EXPECT_FLOAT_EQ(layer_delta(10.02, last), 0.0001f);
  EXPECT_FLOAT_EQ(layer_delta(15, last), 0.25f);
  EXPECT_EQ(overlay_wait_ms(false), 50);
  EXPECT_EQ(overlay_wait_ms(true), 16);
  EXPECT_FALSE(reraise_due(11.0, 10.0));
  EXPECT_TRUE(reraise_due(11.01, 10.0));
}

// A second of ticks at 20 a second, each drawing the bar and then the card: each layer
// animates by 50 ms a frame, and the GUI's time moves by one second, not two.
TEST(Layer, TwoLayersATickKeepTheGuiClockAtRealTime) {
  double bar = -1, card = -1, gui_last = -1, gui_time = 100;
  LayerTime t = layer_time(10, bar, gui_time, gui_last);
  gui_time = layer_time(10.001, card, t.gui_time, gui_last).gui_time;
  const double start = gui_time;
  for (int tick = 1; tick <= 20; ++tick) {
    const double now = 10 + 0.05 * tick;
    t = layer_time(now, bar, gui_time, gui_last);
    EXPECT_NEAR(t.delta, 0.05, 1e-4);
    t = layer_time(now + 0.001, card, t.gui_time, gui_last);
    EXPECT_NEAR(t.delta, 0.05, 1e-4) << "the card animates at its own pace";
    gui_time = t.gui_time;
  }
  EXPECT_NEAR(gui_time - start, 1.0, 1e-6);
}

// The wait after a tick counts from the tick's start, so a slow tick does not slow the
// rate; a tick longer than the period leaves no wait at all.
TEST(Layer, WaitCountsFromTheTickStart) {
  const struct {
    bool fast;
    double elapsed;
    int left;
  } cases[] = {
      {false, 0, 50}, {false, 0.012, 38}, {false, 0.0495, 1}, {false, 0.05, 0}, {false, 0.2, 0},
      {true, 0.004, 12}, {true, 0.016, 0}, {false, -1, 50},  // a clock step back waits the period
  };
  for (const auto& c : cases)
    EXPECT_EQ(overlay_wait_left_ms(c.fast, c.elapsed), c.left) << c.fast << " " << c.elapsed;
}

// Options are clamped; capture exclusion is re-applied only when `hide` changes.
TEST(Layer, OptionsClampAndReapplyHide) {
  int reapplied = 0;
  overlay_state().hide_changed = [&reapplied] { ++reapplied; };
  overlay_options(true, false, 2, -1, 0, 2);
  EXPECT_EQ(overlay_state().round, 1.0f);
  EXPECT_EQ(overlay_state().alpha, 0.0f);
  EXPECT_EQ(reapplied, 0);
  overlay_options(true, true, 0.5f, 0.5f, 1, 1);
  overlay_options(true, true, 0.5f, 0.5f, 1, 1);
  EXPECT_EQ(reapplied, 1);
  overlay_options(false, false, 0.5f, 0.5f, 1, 1);
  EXPECT_EQ(reapplied, 2);
  EXPECT_FALSE(overlay_state().panel);
  overlay_state().hide_changed = nullptr;
}

}  // namespace
}  // namespace ui
