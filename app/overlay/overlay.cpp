// The overlay's glue: the options handed to the layers, the layers' two draw functions and
// the card's copy of the now-playing snapshot.
#include "overlay.h"

#include "app.h"
#include "host.h"
#include "hotkeys.h"
#include "layer.h"
#include "macro_sounds.h"
#include "presence.h"

namespace rvapp {

Track g_track;
void* g_art = nullptr;
uint32_t g_art_id = 0;
ImVec2 g_prev_c{0, 0};
float g_prev_k = 1;

namespace {

constexpr ImGuiWindowFlags kLayerWindow =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground |
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMouseInputs | ImGuiWindowFlags_NoNav;

// A window over the whole layer, with `draw` at its top-left corner.
template <class Draw>
ImVec2 layer_window(const char* name, Draw draw) {
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::Begin(name, nullptr, kLayerWindow);
  const ImVec2 size = draw(ImGui::GetWindowDrawList());
  ImGui::End();
  ImGui::PopStyleVar(2);
  return size;
}

}  // namespace

void apply_overlay() {
  ui::overlay_options(g->overlay, g->overlay_hide, g->overlay_round, g->overlay_alpha, g->overlay_anim,
                      g->overlay_pace);
  g->now_playing.set_active(g->overlay && item_on(g->overlay_items, kItemMusic));
}

void bind_overlay() {
  ui::set_overlay(draw_overlay);
  ui::set_overlay_card(draw_overlay_card);
  ui::set_overlay_card_ready([] {
    if (!item_on(g->overlay_items, kItemMusic)) return false;
    refresh_track();
    return !g_track.title.empty();
  });
}

ImVec2 draw_overlay() {
  // The main frame does not run while the window is hidden: its duties are done here.
  handle_events();
  update_presence();
  play_ui_sounds();
  apply_overlay();
  return layer_window("##overlay", [](ImDrawList* list) { return overlay_bar(list, {0, 0}); });
}

ImVec2 draw_overlay_card() {
  if (!item_on(g->overlay_items, kItemMusic)) return {0, 0};
  refresh_track();
  return layer_window("##ovlcard", [](ImDrawList* list) { return music_card(list, {0, 0}, false); });
}

void refresh_track() {
  Track t = g->now_playing.get(g_art_id);
  if (t.version != g_art_id) {
    void* art = t.cover.empty() ? nullptr : ui::make_texture(t.cover.data(), t.cover_w, t.cover_h);
    ui::free_texture(g_art);
    g_art = art;
    g_art_id = t.version;
    t.cover.clear();
    t.cover.shrink_to_fit();
  }
  g_track = std::move(t);
}

void release_overlay() {
  ui::free_texture(g_art);
  g_art = nullptr;
  g_art_id = 0;
}

}  // namespace rvapp
