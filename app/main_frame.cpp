// The main window's frame. For now a compact status screen: the product name, the live
// state and rate, and the keys in use; the pages arrive with their own modules.
#include "main_frame.h"

#include <cstdio>
#include <ctime>
#include <string>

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

const char* state_text(bool running) {
  if (g->macro_off) return tr("MACRO OFF BY ADMIN", "МАКРОС ОТКЛЮЧЁН АДМИНИСТРАТОРОМ");
  return running ? tr("RUNNING", "РАБОТАЕТ") : tr("IDLE", "ОЖИДАНИЕ");
}

void status(float s) {
  const bool running = g->engine.running.load();
  ImGui::SetCursorPos(ImVec2(48 * s, 120 * s));
  ImGui::PushFont(ui::fonts[3], 13.0f);
  ImGui::TextColored(ImColor(ui::kMute), "%s", state_text(running));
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

// "Since 14:05 · 03.11.2026  ·  ", or nothing when the service gave no time.
std::string since_text() {
  if (g->macro_off_at == 0) return {};
  const std::time_t t = static_cast<std::time_t>(g->macro_off_at);
  std::tm local{};
  if (localtime_s(&local, &t) != 0) return {};
  // NOTE: the separator is kept out of the strftime pattern, which is read as bytes of
  //       the C runtime's locale, not as UTF-8.
  char clock[16], date[16];
  if (std::strftime(clock, sizeof clock, "%H:%M", &local) == 0 ||
      std::strftime(date, sizeof date, "%d.%m.%Y", &local) == 0)
    return {};
  return std::string(tr("Since ", "С ")) + clock + " · " + date + "  ·  ";
}

// The service's switch-off notice: a modal layer below the title bar until dismissed
// with the button, Escape or Enter. The header keeps the state while it lasts.
void macro_off_notice(float s) {
  if (!g->macro_off_popup || !g->macro_off) return;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const float top = 46 * s;
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x, vp->Pos.y + top));
  ImGui::SetNextWindowSize(ImVec2(vp->Size.x, vp->Size.y - top));
  ImGui::SetNextWindowFocus();
  ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 170));
  ImGui::Begin("##macro_off", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  ImGui::PopStyleColor();
  const float card_w = 470 * s;
  const float x = (vp->Size.x - card_w) / 2;
  ImGui::SetCursorPos(ImVec2(x, 140 * s));
  ImGui::BeginGroup();
  ImGui::PushTextWrapPos(x + card_w);
  ImGui::TextColored(ImColor(ui::kMute), "%s", tr("NOTICE FROM RAVEK", "УВЕДОМЛЕНИЕ RAVEK"));
  ImGui::PushFont(ui::fonts[2], 21.0f);
  ImGui::TextUnformatted(tr("The macro is turned off", "Макрос временно отключён"));
  ImGui::PopFont();
  ImGui::TextColored(ImColor(ui::kMute), "%s", tr("REASON", "ПРИЧИНА"));
  ImGui::TextWrapped("%s", g->macro_reason.empty() ? tr("No reason given.", "Причина не указана.")
                                                    : g->macro_reason.c_str());
  const std::string line = since_text() + tr("Spam and Lock mouse are off until it is turned back on.",
                                             "Спам и Lock mouse не работают, пока его не включат.");
  ImGui::TextColored(ImColor(ui::kMute), "%s", line.c_str());
  ImGui::PopTextWrapPos();
  ImGui::SetCursorPosX(x + card_w - 150 * s);
  const bool dismiss = ImGui::Button(tr("Got it", "Понятно"), ImVec2(150 * s, 40 * s)) ||
                       ImGui::IsKeyPressed(ImGuiKey_Escape) || ImGui::IsKeyPressed(ImGuiKey_Enter);
  ImGui::EndGroup();
  ImGui::End();
  if (dismiss) g->macro_off_popup = false;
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
  macro_off_notice(s);
}

}  // namespace rvapp
