// The About page ("Account" in the sidebar): the version and how updates come, the Discord
// presence switch with its connection state, the way back to the launcher, and the
// diagnostics a player copies into a bug report.
#include <string>

#include "app.h"
#include "app_settings.h"
#include "diagnostics.h"
#include "host.h"
#include "hotkeys.h"
#include "launcher_link.h"
#include "scale.h"
#include "screens.h"
#include "service_update.h"
#include "theme.h"
#include "widgets.h"

namespace rvapp {

const char* discord_state() {
  if (!g->discord_rpc) return ui::tr("Off", "Выкл");
  return g->discord.connected ? ui::tr("Connected", "Подключён") : ui::tr("Not running", "Не запущен");
}

namespace {

void open_launcher_clicked() {
  ui::pass_rect();  // the launcher opens out of this window
  if (const unsigned long pid = open_launcher()) {
    ui::transition_out(pid);
    return;
  }
  flash(ui::tr("ravek.exe not found next to this app.", "ravek.exe не найден рядом с приложением."));
}

void copy_diagnostics_clicked() {
  if (g_hooks.copy_text && g_hooks.copy_text(diagnostics_report()))
    flash(ui::tr("Diagnostics copied: paste them into your bug report.",
                 "Диагностика скопирована: вставьте её в сообщение об ошибке."));
  else
    flash(ui::tr("Could not copy the diagnostics.", "Не удалось скопировать диагностику."));
}

}  // namespace

void page_account() {
  const float s = ui::scale();
  const bool notice = !g->notice.empty() && ui_time() < g->notice_until;
  ImGui::SetCursorScreenPos(C0);
  if (ui::begin_section("about", ui::tr("ABOUT", "О ПРОГРАММЕ"), {C1.x - C0.x, (notice ? 296 : 272) * s})) {
    ui::kv(ui::tr("Version", "Версия"), std::string(ravek::kBuildVersion).c_str());
    ui::kv(ui::tr("Updates", "Обновления"), ui::tr("Through the launcher", "Через лаунчер"));
    ui::begin_row(ui::tr("Status in Discord", "Статус в Discord"), 40 * s, 22 * s,
                  ui::tr("Shows \"Playing RAVEK\" in your Discord profile, with the speed while the macro runs.",
                         "Показывает «Играет в RAVEK» в вашем профиле Discord и скорость, пока работает макрос."));
    if (ui::toggle("##rpc", &g->discord_rpc)) save_settings();
    ui::end_row();
    const bool connected = g->discord_rpc && g->discord.connected;
    ui::kv("Discord", discord_state(), connected ? ui::kFg : ui::kMute);
    if (notice) para(g->notice.c_str(), ui::kFg, 12.5f);
    ImGui::Dummy({0, 14 * s});
    const ImVec2 row = ImGui::GetCursorScreenPos();
    if (ui::button(ui::tr("Open launcher", "Открыть лаунчер"), {190 * s, 36 * s})) open_launcher_clicked();
    ImGui::SetCursorScreenPos({row.x + 202 * s, row.y});
    if (ui::button(ui::tr("Copy diagnostics", "Скопировать диагностику"), {230 * s, 36 * s})) copy_diagnostics_clicked();
  }
  ui::end_section();
}

}  // namespace rvapp
