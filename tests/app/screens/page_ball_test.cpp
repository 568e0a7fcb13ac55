// The Ball curve page driven headless: a user preset edited on the dial (a click adds a
// ray, a drag moves it, a right click removes one), renamed, and found saved in
// settings.ini; a new preset from the picker; deleting the first user preset.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app_settings.h"
#include "ball_edit.h"
#include "ball_fire.h"
#include "imgui_internal.h"
#include "scale.h"
#include "scale_stub.h"
#include "screen_driver.h"
#include "screens.h"

namespace rvapp {
namespace {

class BallPage : public testing::ScreenTest {
 protected:
  BallPage() : ScreenTest(false) {}
  void SetUp() override {
    ScreenTest::SetUp();
    app().settings.set("max_kps", "1000");
    app().settings.set("ball_presets", "0:0:Mine");
    app().settings.set("ball_sel", "12");
    load_settings();
  }
  void draw_frame() override {
    const float s = ui::scale();
    C0 = {234 * s, 74 * s};
    C1 = {1066 * s, 656 * s};
    page_ball();
    if (g_save_later) {
      g_save_later = false;
      save_settings();
    }
  }
  void settle() {
    for (int i = 0; i < 90; ++i) step();
  }
  // A point on the dial at `angle`, two thirds out.
  ImVec2 on_dial(double angle) {
    const auto box = ui_test::find_item("##bdial");
    EXPECT_TRUE(box) << "the editor is not open";
    if (!box) return {-100, -100};
    const Dial d = dial_in(box->min.x, box->min.y, box->max.x, box->max.y, 1);
    const double a = angle * 3.14159265358979 / 180;
    return {d.cx + static_cast<float>(std::sin(a)) * d.r * 0.66f, d.cy - static_cast<float>(std::cos(a)) * d.r * 0.66f};
  }
  std::string saved_presets() { return on_disk().str("ball_presets", ""); }
};

// The twelve built-in presets fit the picker: no scrollbar at either scale; a user preset
// more makes the rows scroll.
TEST_F(BallPage, BuiltinPresetsFitWithoutAScrollbar) {
  const auto tiles = [] {
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      if (std::string(w->Name).find("##btiles") != std::string::npos) return w;
    return static_cast<ImGuiWindow*>(nullptr);
  };
  for (const float scale : {1.0f, 1.5f}) {
    const ui_test::ScopedScale scoped(scale);
    app().ball_presets.clear();
    app().ball_preset = 0;
    settle();
    ImGuiWindow* w = tiles();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->ScrollbarY) << "scale " << scale << ": content " << w->ContentSize.y << " in " << w->Size.y;
  }
}

TEST_F(BallPage, PresetEditedOnTheDialIsSaved) {
  settle();
  click("Edit");
  settle();

  click(on_dial(43));  // snaps to 45
  EXPECT_EQ(saved_presets(), "0:0,45:Mine");

  // Drag the new ray to -30: saved once, at the release.
  const ImVec2 from = on_dial(45);
  step(from);
  step(from, true);
  for (int a = 40; a >= -30; a -= 10) step(on_dial(a), true);
  step(on_dial(-30), true);
  step(on_dial(-30));
  step();
  EXPECT_EQ(saved_presets(), "0:0,-30:Mine");

  click(on_dial(2), true);  // right click near straight up removes that ray
  EXPECT_EQ(saved_presets(), "0:-30:Mine");
  click(on_dial(-30), true);  // the last ray stays
  EXPECT_EQ(saved_presets(), "0:-30:Mine");

  type_into("##bname", "a;b ");
  EXPECT_EQ(saved_presets(), "0:-30:ab");
}

// "+ New preset" copies the selected built-in's rays, selects the copy and opens the
// editor; deleting the first user preset selects "Circle left".
TEST_F(BallPage, NewAndDeletedPresets) {
  {
    std::lock_guard lock(app().ball_mutex);
    app().ball_preset = 5;  // Right + Left
  }
  settle();
  click("+ New preset");
  settle();
  EXPECT_EQ(app().ball_preset, 13);
  EXPECT_EQ(saved_presets(), "0:0:Mine;0:90,-90:Preset 2");
  EXPECT_TRUE(ui_test::find_item("##bdial")) << "the editor did not open";
  click("‹ Done");
  settle();
  click("##t", 0);  // a tile selects its preset
  EXPECT_EQ(app().ball_preset, 0);
  {
    std::lock_guard lock(app().ball_mutex);
    app().ball_preset = 12;  // the first user preset, scrolled out of sight
  }
  settle();
  click("Delete");
  settle();
  EXPECT_EQ(app().ball_preset, 11);
  EXPECT_EQ(saved_presets(), "0:90,-90:Preset 2");
  EXPECT_EQ(on_disk().str("ball_sel", ""), "11");
}

// The TIMING rows keep their shape at every interface scale: the value field and the
// slider sit where they sit at scale 1, only larger.
TEST_F(BallPage, TimingRowsScaleAsAWhole) {
  auto field_and_slider = [this](float scale) {
    const ui_test::ScopedScale scoped(scale);
    ImGui::GetIO().DisplaySize = {1080 * scale, 700 * scale};
    settle();
    const auto field = ui_test::find_item("##f");
    const auto slider = ui_test::find_item("##s");
    EXPECT_TRUE(field && slider) << scale;
    if (!field || !slider) return std::pair<float, float>{};
    return std::pair<float, float>{(field->min.x - C0.x) / scale, (slider->max.x - C0.x) / scale};
  };
  const auto at1 = field_and_slider(1);
  for (const float scale : {1.5f, 2.0f}) {
    const auto at = field_and_slider(scale);
    EXPECT_NEAR(at.first, at1.first, 1) << "the value field moved at scale " << scale;
    EXPECT_NEAR(at.second, at1.second, 1) << "the slider's end moved at scale " << scale;
  }
  ImGui::GetIO().DisplaySize = {1080, 700};
}

}  // namespace
}  // namespace rvapp
