// The installer's window: a left panel saying what is installed or removed, a bottom bar
// with the version and the language switch, and a right column that walks through the
// stages: choose (or confirm), working, done, failed. Texts follow ui::lang every frame.
//
// [SECTION] drawing helpers
// [SECTION] fixed parts: left panel and bottom bar
// [SECTION] pages by stage
// [SECTION] frame
#include <cfloat>
#include <string>
#include <string_view>

#include "background.h"
#include "draw.h"
#include "host.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "install_rules.h"
#include "motion.h"
#include "setup_state.h"
#include "theme.h"
#include "tunables.h"
#include "widget_math.h"
#include "widgets.h"

namespace rvsetup {
namespace {

using ui::tr;

constexpr float kTitleH = 44, kLeftW = 290, kBarH = 46, kPad = 32;
constexpr float kButtonH = 44, kPrimaryW = 170, kSecondaryW = 130, kDonePrimaryW = 190, kGap = 10;


// [SECTION] drawing helpers

float s() { return ui::scale(); }

// Text in face `f` at `pt` points; wrapped at `wrap` pixels when > 0. Returns its height.
float put(ImDrawList* list, ui::Face f, float pt, ImVec2 pos, ImU32 colour, const std::string& text, float wrap = 0) {
  ImFont* font = ui::face(f);
  list->AddText(font, pt * s(), pos, colour, text.c_str(), nullptr, wrap);
  return font->CalcTextSizeA(pt * s(), FLT_MAX, wrap, text.c_str()).y;
}

// A title and its subtitle at (x, *y); *y moves below them.
void heading(ImDrawList* list, float x, float* y, const std::string& title, const std::string& sub, float w) {
  put(list, ui::Face::display, 21, {x, *y}, ui::kFg, title);
  const float h = sub.empty() ? 0 : put(list, ui::Face::body, 13, {x, *y + 38 * s()}, ui::kMute, sub, w);
  *y += 38 * s() + h + 18 * s();
}

// A labelled switch row at the cursor, `w` wide; the whole row flips the flag.
void option(const char* id, bool* flag, const std::string& label, const std::string& hint, float w) {
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const float h = (hint.empty() ? 34 : 50) * s();
  ImDrawList* list = ImGui::GetWindowDrawList();
  ImGui::PushID(id);
  if (ImGui::InvisibleButton("##row", {w - 48 * s(), h})) *flag = !*flag;
  // The toggle's centre is 17 px down: a lone label sits on it, a label with its hint
  // spans it.
  put(list, ui::Face::bold, 13.5f, {p.x, p.y + (hint.empty() ? 17 - 13.5f / 2 : 1) * s()}, ui::kFg, label);
  if (!hint.empty()) put(list, ui::Face::body, 12, {p.x, p.y + 21 * s()}, ui::kMute, hint);
  ImGui::SetCursorScreenPos({p.x + w - 40 * s(), p.y + 6 * s()});
  ui::toggle(id, flag);
  ImGui::PopID();
  ImGui::SetCursorScreenPos({p.x, p.y + h});
}

struct Column {
  float x0, x1, top, buttons_y;
  float width() const { return x1 - x0; }
};

Column column() {
  const ImVec2 d = ImGui::GetIO().DisplaySize;
  return {(kLeftW + kPad) * s(), d.x - kPad * s(), (kTitleH + 28) * s(), d.y - (kBarH + 26 + kButtonH) * s()};
}

// The row of buttons: primary first. Returns which was clicked: 1 primary, 2 secondary.
int buttons(const Column& c, const std::string& primary, float primary_w, const std::string& secondary,
            bool primary_enabled = true) {
  int hit = 0;
  ImGui::SetCursorScreenPos({c.x0, c.buttons_y});
  if (ui::button(primary.c_str(), {primary_w * s(), kButtonH * s()}, true, primary_enabled)) hit = 1;
  if (!secondary.empty()) {
    ImGui::SetCursorScreenPos({c.x0 + (primary_w + kGap) * s(), c.buttons_y});
    if (ui::button(secondary.c_str(), {kSecondaryW * s(), kButtonH * s()})) hit = 2;
  }
  return hit;
}

// [SECTION] fixed parts: left panel and bottom bar

void left_panel(ImDrawList* list) {
  const ImVec2 d = ImGui::GetIO().DisplaySize;
  const float x1 = kLeftW * s(), y0 = kTitleH * s(), y1 = d.y - kBarH * s();
  list->AddRectFilled({0, y0}, {x1, y1}, 0xaa050505);
  list->AddLine({x1 - 0.5f, y0}, {x1 - 0.5f, y1}, ui::kHairline);
  const float x = 34 * s();
  ui::logo(list, {x, (kTitleH + 38) * s()}, 50 * s(), ui::kFg, true);
  put(list, ui::Face::display, 30, {x, (kTitleH + 100) * s()}, ui::kFg, "ravek");
  put(list, ui::Face::body, 13.5f, {x, (kTitleH + 144) * s()}, ui::kMute,
      tr("Key spam macro for Windows", "Макрос спама клавиш для Windows"));
  ui::spaced(list, ui::face(ui::Face::mono), 10, {x, (kTitleH + 190) * s()}, ui::kDim,
             g_uninstall ? tr("REMOVES", "УДАЛЯЕТСЯ") : tr("INSTALLS", "УСТАНАВЛИВАЕТСЯ"));
  const char* about[3] = {
      tr("the launcher: news and updates", "лаунчер: новости и обновления"),
      tr("the macro and its interface", "макрос и его интерфейс"),
      tr("licences of bundled components", "лицензии сторонних компонентов"),
  };
  float y = (kTitleH + 190 + 24) * s();
  for (size_t i = 0; i < kFiles.size(); ++i, y += 46 * s()) {
    put(list, ui::Face::mono, 12, {x, y}, ui::kFg, kFiles[i].name);
    put(list, ui::Face::body, 12, {x, y + 18 * s()}, ui::kMute, about[i]);
  }
}

void bottom_bar(ImDrawList* list) {
  const ImVec2 d = ImGui::GetIO().DisplaySize;
  const float y0 = d.y - kBarH * s();
  list->AddRectFilled({0, y0}, d, ui::kStripPanel);
  list->AddLine({0, y0 + 0.5f}, {d.x, y0 + 0.5f}, ui::kHairline);
  const std::string info = std::string("v") + kVersion + "  ·  " +
                           (g_uninstall ? tr("uninstall", "удаление")
                                        : tr("per-user install, no admin rights",
                                             "установка для пользователя, без прав администратора"));
  ImFont* mono = ui::face(ui::Face::mono);
  const float th = mono->CalcTextSizeA(11 * s(), FLT_MAX, 0, info.c_str()).y;
  list->AddText(mono, 11 * s(), {24 * s(), y0 + (kBarH * s() - th) / 2}, ui::kDim, info.c_str());

  static const char* const kLangs[] = {"EN", "RU"};
  const float seg_h = 30 * s();  // the segmented control's own height
  ImGui::SetCursorScreenPos({d.x - (24 + 88) * s(), y0 + (kBarH * s() - seg_h) / 2});
  int lang = ui::lang ? 1 : 0;
  if (ui::segmented("lang", kLangs, 2, &lang)) {
    ui::lang = lang;
    g_lang_set = true;
  }
}

// [SECTION] pages by stage

void dir_card(const Column& c) {
  ImGui::SetCursorScreenPos({c.x0, ImGui::GetCursorScreenPos().y});
  if (ui::begin_card("dir", {c.width(), 120 * s()})) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float w = ImGui::GetContentRegionAvail().x;
    put(list, ui::Face::body, 13, p, ui::kMute, tr("Install folder", "Папка установки"));
    ImGui::SetCursorScreenPos({p.x, p.y + 24 * s()});
    ImGui::PushFont(ui::face(ui::Face::mono), 13);
    // One rounded outline (ours) over a rounded fill: the frame's own square border stays off.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {12 * s(), 11 * s()});
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 10 * s());
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
    // Away from the caret the field shows the end of the path, where the folder's name is,
    // behind an ellipsis; Dear ImGui's own text would be cut mid-character at the right.
    const bool editing = ImGui::GetActiveID() == ImGui::GetID("##dir");
    if (!editing) ImGui::PushStyleColor(ImGuiCol_Text, 0);
    ImGui::SetNextItemWidth(w - 130 * s());
    ImGui::InputText("##dir", g_dir, sizeof g_dir);
    if (!editing) ImGui::PopStyleColor();
    const bool focus = ImGui::IsItemActive();
    const ImVec2 f0 = ImGui::GetItemRectMin(), f1 = ImGui::GetItemRectMax();
    ImGui::PopStyleVar(3);
    ImGui::PopFont();
    if (!editing) {
      ImFont* mono = ui::face(ui::Face::mono);
      const float px = 13 * s();
      const auto width = [&](std::string_view t) { return mono->CalcTextSizeA(px, FLT_MAX, 0, t.data(), t.data() + t.size()).x; };
      const std::string_view text(g_dir);
      const char* const kEllipsis = "\xE2\x80\xA6";
      const float room = f1.x - f0.x - 24 * s();
      const size_t from = ui::elide_front(text, room, width(kEllipsis), width);
      const std::string shown = from == 0 ? std::string(text) : kEllipsis + std::string(text.substr(from));
      list->AddText(mono, px, {f0.x + 12 * s(), (f0.y + f1.y - px) / 2}, ui::kFg, shown.c_str());
    }
    ui::border_rect(list, f0, f1, 10 * s(), focus ? 0.5f : 0.18f);
    ImGui::SetCursorScreenPos({f1.x + 10 * s(), f0.y});
    if (ui::button(tr("Browse…", "Изменить…"), {120 * s(), f1.y - f0.y}, false, g_dlg_state == 0)) open_picker();
    const std::string size = tr("No admin rights needed · ", "Права администратора не нужны · ") +
                             std::to_string(install_mb(install_kb())) + tr(" MB", " МБ");
    put(list, ui::Face::body, 12, {p.x, f1.y + 2 * s() + 6 * s()}, ui::kDim, size);
  }
  ui::end_card();
}

void page_choose_install(ImDrawList* list, const Column& c) {
  float y = c.top;
  const bool installed = !g_old_dir.empty();
  heading(list, c.x0, &y, installed ? tr("Update ravek", "Обновление ravek") : tr("Install ravek", "Установка ravek"),
          installed ? tr("Installed: v", "Установлена версия v") + g_old_ver +
                          tr(". Your settings and profiles stay as they are.",
                             ". Ваши настройки и профили останутся как есть.")
                    : tr("ravek will be installed for your Windows user.",
                         "ravek будет установлен для вашего пользователя Windows."),
          c.width());
  ImGui::SetCursorScreenPos({c.x0, y});
  dir_card(c);
  const float opt_y = ImGui::GetItemRectMax().y + 16 * s();
  ImGui::SetCursorScreenPos({c.x0 + 4 * s(), opt_y});
  option("##desk", &g_desktop, tr("Desktop shortcut", "Ярлык на рабочем столе"), "", c.width() - 8 * s());
  ImGui::SetCursorScreenPos({c.x0 + 4 * s(), ImGui::GetCursorScreenPos().y});
  option("##run", &g_launch, tr("Start ravek when done", "Запустить ravek после установки"), "", c.width() - 8 * s());
  const int hit = buttons(c, installed ? tr("Update", "Обновить") : tr("Install", "Установить"), kPrimaryW,
                          tr("Cancel", "Отмена"), g_dlg_state == 0);
  if (hit == 1) start_job();
  if (hit == 2) ui::close();
}

void page_choose_uninstall(ImDrawList* list, const Column& c) {
  float y = c.top;
  heading(list, c.x0, &y, tr("Uninstall ravek", "Удаление ravek"), tr("From ", "Из папки ") + g_done_dir, c.width());
  ImGui::SetCursorScreenPos({c.x0 + 4 * s(), y});
  option("##wipe", &g_wipe, tr("Also delete settings and profiles", "Удалить и настройки с профилями"),
         "%APPDATA%\\ravek", c.width() - 8 * s());
  const float note_y = ImGui::GetCursorScreenPos().y + 8 * s();
  put(list, ui::Face::body, 12.5f, {c.x0 + 4 * s(), note_y}, ui::kMute,
      g_wipe ? tr("Your settings and profiles will be deleted for good.",
                  "Ваши настройки и профили будут удалены безвозвратно.")
             : tr("Kept: reinstall later and everything is as it was.",
                  "Останутся: после переустановки всё будет как было."),
      c.width() - 8 * s());
  const int hit = buttons(c, tr("Uninstall", "Удалить"), kPrimaryW, tr("Cancel", "Отмена"));
  if (hit == 1) start_job();
  if (hit == 2) ui::close();
}

void page_working(ImDrawList* list, const Column& c) {
  float y = c.top;
  if (g_update)
    heading(list, c.x0, &y, tr("Updating ravek…", "Обновляем ravek…"),
            "v" + g_old_ver + "  →  v" + kVersion, c.width());
  else if (g_uninstall)
    heading(list, c.x0, &y, tr("Removing…", "Удаляем…"), g_done_dir, c.width());
  else
    heading(list, c.x0, &y, tr("Installing…", "Устанавливаем…"), g_done_dir, c.width());
  const float p = ui::anim(ImGui::GetID("##prog"), g_progress.load(), 10);
  list->AddRectFilled({c.x0, y}, {c.x1, y + 6 * s()}, ui::kHairline, 3 * s());
  if (p > 0) list->AddRectFilled({c.x0, y}, {c.x0 + c.width() * p, y + 6 * s()}, ui::white(0xe5), 3 * s());
}

void page_done(ImDrawList* list, const Column& c) {
  float y = c.top;
  if (g_uninstall) {
    heading(list, c.x0, &y, tr("ravek is removed", "ravek удалён"),
            g_wipe ? tr("Its settings and profiles are deleted too.", "Его настройки и профили тоже удалены.")
                   : tr("Your settings and profiles stay in %APPDATA%\\ravek.",
                        "Ваши настройки и профили остались в %APPDATA%\\ravek."),
            c.width());
    if (buttons(c, tr("Close", "Закрыть"), kPrimaryW, "")) ui::close();
    return;
  }
  if (g_update) {
    heading(list, c.x0, &y, tr("ravek is updated", "ravek обновлён"), std::string("v") + kVersion, c.width());
    return;
  }
  heading(list, c.x0, &y, tr("ravek is installed", "ravek установлен"), g_done_dir, c.width());
  const std::string note = tr("Shortcut in the Start menu", "Ярлык в меню «Пуск»") +
                           std::string(g_desktop ? tr(" and on the desktop.", " и на рабочем столе.") : ".") +
                           tr(" Remove it in Windows Settings → Apps.", " Удалить — в Параметрах Windows → Приложения.");
  put(list, ui::Face::body, 13, {c.x0, y}, ui::kMute, note, c.width());
  // With "Start ravek when done" the start is offered first, and closing stays possible.
  const int hit = buttons(c, g_launch ? tr("Start ravek", "Запустить ravek") : tr("Close", "Закрыть"), kDonePrimaryW,
                          g_launch ? tr("Close", "Закрыть") : "");
  if (hit == 1 && g_launch) launch_app();
  if ((hit == 1 && !g_launch) || hit == 2) ui::close();
}

void page_failed(ImDrawList* list, const Column& c) {
  float y = c.top;
  heading(list, c.x0, &y,
          g_uninstall ? tr("Couldn't uninstall", "Не удалось удалить")
          : g_update  ? tr("Couldn't update", "Не удалось обновить")
                      : tr("Couldn't install", "Не удалось установить"),
          error_message(g_error), c.width());
  const int hit = buttons(c, tr("Retry", "Повторить"), kPrimaryW, g_update ? tr("Close", "Закрыть") : tr("Back", "Назад"));
  if (hit == 1) start_job();
  if (hit == 2 && g_update) ui::close();
  if (hit == 2 && !g_update) g_stage = kChoosing;
}

// [SECTION] frame

// What the picker and the job left for this frame.
void take_results() {
  if (g_dlg_state == 2) {
    g_dlg_state = 0;
    if (!g_dlg_path.empty()) set_dir(picked_folder(g_dlg_path));
  }
  if (g_job == 2) {
    g_job = 0;
    g_stage = g_error ? kFailed : kDone;
    if (!g_error && g_update) launch_app();
  }
}

}  // namespace

void frame() {
  take_results();
  // The souls of ui::look (start-up forces the kind), answering this frame's clicks and keys.
  ui::react_imgui_input();
  ui::draw_background();
  ui::begin_root_window();
  // The title names what the page does: an installer run over an installed copy updates it.
  const bool updating = g_update || (!g_uninstall && !g_old_dir.empty());
  ui::title_bar(kTitleH, g_uninstall ? tr("Uninstall", "Удаление") : updating ? tr("Update", "Обновление")
                                                                          : tr("Setup", "Установка"));
  ImDrawList* list = ImGui::GetWindowDrawList();
  left_panel(list);
  bottom_bar(list);
  const Column c = column();
  switch (g_stage) {
    case kChoosing: g_uninstall ? page_choose_uninstall(list, c) : page_choose_install(list, c); break;
    case kWorking: page_working(list, c); break;
    case kDone: page_done(list, c); break;
    default: page_failed(list, c); break;
  }
  ImGui::End();
}

}  // namespace rvsetup
