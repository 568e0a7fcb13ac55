// Prints how many entities each background scene holds with every parameter at its
// maximum, for the application's window and for a large monitor: what the frame cost of
// the scenes (scripts/bench-app) is measured against. Prints figures; judges nothing.
//
//   scene_counts            one line per scene and window size
#include <cstdio>

#include "look.h"
#include "scale.h"
#include "scenes/scenes.h"

// The scenes take the scale from their frame; the window host is not linked here.
float ui::scale() { return 1.0f; }

int main() {
  struct Window {
    const char* name;
    ImVec2 size;
    float s;
  };
  const Window windows[] = {{"window 1080x700", {1080, 700}, 1.0f}, {"monitor 2560x1440", {2560, 1440}, 1.0f}};
  for (const Window& w : windows) {
    for (int b = 0; b < ui::kDrawableBgs; ++b) {
      ui::look = ui::Look{};
      ui::look.bg = static_cast<ui::Bg>(b);
      for (int f = 0; f < ui::kFxCount; ++f) ui::look.fx[b][f] = ui::fx_range(static_cast<ui::Fx>(f)).max;
      ui::bg::g_state = ui::bg::State{};
      ui::bg::Input in;
      in.display = w.size;
      in.s = w.s;
      in.delta = 1.0f / 60;
      for (int i = 0; i < 3; ++i) {
        in.time += in.delta;
        ui::bg::frame(in, nullptr);
      }
      std::printf("scene %-6s %-18s entities at maxima: %d\n", ui::fx_key(ui::look.bg), w.name,
                  ui::bg::g_state.scenes.entities(ui::look.bg));
    }
  }
  return 0;
}
