// The main window's frame. For now a compact status screen: the product name, the live
// state and rate, and the keys in use; the pages arrive with their own modules.
#include "main_frame.h"

#include <cstdio>

#include "app.h"
#include "app_settings.h"
#include "host.h"
#include "hotkeys.h"
#include "imgui.h"
#include "keys.h"
#include "draw.h"
#include "theme.h"

namespace rvapp {
namespace {

// Keystrokes per second over the last half second, from the engine's counter.
float live_rate() {
  static double t0 = -1;
  static uint64_t sent0 = 0;
  static float rate = 0;
  const double now = ImGui::GetTime();
  const uint64_t sent = g->engine.sent.load();
  if (t0 < 0 || now - t0 >= 0.5) {
    if (t0 >= 0) rate = static_cast<float>(static_cast<double>(sent - sent0) / (now - t0));
    t0 = now;
    sent0 = sent;
  }
  return g->engine.running.load() ? rate : 0.0f;
}

const char* tr(const char* en, const char* ru) { return ui::lang ? ru : en; }

void title_bar(float s) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 o = ImGui::GetWindowPos();
  const float w = ImGui::GetWindowWidth();
  ui::logo(dl, ImVec2(o.x + 24 * s, o.y + 16 * s), 15 * s, ui::kFg, false);
  ImGui::PushFont(ui::fonts[2], 15.0f);
  dl->AddText(ImVec2(o.x + 48 * s, o.y + 15 * s), ui::kFg, "ravek");
  ImGui::PopFont();
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(1, 1, 1, 0.04f));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(1, 1, 1, 0.09f));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(1, 1, 1, 0.14f));
  ImGui::SetCursorPos(ImVec2(w - 84 * s, 8 * s));
  if (ImGui::Button("_", ImVec2(32 * s, 30 * s))) ui::minimize();
  ImGui::SameLine(0, 8 * s);
  if (ImGui::Button("x", ImVec2(32 * s, 30 * s))) ui::close();
  ImGui::PopStyleColor(3);
}

void status(float s) {
  const bool running = g->engine.running.load();
  ImGui::SetCursorPos(ImVec2(48 * s, 120 * s));
  ImGui::PushFont(ui::fonts[3], 13.0f);
  ImGui::TextColored(ImColor(ui::kMute), "%s", running ? tr("RUNNING", "РАБОТАЕТ") : tr("IDLE", "ОЖИДАНИЕ"));
  ImGui::PopFont();
  ImGui::SetCursorPos(ImVec2(48 * s, 146 * s));
  ImGui::PushFont(ui::fonts[1], 64.0f);
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.0f", running ? live_rate() : g->kps);
  ImGui::TextUnformatted(rate);
  ImGui::PopFont();
  ImGui::SetCursorPos(ImVec2(48 * s, 236 * s));
  ImGui::TextColored(ImColor(ui::kMute), "KPS");
  live_rate();  // keep the sampler warm between runs

  const std::string start = ravek::key_name(g->start_key.load());
  const std::string spam = ravek::key_name(g->spam_key.load());
  const std::string hide = ravek::key_name(g->hide_key.load());
  ImGui::SetCursorPos(ImVec2(48 * s, 300 * s));
  if (g->toggle_mode.load())
    ImGui::Text(tr("Press %s to start or stop pressing %s.", "Нажмите %s, чтобы начать или остановить нажатия %s."),
                start.c_str(), spam.c_str());
  else
    ImGui::Text(tr("Hold %s to press %s.", "Удерживайте %s, чтобы нажимать %s."), start.c_str(), spam.c_str());
  ImGui::SetCursorPos(ImVec2(48 * s, 330 * s));
  ImGui::TextColored(ImColor(ui::kDim), tr("%s hides the window to the tray.", "%s прячет окно в трей."), hide.c_str());
  if (!g->notice.empty() && ui_time() < g->notice_until) {
    ImGui::SetCursorPos(ImVec2(48 * s, 380 * s));
    ImGui::TextUnformatted(g->notice.c_str());
  }
}

}  // namespace

void main_frame() {
  handle_events();
  if (g_save_later) {
    g_save_later = false;
    save_settings();
  }
  const float s = ui::scale();
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->Pos);
  ImGui::SetNextWindowSize(vp->Size);
  ImGui::Begin("##main", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilledMultiColor(vp->Pos, ImVec2(vp->Pos.x + vp->Size.x, vp->Pos.y + vp->Size.y),
                              IM_COL32(18, 18, 18, 255), IM_COL32(10, 10, 10, 255), IM_COL32(4, 4, 4, 255),
                              IM_COL32(8, 8, 8, 255));
  title_bar(s);
  status(s);
  ImGui::End();
}

}  // namespace rvapp
