// The Macro page: what the macro does right now (the accepted rate and the binding), its
// everyday controls (start key, spam key, hold or toggle, speed) and the run button that
// starts the macro from the window itself.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "app.h"
#include "app_settings.h"
#include "curve_edit.h"
#include "draw.h"
#include "hotkeys.h"
#include "keys.h"
#include "motion.h"
#include "profiles.h"
#include "scale.h"
#include "screens.h"
#include "theme.h"
#include "tunables.h"
#include "widgets.h"

namespace rvapp {
namespace {

// The speed field's edit buffer.
char kps_buf[16];

float accepted_rate() { return lab_avg(g->lab_seen, 5); }

void live_card(ImVec2 size) {
  const bool live = g->engine.running || g->calibrating;
  const bool open = ui::begin_section(
      "live", ui::tr("LIVE OUTPUT", "ВЫВОД"), size, state_text(), live,
      ui::tr("Measured from raw input: keystrokes that actually reached Windows, the same events a game sees.",
             "Замер по Raw Input: нажатия, которые реально дошли до Windows, — то же, что видит игра."));
  if (open) {
    const float s = ui::scale();
    const float accepted = accepted_rate();
    const float shown = shown_accepted();
    float fill = std::min(accepted / std::max(g->kps, 1.0f), 1.0f);
    if (accepted <= 1 && !g->engine.running) fill = 0;
    fill = ui::anim(ImGui::GetID("##ring_f"), fill, 6);

    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const ImVec2 p = ImGui::GetCursorScreenPos();
    constexpr float kLink = 32, kLinkGap = 12;
    constexpr float kRows = 5 * 32 + 30 + kLinkGap + kLink;
    const float radius = std::max(70 * s, std::min(0.4f * avail.x, (avail.y - kRows * s) / 2));
    const std::string big = ui::fmt_int(std::lround(shown));
    ui::ring({p.x + avail.x / 2, p.y + radius}, radius, fill, big.c_str(),
             ui::tr("KPS accepted", "KPS принято"));
    ImGui::SetCursorScreenPos({p.x, p.y + 2 * radius + 30 * s});

    const float sent = lab_avg(g->lab_sent, 5);
    // While a lowered limit holds the engine below the chosen speed, both show.
    std::string speed = kps_str(g->kps);
    if (const float run = run_kps(); run < g->kps) speed += ui::tr(" · now ", " · сейчас ") + kps_str(run);
    ui::kv(ui::tr("Selected speed", "Выбранная скорость"), speed.c_str(), ui::kFg);
    ui::kv(ui::tr("Windows accepted", "Принято Windows"), kps_str(shown).c_str(), ui::kFg);
    ui::kv(ui::tr("Sent", "Отправлено"), kps_str(sent).c_str(), ui::kMute);
    ui::kv(ui::tr("Efficiency", "Эффективность"), sent > 1 ? pct(accepted / sent).c_str() : "—",
           ui::kMute);
    ui::kv(ui::tr("Binding", "Привязка"), binding_text().c_str(), ui::kFg);
    // The Input Lab sits behind this card: the same figures over the last seconds.
    at(p.x, ImGui::GetCursorScreenPos().y + kLinkGap * s);
    if (subpage_link("##lab_go", "Input Lab", ui::tr("sent and accepted, last 10 s", "отправлено и принято, 10 с"),
                     avail.x, kLink * s))
      g->page = kPageInputLab;
  }
  ui::end_section();
}

void key_row(const char* label, const char* help, const char* id, uint16_t key, int target) {
  const std::string name = ravek::key_name(key);
  ui::begin_row(label, key_box_width(name.c_str()), 36 * ui::scale(), help);
  if (ui::key_box(id, name.c_str(), g->rebinding == target)) rebind(target);
  ui::end_row();
}

void mode_row() {
  const float s = ui::scale();
  const char* labels[] = {ui::tr("Hold", "Удержание"), ui::tr("Toggle", "Переключение")};
  ui::begin_row(ui::tr("Mode", "Режим"), seg_width(labels, 2), 32 * s,
                ui::tr("Hold: runs while the start key is held. Toggle: one press starts, the next one stops.",
                       "Удержание: работает, пока зажата клавиша старта. Переключение: одно нажатие "
                       "запускает, следующее останавливает."));
  int mode = g->toggle_mode ? 1 : 0;
  if (ui::segmented("mode", labels, 2, &mode)) set_toggle_mode(mode == 1);
  ui::end_row();
}

void speed_row() {
  const float s = ui::scale();
  const int def = std::min(limit(), 100);
  const bool show_reset = std::lround(g->kps) != def;
  const float field_h = 14.5f * s + 2 * ImGui::GetStyle().FramePadding.y;
  constexpr float kField = 110, kResetSlot = 14 + 20;
  ui::begin_row(ui::tr("Speed", "Скорость"), (kField + kResetSlot) * s, field_h,
                ui::tr("Type a number and press Enter, or drag the slider. The slider ends at the limit "
                       "found for your PC.",
                       "Введите число и нажмите Enter или перетащите ползунок. Ползунок заканчивается на "
                       "лимите, найденном для вашего ПК."));
  const ImVec2 p = ImGui::GetCursorScreenPos();
  // The field ends on the card's right edge like every other control and never moves under
  // the pointer: the reset button comes and goes in the slot on its left.
  at(p.x + kResetSlot * s, p.y);
  const std::string current = std::to_string(std::lround(g->kps));
  ImGui::PushFont(ui::face(ui::Face::mono), 14.5f);
  if (row_input("##kpsin", "KPS", kps_buf, sizeof kps_buf, current.c_str(), kField * s)) {
    if (const auto typed = parse_speed_field(kps_buf)) {
      g->kps = std::min(static_cast<float>(*typed), static_cast<float>(limit()));
      apply_kps();
    }
  }
  ImGui::PopFont();
  if (show_reset) {
    const std::string tip = ui::fmt_int(def) + " KPS";
    if (reset_button("##kpsr", {p.x + 10 * s, p.y + field_h / 2}, tip.c_str())) {
      g->kps = static_cast<float>(def);
      apply_kps();
      save_settings();
    }
  }
  ui::end_row();
  float v = g->kps;
  if (ui::slider("##kps", &v, 10, static_cast<float>(limit()), ImGui::GetContentRegionAvail().x)) {
    g->kps = v;
    apply_kps();
  }
}

// The way to the Speed curve sub-page, naming what the curve does now.
void curve_row() {
  const float s = ui::scale();
  const char* state = g->curve.enabled ? preset_name(g->curve_preset) : ui::tr("Off", "Выкл");
  const char* label = ui::tr("Speed curve", "Кривая скорости");
  const char* help = ui::tr("Lets the speed follow a curve over time or over the press count. Opens its page.",
                            "Скорость может идти по кривой во времени или по числу нажатий. Открывает её страницу.");
  ImFont* body = ui::face(ui::Face::body);
  const float link_w = std::max(110.0f * s, body->CalcTextSizeA(13.5f * s, FLT_MAX, 0, state).x + 36 * s);
  ui::begin_row(label, link_w, 30 * s, help);
  if (subpage_link("##curve_go", state, nullptr, link_w, 30 * s)) g->page = kPageCurve;
  ui::end_row();
}

void quick_row() {
  const char* labels[] = {"25%", "50%", "75%", "MAX"};
  ui::begin_row(ui::tr("Quick set", "Быстрый выбор"), seg_width(labels, kQuickSets), 32 * ui::scale(),
                ui::tr("Share of the current limit.", "Доля от текущего лимита."));
  int sel = quick_set_selected(limit(), g->kps);
  const int before = sel;
  if (ui::segmented("quick", labels, kQuickSets, &sel) && sel != before && sel >= 0) {
    g->kps = static_cast<float>(quick_set_value(limit(), kQuickFactors[sel]));
    apply_kps();
  }
  ui::end_row();
}

void controls_card(ImVec2 size) {
  const bool open = ui::begin_section(
      "controls", ui::tr("CONTROLS", "УПРАВЛЕНИЕ"), size, current_profile_name().c_str(), false,
      ui::tr("Any keyboard key or mouse button can be bound. LMB/RMB cannot start the macro.",
             "Можно назначить любую клавишу или кнопку мыши. LMB/RMB не могут запускать макрос."));
  if (open) {
    key_row(ui::tr("Start key", "Клавиша старта"),
            ui::tr("Hold or press this key in game to run the macro.",
                   "Удерживайте или нажмите эту клавишу в игре, чтобы запустить макрос."),
            "##start", g->start_key, kRebindStart);
    key_row(ui::tr("Spam key", "Клавиша спама"),
            ui::tr("The key the macro presses again and again.", "Клавиша, которую макрос нажимает снова и снова."),
            "##spam", g->spam_key, kRebindSpam);
    mode_row();
    speed_row();
    quick_row();
    curve_row();
    ImGui::Dummy({0, 6 * ui::scale()});
    if (g->max_kps == 0 && !g->calibrating)
      para(ui::tr("Not calibrated yet: open Engine.", "Калибровка ещё не пройдена: откройте «Движок»."),
           ui::kDim, 12.5f);
    const bool notice = !g->notice.empty() && ui_time() < g->notice_until;
    para(hint_text().c_str(), notice ? ui::kFg : ui::kDim, 12.5f);
  }
  ui::end_section();
}

// Starts or stops the engine from the run button. Starting from the window is allowed in
// any window (ui_started tells the game guard so), but not during a calibration or while
// the service keeps the macro off.
void run_button_act(bool clicked, bool held) {
  if (g->calibrating || g->macro_off) return;
  if (g->toggle_mode) {
    if (!clicked) return;
    if (g->engine.running) {
      stop_engine();
    } else {
      g->ui_started = true;
      start_engine();
    }
  } else if (held != g->run_held) {
    g->run_held = held;
    g->ui_started = true;
    if (held)
      start_engine();
    else
      stop_engine();
  }
}

void run_button() {
  const float s = ui::scale();
  const ui::Appear ap = ui::appear_begin();
  const ImVec2 a{C0.x, C1.y - 54 * s}, b{C1.x, C1.y};
  ImGui::SetCursorScreenPos(a);
  const bool clicked = ImGui::InvisibleButton("##run", {b.x - a.x, b.y - a.y});
  run_button_act(clicked, ImGui::IsItemActive());
  // A calibration drives the engine too, but the macro is not running: the bar says what
  // is measuring and lights no key.
  const bool calibrating = g->calibrating;
  const bool running = g->engine.running && !calibrating;
  const float hot = ui::anim(ImGui::GetID("##run_hot"), running || ImGui::IsItemHovered() ? 1.0f : 0.0f, 12);

  // The dashes march only while running, and stay where they stopped.
  static float phase = 0;
  if (running) phase = std::fmod(phase + 28 * ImGui::GetIO().DeltaTime, 10.0f);

  ImDrawList* list = ImGui::GetWindowDrawList();
  const float r = 12 * s;
  list->AddRectFilled(a, b, 0xa00a0a0a, r);
  if (running) {
    const float wash = 0.04f + 0.04f * ui::pulse(1.6f);
    list->AddRectFilled(a, b, ui::white(static_cast<int>(wash * 255)), r);
  }
  dashed_rect(list, a, b, r, ui::white(static_cast<int>((0.35f + 0.4f * hot) * 255)), phase);

  if (g->macro_off || calibrating) {
    const std::string text =
        calibrating ? std::string(ui::tr("Calibrating your PC… ~5 s · the macro waits until it ends",
                                         "Калибровка ПК… ~5 с · макрос ждёт её окончания"))
                    : std::string(ui::tr("Macro is off · ", "Макрос отключён · ")) + g->macro_reason;
    ImFont* body = ui::face(ui::Face::body);
    const float px = 14.5f * s;
    const float tw = body->CalcTextSizeA(px, 3.4e38f, 0, text.c_str()).x;
    list->PushClipRect({a.x + 16 * s, a.y}, {b.x - 16 * s, b.y}, true);
    list->AddText(body, px, {std::max(a.x + 16 * s, (a.x + b.x - tw) / 2), (a.y + b.y - px) / 2}, ui::kMute,
                  text.c_str());
    list->PopClipRect();
  } else {
    const RunWords words = run_words(g->toggle_mode, running, g->only_roblox);
    const std::string key = ravek::key_name(g->start_key);
    key_sentence(a, b, words.before, key.c_str(), words.after, ui::kFg, 15, true);
  }
  ui::appear_end(ap);
}

}  // namespace

void page_macro() {
  const float s = ui::scale();
  const float w = C1.x - C0.x, h = C1.y - C0.y;
  const float left = std::floor(0.42f * w);
  const float cards_h = h - (54 + 12) * s;
  ImGui::SetCursorScreenPos(C0);
  live_card({left, cards_h});
  ImGui::SetCursorScreenPos({C0.x + left + 12 * s, C0.y});
  controls_card({w - left - 12 * s, cards_h});
  run_button();
}

}  // namespace rvapp
