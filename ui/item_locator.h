// Finds the widgets a frame drew, by label, so that a test can point the simulated mouse
// at them without repeating the screens' layout arithmetic. Dear ImGui reports every item
// it adds through its test-engine hooks, which the native build turns on; this file is
// their receiver.
#pragma once

#include <optional>
#include <string_view>

#include "imgui.h"

namespace ui_test {

// Starts recording the items of the current context (call once after creating it).
void record_items();

struct ItemBox {
  ImVec2 min, max;
  ImVec2 centre() const { return {(min.x + max.x) / 2, (min.y + max.y) / 2}; }
};

// The box of the item with this label (as passed to the widget, "##" part included) in
// the frame drawn last (or the one before, for an item the current frame has not drawn
// yet); the `nth` such item (0 = first drawn), or nothing.
std::optional<ItemBox> find_item(std::string_view label, int nth = 0);

}  // namespace ui_test
