// A Dear ImGui context with neither window nor renderer, for tests that draw or animate.
// Frames have a fixed display size and the delta time the test asks for; font textures
// count as uploaded, so glyphs load on demand as under a real renderer. Each frame has one
// full-screen window begun, so ImGui::GetWindowDrawList() works, unless the test draws
// whole screens with windows of their own.
#pragma once

#include "imgui.h"

namespace ui_test {

class HeadlessImGui {
 public:
  // `theme`: load the fonts and the style (ui::setup_theme) into the new context.
  // `own_window`: begin the full-screen window in each frame.
  explicit HeadlessImGui(bool theme = true, bool own_window = true);
  ~HeadlessImGui();
  HeadlessImGui(const HeadlessImGui&) = delete;
  HeadlessImGui& operator=(const HeadlessImGui&) = delete;

  // Ends the open frame, if any, and starts the next one `dt` seconds later.
  void frame(float dt = 1.0f / 60);
  ImDrawList* list() { return ImGui::GetWindowDrawList(); }

 private:
  void end_frame();
  bool own_window_;
  bool open_ = false;
};

}  // namespace ui_test
