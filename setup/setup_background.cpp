#include "setup_background.h"

#include "draw.h"
#include "imgui.h"
#include "scale.h"
#include "theme.h"

namespace rvsetup {

// A still night with one soft light behind the right column.
void draw_setup_background() {
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  const ImVec2 d = ImGui::GetIO().DisplaySize;
  list->AddRectFilled({0, 0}, d, IM_COL32(0, 0, 0, 255));
  ui::radial(list, {d.x * 0.68f, d.y * 0.42f}, d.x * 0.45f, ui::white(10), 48);
}

}  // namespace rvsetup
