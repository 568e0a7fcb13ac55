// Puts the backgrounds' global state (the look, the reactions, the scenes) back to a known
// start for each test, and drives frames with a fake clock.
#pragma once

#include <gtest/gtest.h>

#include "look.h"
#include "react.h"
#include "scenes/scenes.h"

namespace ui_test {

class BackgroundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::look = ui::Look{};
    ui::bg::g_react = ui::bg::Reactions{};
    ui::bg::g_state.scenes.clear();
    ui::bg::g_state.rng = ui::bg::Rng(42);
    ui::bg::g_state.scene_bg = 7;
    ui::bg::g_state.scene_size = {0, 0};
    in.display = {1080, 700};
    in.delta = 1.0f / 60;
  }

  // One frame `dt` seconds after the last; no drawing unless a list is given.
  void frame(float dt = 1.0f / 60, ImDrawList* list = nullptr) {
    in.delta = dt;
    in.time += dt;
    ui::bg::frame(in, list);
  }
  void frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) frame(dt);
  }
  void mouse(ImVec2 p, bool down = false) {
    in.mouse = p;
    in.mouse_valid = true;
    in.left_down = down;
  }
  void no_mouse() {
    in.mouse_valid = false;
    in.left_down = false;
  }
  ui::bg::Scenes& scenes() { return ui::bg::g_state.scenes; }
  ui::bg::Reactions& react() { return ui::bg::g_react; }

  ui::bg::Input in;
};

}  // namespace ui_test
