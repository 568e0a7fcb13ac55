// The Tools page: the side features around the macro. Left: the mouse lock, the Roblox-only
// guard and the window's own behaviour (always on top, hidden from capture); right: the
// sounds (switches, macro sound mode, pack with a preview, volume). Each control changes one
// setting, applies it and saves.
#include <algorithm>
#include <cmath>
#include <string>

#include "app.h"
#include "app_settings.h"
#include "host.h"
#include "hotkeys.h"
#include "keys.h"
#include "macro_sounds.h"
#include "scale.h"
#include "screens.h"
#include "theme.h"
#include "widgets.h"

namespace rvapp {
namespace {

constexpr float kGap = 12;
constexpr double kPreviewEvery = 0.15;  // seconds between volume previews

// ImGui time of the last volume preview.
double last_preview = -1;

struct PackName {
  const char* en;
  const char* ru;
  const char* sw;  // the switch it sounds like
};
constexpr PackName kPacks[10] = {
    {"Creamy", "Кремовые", "NK Cream"},           {"Thock", "Thock", "Holy Panda"},
    {"Clicky", "Щелчки", "Cherry MX Blue"},       {"Classic", "Обычные", "Cherry MX Brown"},
    {"Soft", "Мягкие", "Topre"},                  {"Crisp", "Звонкие", "Kailh Box Turquoise"},
    {"Linear", "Линейные", "Cherry MX Red"},      {"Deep", "Глубокие", "Cherry MX Black"},
    {"Oreo", "Oreo", "EG Oreo"},                  {"Crystal", "Хрустальные", "EG Crystal Purple"},
};

// A row with a switch on `*value`; true when flipped.
bool toggle_row(const char* label, const char* help, const char* id, bool* value) {
  const float s = ui::scale();
  ui::begin_row(label, 40 * s, 22 * s, help);
  const bool flipped = ui::toggle(id, value);
  ui::end_row();
  return flipped;
}

// The same for a flag other threads read.
bool toggle_row(const char* label, const char* help, const char* id, std::atomic<bool>* value) {
  bool v = *value;
  if (!toggle_row(label, help, id, &v)) return false;
  *value = v;
  return true;
}

// [SECTION] lock mouse

std::string release_text() {
  const uint16_t key = g->lock_key;
  std::string t = key == kKeyEscape || key == kKeyF2
                      ? ui::tr("Release: Esc or F2", "Выключение: Esc или F2")
                      : ui::tr("Release: Esc, F2 or ", "Выключение: Esc, F2 или ") + ravek::key_name(key);
  t += g->only_roblox ? ui::tr(". Roblox only: lets go by itself when you switch windows.",
                               ". Только в Roblox: при переключении окна отпускается само.")
                      : ui::tr(". Works in any window.", ". Работает в любом окне.");
  return t;
}

}  // namespace

// The badge says whether the mouse is locked now; the toggle below says whether the key may
// lock it.
const char* lock_badge(bool enabled, bool locked) {
  if (!enabled) return ui::tr("DISABLED", "ОТКЛЮЧЁН");
  return locked ? ui::tr("LOCKED NOW", "ЗАФИКСИРОВАНА") : ui::tr("NOT LOCKED", "НЕ ЗАФИКСИРОВАНА");
}

namespace {

void lock_card(ImVec2 o, ImVec2 size) {
  const bool locked = g->mouse_locked;
  const char* status = lock_badge(g->lock_on, locked);
  ImGui::SetCursorScreenPos(o);
  if (ui::begin_section("lock", "LOCK MOUSE", size, status, locked,
                        ui::tr("Pins the cursor to the centre of the screen and holds RMB, so the Roblox camera "
                               "turns with the mouse.",
                               "Фиксирует курсор в центре экрана и зажимает RMB — камера в Roblox поворачивается "
                               "мышью."))) {
    if (toggle_row("Lock mouse",
                   ui::tr("Off: the key does nothing and Lock mouse is gone from the overlay.",
                          "Выкл: клавиша ничего не делает, Lock mouse пропадает из оверлея."),
                   "##lockon", &g->lock_on)) {
      if (!g->lock_on) {
        if (g_hooks.lock_mouse)
          g_hooks.lock_mouse(false);
        else
          release_lock();
      }
      save_settings();
    }
    const std::string name = ravek::key_name(g->lock_key);
    ui::begin_row(ui::tr("Key", "Клавиша"), key_box_width(name.c_str()), 36 * ui::scale(),
                  ui::tr("Press it in Roblox to lock; press it again, Esc or F2 to release.",
                         "Нажмите в Roblox, чтобы включить; ещё раз, Esc или F2 — выключить."));
    if (ui::key_box("##lock", name.c_str(), g->rebinding == kRebindLock)) rebind(kRebindLock);
    ui::end_row();
    para(release_text().c_str(), ui::kDim, 12.5f);
    if (g->rebinding != kRebindNone) para(hint_text().c_str(), ui::kFg, 12.5f);
  }
  ui::end_section();
}

// [SECTION] only Roblox

void roblox_card(ImVec2 o, ImVec2 size) {
  const bool running = g->roblox_running;
  ImGui::SetCursorScreenPos(o);
  if (ui::begin_section("roblox", ui::tr("ONLY ROBLOX", "ТОЛЬКО ROBLOX"), size,
                        running ? ui::tr("RUNNING", "ЗАПУЩЕН") : ui::tr("NOT RUNNING", "НЕ ЗАПУЩЕН"), running)) {
    if (toggle_row(ui::tr("Only in Roblox", "Только в Roblox"),
                   ui::tr("On: spam and Lock mouse stop when you switch away from Roblox. Off: the hotkeys work "
                          "in any window.",
                          "Вкл: спам и Lock mouse выключаются, когда вы уходите из Roblox. Выкл: горячие клавиши "
                          "работают в любом окне."),
                   "##only", &g->only_roblox))
      save_settings();
    para(g->only_roblox ? ui::tr("Spam and Lock mouse work only while the Roblox window is active. The bar on the "
                                 "Macro page works without Roblox, for a quick test.",
                                 "Спам и Lock mouse работают, только когда активно окно Roblox. Полоса на странице "
                                 "«Макрос» работает и без Roblox — для проверки.")
                        : ui::tr("Spam and Lock mouse work in any window: careful, the start key works while you "
                                 "type too.",
                                 "Спам и Lock mouse работают в любом окне: осторожно, клавиша старта сработает и "
                                 "при наборе текста."),
         ui::kDim, 12.5f);
  }
  ui::end_section();
}

// [SECTION] window

void window_card(ImVec2 o, ImVec2 size) {
  ImGui::SetCursorScreenPos(o);
  if (ui::begin_section("win", ui::tr("WINDOW", "ОКНО"), size, "", false,
                        ui::tr("The hide key and its animation are on the Overlay tab.",
                               "Клавиша скрытия и её анимация — на вкладке «Оверлей»."))) {
    if (toggle_row(ui::tr("Always on top", "Поверх других окон"),
                   ui::tr("ravek stays above every other window, the game too (unless the game runs in exclusive "
                          "fullscreen).",
                          "ravek всегда остаётся над остальными окнами, в том числе над игрой (если она не в "
                          "эксклюзивном полноэкранном режиме)."),
                   "##top", &g->topmost)) {
      ui::set_topmost(g->topmost);
      save_settings();
    }
    if (toggle_row(ui::tr("Hide from capture", "Скрыть от записи"),
                   ui::tr("Stream proof. OBS, Discord and screenshots don't see the window; it stays on your screen.",
                          "Stream proof. OBS, Discord и скриншоты не видят окно, на вашем экране оно остаётся."),
                   "##sp", &g->stream_proof)) {
      ui::set_stream_proof(g->stream_proof);
      save_settings();
    }
  }
  ui::end_section();
}

// [SECTION] sounds

void sound_switches() {
  const float s = ui::scale();
  if (toggle_row(ui::tr("In the window", "В окне"),
                 ui::tr("Clicks and typing in the ravek window.", "Клики и набор текста в окне ravek."), "##snd",
                 &g->sounds))
    save_settings();
  if (toggle_row(ui::tr("While the macro runs", "При работе макроса"),
                 ui::tr("Keyboard sounds while the macro runs, even with ravek hidden: the spam key's sound (a letter, "
                        "Space, Enter, Shift...). The mode is below, the pack and volume under it.",
                        "Звуки клавиатуры, пока работает макрос, даже когда ravek скрыт: звучит клавиша спама (буква, "
                        "пробел, Enter, Shift…). Режим — ниже, набор и громкость — под ним."),
                 "##msnd", &g->macro_sounds))
    save_settings();
  const char* modes[] = {ui::tr("Typing", "Тайпинг"), ui::tr("Real speed", "Реальная скорость")};
  ui::begin_row(ui::tr("Macro sound", "Звук макроса"), seg_width(modes, 2), 32 * s,
                ui::tr("Typing: as if someone types, faster as the macro speeds up. Real speed: a sound for every "
                       "keystroke, but at most 15 a second: faster is just hard on the ears.",
                       "Тайпинг: будто печатает человек, чем быстрее макрос, тем быстрее печать. Реальная скорость: "
                       "звук на каждое нажатие, но не чаще 15 в секунду — быстрее только режет уши."));
  int mode = g->macro_sound_mode != 0 ? 1 : 0;
  if (ui::segmented("smode", modes, 2, &mode)) {
    g->macro_sound_mode = mode;
    save_settings();
  }
  ui::end_row();
  if (toggle_row(ui::tr("Physical keyboard", "Физическая клавиатура"),
                 ui::tr("Your own key presses play the pack below, in any window, on top of your keyboard's real "
                        "sound. The macro's keystrokes are not voiced.",
                        "Ваши нажатия на клавиатуре озвучиваются набором ниже в любом окне, поверх настоящего звука "
                        "клавиатуры. Нажатия макроса не озвучиваются."),
                 "##ksnd", &g->key_sounds))
    save_settings();
}

void choose_pack(int pack) {
  g->sound_pack = pack;
  save_settings();
  preview_pack(pack);
}

void pack_rows() {
  const float s = ui::scale();
  const ImVec2 o = ImGui::GetCursorScreenPos();
  const float w = ImGui::GetContentRegionAvail().x;
  const int cur = std::clamp(g->sound_pack, 0, 9);
  label_at({o.x, o.y + 8 * s}, ui::tr("Pack", "Набор"), ui::kMute, 14, ui::face(ui::Face::body));
  label_at({o.x + 64 * s, o.y + 9 * s}, kPacks[cur].sw, ui::kDim, 12.5f, ui::face(ui::Face::body));
  for (int row = 0; row < 2; ++row) {
    const char* labels[5];
    for (int i = 0; i < 5; ++i) labels[i] = ui::tr(kPacks[row * 5 + i].en, kPacks[row * 5 + i].ru);
    int sel = cur / 5 == row ? cur % 5 : -1;
    at(o.x, o.y + (32.0f + 40.0f * static_cast<float>(row)) * s);
    // The pack already chosen previews again when clicked: the player wants to hear it.
    int hit = -1;
    ui::segmented(row == 0 ? "pack" : "pack2", labels, 5, &sel, 0, w, &hit);
    if (hit >= 0) choose_pack(row * 5 + hit);
  }
  at(o.x, o.y + (40 + 40 + 32 - 8 + kGap) * s);
}

void volume_row() {
  float vol = g->sound_vol;
  if (num_slider(ui::tr("Volume", "Громкость"), nullptr, "##vol", &vol, 0, 1, 0.5f, "%", 100, false, 170)) {
    g->sound_vol = vol;
    const double now = ImGui::GetTime();
    if (last_preview < 0 || now - last_preview > kPreviewEvery) {
      last_preview = now;
      preview_volume(vol);
    }
  }
}

void sounds_card(ImVec2 o, ImVec2 size) {
  ImGui::SetCursorScreenPos(o);
  if (ui::begin_section("snd", ui::tr("SOUNDS", "ЗВУКИ"), size)) {
    sound_switches();
    pack_rows();
    volume_row();
  }
  ui::end_section();
}

}  // namespace

void page_tools() {
  const float s = ui::scale();
  const float w = C1.x - C0.x, h = C1.y - C0.y;
  const float left = std::floor((w - kGap * s) / 2);
  lock_card(C0, {left, 188 * s});
  roblox_card({C0.x, C0.y + (188 + kGap) * s}, {left, 148 * s});
  const float wy = C0.y + (188 + 148 + 2 * kGap) * s;
  window_card({C0.x, wy}, {left, C1.y - wy});
  sounds_card({C0.x + left + kGap * s, C0.y}, {w - left - kGap * s, h});
}

}  // namespace rvapp
