// The Profiles page: the list of profiles (switch, add, delete), the current profile's
// name and figures, export and import through the file dialogs, and the reset with its
// confirmation. The operations themselves are profiles.cpp's; this page draws and calls.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app.h"
#include "app_settings.h"
#include "draw.h"
#include "hotkeys.h"
#include "keys.h"
#include "motion.h"
#include "page_engine.h"  // delivery_name
#include "profiles.h"
#include "scale.h"
#include "screens.h"
#include "theme.h"
#include "tunables.h"
#include "widgets.h"

namespace rvapp {
namespace {

constexpr float kGap = 12, kButtonH = 36;

// The name field's edit buffer.
char name_buf[48];
// The reset confirmation is showing.
bool confirm = false;

bool notice_showing() { return !g->notice.empty() && ui_time() < g->notice_until; }

// [PROFILES]

void profile_row(int index, float width) {
  const float s = ui::scale();
  const Profile& p = g->profiles[static_cast<size_t>(index)];
  const bool current = index == g->profile_index;
  ImGui::PushID(index);
  const ImVec2 a = ImGui::GetCursorScreenPos(), b{a.x + width, a.y + 56 * s};
  if (ImGui::InvisibleButton("##p", {width, 56 * s})) switch_profile(index);
  const bool hovered = ImGui::IsItemHovered();
  const float c = ui::anim(ImGui::GetID("##c"), current ? 1.0f : 0.0f, 12);
  const float h = ui::anim(ImGui::GetID("##h"), current && hovered ? 1.0f : 0.0f, 16);
  ImGui::PopID();

  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(a, b, ui::white(static_cast<int>((0.02f + 0.03f * h + 0.04f * c) * 255)), 10 * s);
  ui::border_rect(list, a, b, 10 * s, 0.1f + 0.25f * c);
  float text_right = b.x - 14 * s;
  if (current) {
    const float tw = ui::spaced(nullptr, ui::face(ui::Face::mono), 10, {}, ui::kFg, ui::tr("ACTIVE", "АКТИВЕН"));
    const float tx = b.x - 14 * s - tw;
    ui::spaced(list, ui::face(ui::Face::mono), 10, {tx, a.y + 11 * s}, ui::kFg, ui::tr("ACTIVE", "АКТИВЕН"));
    const ImVec2 dot{tx - 10 * s, a.y + 11 * s + 5 * s};
    ui::radial(list, dot, (6 + 4 * ui::pulse(1.1f)) * s, ui::white(140), 32);
    list->AddCircleFilled(dot, 2.5f * s, ui::white(0xff));
    text_right = dot.x - 10 * s;
  }
  const std::string summary = current ? profile_summary(g->settings) : p.summary;
  list->PushClipRect(a, {text_right, b.y}, true);
  list->AddText(ui::face(ui::Face::body), 14.5f * s, {a.x + 14 * s, a.y + 9 * s}, current ? ui::kFg : ui::kDim, p.name.c_str());
  list->PopClipRect();
  list->PushClipRect(a, {b.x - 14 * s, b.y}, true);
  list->AddText(ui::face(ui::Face::mono), 11.5f * s, {a.x + 14 * s, a.y + 32 * s}, current ? ui::kMute : ui::kDim, summary.c_str());
  list->PopClipRect();
}

void list_card(ImVec2 o, ImVec2 size) {
  const float s = ui::scale();
  ImGui::SetCursorScreenPos(o);
  const std::string count = std::to_string(g->profiles.size());
  const bool open = ui::begin_section(
      "plist", ui::tr("PROFILES", "ПРОФИЛИ"), size, count.c_str(), false,
      ui::tr("Each profile keeps its own keys, mode and speed. The look of the window is shared.",
             "У каждого профиля свои клавиши, режим и скорость. Вид окна общий для всех."));
  if (open) {
    const float x = o.x + 18 * s, w = size.x - 36 * s;
    const float buttons_y = o.y + size.y - (14 + kButtonH) * s;
    ImGui::SetCursorScreenPos({x, o.y + 50 * s});
    ImGui::BeginChild("##rows", {w, std::max(1.0f, buttons_y - 12 * s - (o.y + 50 * s))}, ImGuiChildFlags_None,
                      ImGuiWindowFlags_NoBackground);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 6 * s});  // between the rows
    for (int i = 0; i < static_cast<int>(g->profiles.size()); ++i) profile_row(i, ImGui::GetContentRegionAvail().x);
    ImGui::PopStyleVar();
    ui::section_child_fade();
    ImGui::EndChild();

    const float bw = (w - 10 * s) / 2;
    ImGui::SetCursorScreenPos({x, buttons_y});
    if (ui::button(ui::tr("+ New profile", "+ Новый профиль"), {bw, kButtonH * s})) {
      char name[64];
      std::snprintf(name, sizeof name, ui::tr("Profile %d", "Профиль %d"), static_cast<int>(g->profiles.size()) + 1);
      add_profile(name);
    }
    ImGui::SetCursorScreenPos({x + bw + 10 * s, buttons_y});
    if (ui::button(ui::tr("Delete", "Удалить"), {bw, kButtonH * s}, false,
                   g->profiles.size() > 1 && !macro_running()))
      delete_profile();
  }
  ui::end_section();
}

// [PROFILE]

void profile_card(ImVec2 o, ImVec2 size) {
  const float s = ui::scale();
  ImGui::SetCursorScreenPos(o);
  if (ui::begin_section("pset", ui::tr("PROFILE", "ПРОФИЛЬ"), size, "", false,
                        ui::tr("Profiles are setups for different Roblox games: keys, mode, speed and delivery mode.",
                               "Профили — настройки под разные игры в Roblox: клавиши, режим, скорость и режим "
                               "доставки."))) {
    const float field_w = std::min(220 * s, ImGui::GetContentRegionAvail().x * 0.6f);
    const float field_h = 14 * s + 2 * ImGui::GetStyle().FramePadding.y;
    ui::begin_row(ui::tr("Name", "Название"), field_w, field_h);
    ImGui::PushFont(ui::face(ui::Face::body), 14);
    if (row_input("##pname", ui::tr("Profile name", "Название профиля"), name_buf, sizeof name_buf,
                  current_profile_name().c_str(), field_w))
      rename_profile(name_buf);
    ImGui::PopFont();
    ui::end_row();
    ui::kv(ui::tr("Keys", "Клавиши"), binding_text().c_str());
    ui::kv(ui::tr("Speed", "Скорость"), kps_str(g->kps).c_str());
    ui::kv(ui::tr("Delivery", "Доставка"), delivery_name(g->delivery));
  }
  ui::end_section();
}

// [IMPORT / EXPORT]

void io_card(ImVec2 o, ImVec2 size) {
  const float s = ui::scale();
  ImGui::SetCursorScreenPos(o);
  if (ui::begin_section("pio", ui::tr("IMPORT / EXPORT", "ИМПОРТ / ЭКСПОРТ"), size)) {
    const float x = o.x + 18 * s, w = size.x - 36 * s, bw = (w - 10 * s) / 2;
    const float y = o.y + 50 * s;
    ImGui::SetCursorScreenPos({x, y});
    if (ui::button(ui::tr("Export…", "Экспорт…"), {bw, kButtonH * s})) open_dialog(true);
    ImGui::SetCursorScreenPos({x + bw + 10 * s, y});
    if (ui::button(ui::tr("Import…", "Импорт…"), {bw, kButtonH * s})) open_dialog(false);
    ImGui::SetCursorScreenPos({x, y + (kButtonH + 10) * s});
    para(ui::tr("An .ravek file holds the profile's keys, mode and speed. Share it or keep a backup.",
                "Файл .ravek хранит клавиши, режим и скорость профиля. Им можно поделиться или сохранить копию."),
         ui::kDim, 12.5f);
  }
  ui::end_section();
}

// [RESET SETTINGS]

void reset_buttons(ImVec2 o, ImVec2 size) {
  const float s = ui::scale();
  const bool running = macro_running();
  const float x = o.x + 18 * s, w = size.x - 36 * s;
  const float y = o.y + size.y - (14 + kButtonH) * s;
  if (running)
    label_at({x, y - 24 * s}, ui::tr("Stop the macro first.", "Сначала остановите макрос."), ui::kMute, 12.5f,
             ui::face(ui::Face::body));
  ImGui::SetCursorScreenPos({x, y});
  if (!confirm) {
    if (ui::button(ui::tr("Reset profile…", "Сбросить профиль…"), {w, kButtonH * s}, false, !running)) confirm = true;
    return;
  }
  const float bw = (w - 10 * s) / 2;
  if (ui::button(ui::tr("Cancel", "Отмена"), {bw, kButtonH * s})) confirm = false;
  ImGui::SetCursorScreenPos({x + bw + 10 * s, y});
  if (ui::button(ui::tr("Reset", "Сбросить"), {bw, kButtonH * s}, true)) {
    reset_profile();
    confirm = false;
    flash(ui::tr("Profile reset.", "Профиль сброшен."));
  }
}

void reset_card(ImVec2 o, ImVec2 size) {
  ImGui::SetCursorScreenPos(o);
  if (macro_running()) confirm = false;
  if (ui::begin_section("pdef", ui::tr("RESET SETTINGS", "СБРОС НАСТРОЕК"), size)) {
    if (confirm) {
      const std::string question =
          ui::lang ? "Сбросить профиль «" + current_profile_name() + "»?"
                   : "Reset the profile \"" + current_profile_name() + "\"?";
      para(question.c_str(), ui::kFg, 14);
    }
    para(ui::tr("Start and spam keys, mode, speed and Overdrive and the engine go back to the defaults. The look, "
                "sounds, overlay and calibration are shared and stay.",
                "Клавиши старта и спама, режим, скорость и Overdrive и движок вернутся к стандартным. Вид, звуки, "
                "оверлей и калибровка общие и не меняются."),
         ui::kDim, 12.5f);
    if (notice_showing()) para(g->notice.c_str(), ui::kFg, 12.5f);
    reset_buttons(o, size);
  }
  ui::end_section();
}

}  // namespace

void page_profiles() {
  const float s = ui::scale();
  const float w = C1.x - C0.x, h = C1.y - C0.y;
  const float left = std::floor(w / 2);
  list_card(C0, {left, h});
  const float x = C0.x + left + kGap * s, rw = w - left - kGap * s;
  profile_card({x, C0.y}, {rw, 200 * s});
  io_card({x, C0.y + (200 + kGap) * s}, {rw, 150 * s});
  const float ry = C0.y + (200 + 150 + 2 * kGap) * s;
  reset_card({x, ry}, {rw, C1.y - ry});
}

}  // namespace rvapp
