// Receiver of Dear ImGui's test-engine hooks (see item_locator.h). Linked into the native
// Dear ImGui library, which calls these functions only while recording is on.
#include "item_locator.h"

#include <string>
#include <vector>

#include "imgui_internal.h"


namespace ui_test {
namespace {

struct Entry {
  ImGuiID id;
  ItemBox box;
  std::string label;
};

// Items of the frame being drawn and of the last completed one.
int g_frame = -1;
std::vector<Entry> g_current, g_previous;

void roll(const ImGuiContext* ctx) {
  if (ctx->FrameCount == g_frame) return;
  g_previous.swap(g_current);
  g_current.clear();
  g_frame = ctx->FrameCount;
}

}  // namespace

void record_items() {
  ImGui::GetCurrentContext()->TestEngineHookItems = true;
  g_frame = -1;
  g_current.clear();
  g_previous.clear();
}

std::optional<ItemBox> find_item(std::string_view label, int nth) {
  // Tests look after drawing a frame, so the frame being drawn is searched first; before
  // it draws the item, the frame before it answers.
  for (const std::vector<Entry>* items : {&g_current, &g_previous}) {
    int n = nth;
    for (const Entry& e : *items)
      if (e.label == label && n-- == 0) return e.box;
  }
  return std::nullopt;
}

}  // namespace ui_test

void ImGuiTestEngineHook_ItemAdd(ImGuiContext* ctx, ImGuiID id, const ImRect& bb,
                                 const ImGuiLastItemData*) {
  ui_test::roll(ctx);
  ui_test::g_current.push_back({id, {bb.Min, bb.Max}, {}});
}

void ImGuiTestEngineHook_ItemInfo(ImGuiContext* ctx, ImGuiID id, const char* label,
                                  ImGuiItemStatusFlags) {
  ui_test::roll(ctx);
  for (auto it = ui_test::g_current.rbegin(); it != ui_test::g_current.rend(); ++it) {
    if (it->id == id) {
      it->label = label ? label : "";
      return;
    }
  }
}

void ImGuiTestEngineHook_Log(ImGuiContext*, const char*, ...) {}

const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID) { return nullptr; }
