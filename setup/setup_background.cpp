#include "setup_background.h"

#include "imgui.h"

#ifdef RAVEK_HAS_BACKGROUNDS
#include "background.h"
#else
#include "draw.h"
#include "theme.h"
#endif

namespace rvsetup {

#ifdef RAVEK_HAS_BACKGROUNDS

// The souls of ui::look (start-up forces the kind), answering clicks and keys.
void draw_setup_background() {
  ui::react_imgui_input();
  ui::draw_background();
}

#else

// NOTE: a build without the animated backgrounds (ui/background.*) draws a still night
//       with one soft light behind the right column.
void draw_setup_background() {
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  const ImVec2 d = ImGui::GetIO().DisplaySize;
  list->AddRectFilled({0, 0}, d, IM_COL32(0, 0, 0, 255));
  ui::radial(list, {d.x * 0.68f, d.y * 0.42f}, d.x * 0.45f, ui::white(10), 48);
}

#endif

}  // namespace rvsetup
