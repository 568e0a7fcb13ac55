// A fresh application (app_fixture.h) with a headless Dear ImGui context, driven like a
// user: frames with the mouse at a point and its buttons up or down, clicks on widgets found
// by label (ui_test::find_item), keys and typing. A fixture says what one frame draws.
#pragma once

#include "app_fixture.h"
#include "headless_imgui.h"
#include "imgui.h"
#include "item_locator.h"

namespace rvapp::testing {

class ScreenTest : public AppTest {
 protected:
  // `whole_window`: the frame draws windows of its own (the main frame does); otherwise
  // each frame has a full-screen window begun for a page to draw into.
  explicit ScreenTest(bool whole_window) : gui_(true, !whole_window) {}

  void SetUp() override {
    AppTest::SetUp();
    ImGui::GetIO().ConfigInputTrickleEventQueue = false;
    ui_test::record_items();
  }

  // What one frame draws.
  virtual void draw_frame() = 0;

  // One frame with the mouse at `pos` (where it was, by default) and its buttons as given.
  void step(ImVec2 pos = {-1, -1}, bool left = false, bool right = false) {
    ImGuiIO& io = ImGui::GetIO();
    if (pos.x >= 0) io.AddMousePosEvent(pos.x, pos.y);
    io.AddMouseButtonEvent(0, left);
    io.AddMouseButtonEvent(1, right);
    now_ += 1.0 / 60;
    gui_.frame();
    draw_frame();
  }
  // The centre of the `nth` item with this label in the last frame.
  ImVec2 centre(const char* label, int nth = 0) {
    const auto box = ui_test::find_item(label, nth);
    EXPECT_TRUE(box) << "no item " << label << " #" << nth;
    return box ? box->centre() : ImVec2{-100, -100};
  }
  // Hover, press, release and a quiet frame.
  void click(ImVec2 p, bool right = false) {
    step(p);
    step(p, !right, right);
    step(p);
    step(p);
  }
  void click(const char* label, int nth = 0) { click(centre(label, nth)); }
  void key(ImGuiKey k, bool ctrl = false) {
    ImGuiIO& io = ImGui::GetIO();
    if (ctrl) io.AddKeyEvent(ImGuiMod_Ctrl, true);
    io.AddKeyEvent(k, true);
    step();
    io.AddKeyEvent(k, false);
    if (ctrl) io.AddKeyEvent(ImGuiMod_Ctrl, false);
    step();
  }
  // Replaces the text of the field at `field` and presses Enter.
  void type_into(ImVec2 field, const char* text) {
    click(field);
    key(ImGuiKey_A, true);
    key(ImGuiKey_Backspace);
    ImGui::GetIO().AddInputCharactersUTF8(text);
    step();
    key(ImGuiKey_Enter);
  }
  void type_into(const char* label, const char* text) { type_into(centre(label), text); }

  ui_test::HeadlessImGui gui_;
};

}  // namespace rvapp::testing
