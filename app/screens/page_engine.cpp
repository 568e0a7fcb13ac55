// The Engine page: what this PC can take (the calibrated maximum and the calibrate
// button), the log of the last calibration, the three delivery modes, the performance
// switches (Overdrive, Smart Ramp, Core Isolation) and a live panel of the engine.
#include "page_engine.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "app.h"
#include "app_settings.h"
#include "calibration_link.h"
#include "core_isolation.h"
#include "draw.h"
#include "hotkeys.h"
#include "motion.h"
#include "scale.h"
#include "screens.h"
#include "theme.h"
#include "tunables.h"
#include "widgets.h"

namespace rvapp {

namespace {

constexpr int kLogLines = 8;
constexpr float kProgressSteps = 11;
constexpr float kBarAbove = 25;  // the progress bar's top above the card's bottom (3 high, 22 above)

struct Mode {
  const char* name;  // both languages
  const char* caps;
  const char* en;
  const char* ru;
};
constexpr Mode kModes[] = {
    {"Classic", "CLASSIC", "Even spacing at exactly the rate you set.", "Равные интервалы точно на заданной скорости."},
    {"Adaptive Flow", "ADAPTIVE FLOW", "Follows what Windows accepts and trims the rate before input is lost.",
     "Следит за тем, что принимает Windows, и снижает темп до потерь."},
    {"Frame Sync", "FRAME SYNC", "Groups keystrokes around each refresh of your display.",
     "Группирует нажатия вокруг каждого обновления экрана."},
};

const Mode& mode_of(ravek::Delivery d) {
  const int i = static_cast<int>(d);
  return kModes[i >= 0 && i < 3 ? i : 0];
}

}  // namespace

const char* delivery_name(ravek::Delivery d) { return mode_of(d).name; }

namespace {

// [pc] The calibrated maximum and the button that measures it again.
void pc_card(ImVec2 size) {
  const bool cal = g->calibrating;
  const int max = g->max_kps;
  const char* status = cal ? ui::tr("CALIBRATING", "КАЛИБРОВКА")
                       : max != 0 ? ui::tr("CALIBRATED", "ОТКАЛИБРОВАН")
                                  : ui::tr("NOT CALIBRATED", "НЕ ОТКАЛИБРОВАН");
  if (ui::begin_section("pc", ui::tr("YOUR PC", "ВАШ ПК"), size, status, cal)) {
    const float s = ui::scale();
    const ImVec2 o = ImGui::GetCursorScreenPos();
    const std::string big = max != 0 ? ui::fmt_int(max) : "—";
    label_at(o, big.c_str(), ui::kFg, 30, ui::face(ui::Face::mono));
    const float big_w = ui::face(ui::Face::mono)->CalcTextSizeA(30 * s, FLT_MAX, 0, big.c_str()).x;
    label_at({o.x + big_w + 10 * s, o.y + 14 * s}, ui::tr("KPS stable maximum", "KPS стабильный максимум"),
             ui::kMute, 12.5f);

    at(o.x, o.y + 40 * s);
    const std::string od = max != 0 ? kps_str(2.0 * max) : "—";
    ui::kv(ui::tr("Overdrive limit", "Лимит Overdrive"), od.c_str());

    const ImVec2 b{o.x, ImGui::GetCursorScreenPos().y + 8 * s};
    at(b.x, b.y);
    if (ui::button(calibrate_label(cal, max), {170 * s, 36 * s}, false, !cal)) start_calibration();
    label_at({o.x + 184 * s, b.y + (36 - 12.5f) / 2 * s}, ui::tr("~5 s · spams F24", "~5 с · спамит F24"),
             ui::kDim, 12.5f);
  }
  ui::end_section();
}

// [log] The steps of the running or last calibration, with a progress bar while it runs.
void log_card(ImVec2 size) {
  const bool cal = g->calibrating;
  // Copied under the lock, drawn without it: the calibration thread appends meanwhile.
  const std::vector<ravek::CalStep> steps = cal_log_copy();
  const char* status = cal ? ui::tr("RUNNING", "ИДЁТ") : !steps.empty() ? ui::tr("DONE", "ГОТОВО") : "";
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const bool open = ui::begin_section(
      "log", ui::tr("CALIBRATION LOG", "ЖУРНАЛ КАЛИБРОВКИ"), size, status, cal,
      ui::tr("Doubles the rate from 250 until Windows starts dropping keystrokes, then narrows in. A step "
             "passes when at least 98% is accepted (else \"lost\") and 97% of the target is reached (else \"slow\").",
             "Удваивает скорость от 250, пока Windows не начнёт терять нажатия, затем уточняет. Шаг пройден, "
             "если принято не меньше 98% (иначе «потери») и достигнуто 97% цели (иначе «медленно»)."));
  if (open) {
    const float s = ui::scale();
    const ImVec2 o = ImGui::GetCursorScreenPos();
    if (!steps.empty() || cal) {
      label_at(o, cal_log_header().c_str(), ui::kDim, 11.5f, ui::face(ui::Face::mono));
      // The rows stop short of the progress bar's place, also when it is not drawn, so
      // they do not move when a calibration ends.
      const float first_y = o.y + 22 * s;
      const float line_h = ui::face(ui::Face::mono)->CalcTextSizeA(11.5f * s, FLT_MAX, 0, "0").y;
      const LogRows rows = log_rows(p.y + size.y - kBarAbove * s - first_y, line_h, s);
      const std::vector<std::string> lines = cal_log_lines(steps, rows.count);
      const size_t first = steps.size() - lines.size();
      for (size_t i = 0; i < lines.size(); ++i)
        label_at({o.x, first_y + rows.pitch * static_cast<float>(i)}, lines[i].c_str(),
                 steps[first + i].pass ? ui::kFg : ui::kMute, 11.5f, ui::face(ui::Face::mono));
    } else {
      para(ui::tr("Calibration finds your PC's maximum: it doubles the rate from 250 until Windows starts "
                  "dropping keystrokes, then narrows in. A step passes when at least 98% is accepted and 97% of "
                  "the target is reached.",
                  "Калибровка ищет максимум вашего ПК: удваивает скорость от 250, пока Windows не начнёт терять "
                  "нажатия, затем уточняет. Шаг пройден, если принято не меньше 98% и достигнуто 97% цели."),
           ui::kMute, 12.5f);
      at(ImGui::GetCursorScreenPos().x, ImGui::GetCursorScreenPos().y + 2 * s);  // 8 below with para's 6
      para(ui::tr("No calibration in this session. Press Recalibrate and the steps show here.",
                  "В этой сессии калибровки не было. Нажмите «Перекалибровать» — шаги появятся здесь."),
           ui::kDim, 12.5f);
    }
    if (cal) {
      const float share = ui::anim(ImGui::GetID("##cal_pr"), cal_progress(steps.size()), 6);
      const ImVec2 a{p.x + 18 * s, p.y + size.y - kBarAbove * s}, b{p.x + size.x - 18 * s, p.y + size.y - 22 * s};
      ImDrawList* list = ImGui::GetWindowDrawList();
      list->AddRectFilled(a, b, ui::white(0x14), 2 * s);
      if (share > 0) list->AddRectFilled(a, {a.x + (b.x - a.x) * share, b.y}, ui::white(0xf2), 2 * s);
    }
  }
  ui::end_section();
}

// One delivery mode's card; true when clicked.
bool mode_card(int i, ImVec2 a, ImVec2 size, bool selected) {
  const float s = ui::scale();
  const Mode& m = kModes[i];
  ImGui::PushID(i);
  at(a.x, a.y);
  const bool clicked = ImGui::InvisibleButton("##dm", size);
  const float sel = ui::anim(ImGui::GetID(m.caps), selected ? 1.0f : 0.0f, 12);
  const float hover = ui::anim(ImGui::GetID(m.name), ImGui::IsItemHovered() ? 1.0f : 0.0f, 14);
  ImGui::PopID();

  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 b{a.x + size.x, a.y + size.y};
  const float alpha = 0.015f + 0.035f * sel + 0.025f * hover;
  list->AddRectFilled(a, b, ui::white(static_cast<int>(alpha * 255)), 10 * s);
  ui::border_rect(list, a, b, 10 * s, 0.1f + 0.25f * sel + 0.2f * hover);
  label_at({a.x + 14 * s, a.y + 12 * s}, m.name, selected ? ui::kFg : ui::kDim, 14.5f, ui::face(ui::Face::bold));
  if (selected) {
    const char* tag = ui::tr("ACTIVE", "АКТИВЕН");
    const float tw = ui::spaced(nullptr, ui::face(ui::Face::mono), 9.5f, {}, 0, tag);
    const ImVec2 t0{b.x - 28 * s - tw, a.y + 14 * s};
    list->AddRectFilled({t0.x - 8 * s, t0.y - 4 * s}, {t0.x + tw + 8 * s, t0.y + 9.5f * s + 4 * s}, ui::white(255),
                        9 * s);
    ui::spaced(list, ui::face(ui::Face::mono), 9.5f, t0, IM_COL32(0, 0, 0, 255), tag);
  }
  const char* desc = ui::tr(m.en, m.ru);
  list->AddText(ui::face(ui::Face::body), 12.5f * s, {a.x + 14 * s, a.y + 40 * s}, selected ? ui::kMute : ui::kDim, desc, nullptr,
                size.x - 28 * s);
  return clicked;
}

// [delivery] Classic, Adaptive Flow and Frame Sync side by side.
void delivery_card(ImVec2 size) {
  const Mode& now = mode_of(g->delivery);
  const bool open = ui::begin_section(
      "delivery", ui::tr("DELIVERY MODE", "РЕЖИМ ДОСТАВКИ"), size, now.caps, true,
      ui::tr("How keystrokes are spread over time at your speed. The chosen mode is saved in the profile.",
             "Как нажатия распределяются во времени на вашей скорости. Выбранный режим сохраняется в профиле."));
  if (open) {
    const float s = ui::scale();
    const ImVec2 o = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float w = (avail.x - 2 * 10 * s) / 3;
    const float h = std::max(avail.y, 40 * s);
    for (int i = 0; i < 3; ++i) {
      const auto d = static_cast<ravek::Delivery>(i);
      if (mode_card(i, {o.x + static_cast<float>(i) * (w + 10 * s), o.y}, {w, h}, g->delivery == d)) {
        g->delivery = d;
        apply_delivery();
        save_settings();
      }
    }
  }
  ui::end_section();
}

// [od] Overdrive, Smart Ramp and Core Isolation.
void performance_card(ImVec2 size) {
  const bool od = g->overdrive;
  const bool open = ui::begin_section("od", ui::tr("PERFORMANCE", "ПРОИЗВОДИТЕЛЬНОСТЬ"), size,
                                      od ? ui::tr("ON", "ВКЛ") : ui::tr("OFF", "ВЫКЛ"), od);
  if (open) {
    const float s = ui::scale();
    ui::begin_row(ui::tr("Overdrive · up to 2x", "Overdrive · до 2x"), 40 * s, 22 * s,
                  ui::tr("Lets the slider go up to 2x your PC's stable maximum. Windows may drop part of the "
                         "keystrokes; Input Lab shows how many.",
                         "Позволяет поднять ползунок до 2x от стабильного максимума ПК. Windows может терять "
                         "часть нажатий; Input Lab покажет сколько."));
    if (ui::toggle("##od", &g->overdrive)) apply_kps();  // saved with the next save
    ui::end_row();

    ui::begin_row("Smart Ramp", 40 * s, 22 * s,
                  ui::tr("Every start of the macro goes faster for a moment and then settles at your speed: 1.6x "
                         "for 0.3 s, then back over 0.3 s. Picked by itself so it never floods Windows: at most 90% "
                         "of your PC's maximum, and it stops early if keystrokes start falling behind. At a speed "
                         "near the maximum there is no room, so it does nothing.",
                         "Каждый запуск макроса на мгновение идёт быстрее и потом выходит на вашу скорость: 1.6x "
                         "на 0.3 с, затем плавно обратно за 0.3 с. Подбирается сам, чтобы не перегрузить Windows: "
                         "не выше 90% максимума ПК, а если нажатия начинают отставать, разгон сразу "
                         "заканчивается. На скорости у самого максимума запаса нет — ничего не делает."));
    if (ui::toggle("##ramp", &g->smart_ramp)) {
      apply_kps();
      save_settings();
    }
    ui::end_row();

    ui::begin_row(
        ui::tr("Core Isolation", "Изоляция ядра"), 40 * s, 22 * s,
        ui::tr("Beta. Pins the spam thread to the least loaded CPU core and moves ravek's other threads off it. "
               "On a busy PC this can make keystroke timing a little more even; the effect is small, and in a "
               "game you may not notice it. The game and other programs can still use that core (moving them "
               "needs administrator rights). Not used from 800 KPS. Not the Windows security feature \"Core "
               "isolation\" (Memory integrity).",
               "Бета. Закрепляет поток спама за самым незагруженным ядром процессора и уводит с него остальные "
               "потоки ravek. На загруженном ПК тайминги нажатий могут стать немного ровнее; эффект небольшой, "
               "в игре его можно не заметить. Игра и другие программы всё равно могут работать на этом ядре "
               "(чтобы их убрать, нужны права администратора). От 800 KPS не используется. Это не функция "
               "безопасности Windows «Изоляция ядра» (целостность памяти)."),
        "BETA");
    if (ui::toggle("##iso", &g->isolation)) {
      apply_isolation();
      save_settings();
    }
    ui::end_row();
  }
  ui::end_section();
}

// [live] The engine as it runs.
void live_card(ImVec2 size) {
  const bool live = g->engine.running || g->calibrating;
  if (ui::begin_section("live", ui::tr("LIVE ENGINE", "ДВИЖОК СЕЙЧАС"), size, state_text(), live)) {
    std::string speed = kps_str(g->kps);
    if (const float peak = ramp_peak(); peak > 0)
      speed += ui::tr(" · start ", " · старт ") + ui::fmt_int(std::lround(peak));
    ui::kv(ui::tr("Selected speed", "Выбранная скорость"), speed.c_str());
    ui::kv(ui::tr("Windows accepted", "Принято Windows"), kps_str(lab_avg(g->lab_seen, 5)).c_str());
    ui::kv(ui::tr("Delivery", "Доставка"), delivery_name(g->delivery));
    const ravek::SpamEngine& e = g->engine;
    const CoreText core = core_text(g->isolation, e.kps.load(), e.pinned.load(), e.core_first.load(), e.core_last.load(),
                                    e.core_load.load());
    ui::kv(ui::tr("Core", "Ядро"), core.text.c_str(), core.pinned ? ui::kFg : ui::kDim);
  }
  ui::end_section();
}

}  // namespace

const char* calibrate_label(bool calibrating, int max_kps) {
  // "###cal": one id whatever the label says, so the button keeps its hover state.
  if (calibrating) return ui::tr("Calibrating...###cal", "Калибровка...###cal");
  return max_kps != 0 ? ui::tr("Recalibrate###cal", "Перекалибровать###cal")
                      : ui::tr("Calibrate###cal", "Откалибровать###cal");
}

namespace {

// `text` right-aligned in `width` characters (UTF-8 counted by character).
std::string log_cell(const std::string& text, size_t width) {
  size_t chars = 0;
  for (const char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return std::string(width > chars ? width - chars : 0, ' ') + text;
}

// The columns' widths, the gaps included: the header and the rows end each column alike.
constexpr size_t kLogTarget = 7, kLogAchieved = 11, kLogAccepted = 10;

}  // namespace

std::string cal_log_header() {
  return log_cell(ui::tr("target", "цель"), kLogTarget) + log_cell(ui::tr("achieved", "факт"), kLogAchieved) +
         log_cell(ui::tr("accepted", "принято"), kLogAccepted);
}

std::string cal_log_line(const ravek::CalStep& s) {
  if (is_recheck_note(s))
    return ui::tr("far below ", "намного ниже ") + ui::fmt_int(std::lround(s.achieved)) +
           ui::tr(": measuring again", ": замер заново");
  char share[16];
  std::snprintf(share, sizeof share, "%.1f%%", s.accepted * 100);
  // A failed step says which of its two checks it missed: a rate under 97% of the target
  // ("slow") or under 98% accepted ("lost").
  std::string result = ui::tr("ok", "ок");
  if (!s.pass) {
    const bool slow = s.achieved < 0.97 * s.target, lost = s.accepted < 0.98;
    result = std::string("x ") + (slow && lost ? ui::tr("slow, lost", "медленно, потери")
                                  : lost       ? ui::tr("lost", "потери")
                                               : ui::tr("slow", "медленно"));
  }
  return log_cell(ui::fmt_int(std::llround(s.target)), kLogTarget) +
         log_cell(ui::fmt_int(std::llround(s.achieved)), kLogAchieved) + log_cell(share, kLogAccepted) + "  " +
         result;
}

std::vector<std::string> cal_log_lines(const std::vector<ravek::CalStep>& steps, int max_lines) {
  std::vector<std::string> out;
  const size_t keep = static_cast<size_t>(std::clamp(max_lines, 0, kLogLines));
  const size_t first = steps.size() > keep ? steps.size() - keep : 0;
  for (size_t i = first; i < steps.size(); ++i) out.push_back(cal_log_line(steps[i]));
  return out;
}

LogRows log_rows(float space, float line_h, float s) {
  constexpr float kGap = 6;  // between the last row and the bar
  const float room = space - kGap * s - line_h;  // for the pitches between rows
  if (!(room >= 0)) return {19 * s, 0};
  const float pitch = std::clamp(room / (kLogLines - 1), 15 * s, 19 * s);
  const int count = std::min(kLogLines, 1 + static_cast<int>(std::floor(room / pitch + 1e-4f)));
  return {pitch, count};
}

float cal_progress(std::size_t steps) { return std::min(static_cast<float>(steps) / kProgressSteps, 1.0f); }

CoreText core_text(bool isolation, double rate, bool pinned, int first, int last, float load) {
  // The 800 KPS rule only means something while the switch is on.
  if (!isolation) return {ui::tr("off", "выкл"), false};
  if (rate >= ravek::kIsolationMaxKps) return {ui::tr("not used from 800 KPS", "не нужна от 800 KPS"), pinned};
  if (!pinned) return {"—", false};
  if (first < 0) return {ui::tr("measuring…", "замер…"), true};
  char range[32];
  if (first < last)
    std::snprintf(range, sizeof range, "%d–%d", first, last);
  else
    std::snprintf(range, sizeof range, "%d", first);
  char text[96];
  std::snprintf(text, sizeof text, ui::tr("CPU %s · load %.0f%%", "CPU %s · загрузка %.0f%%"), range,
                static_cast<double>(load) * 100);
  return {text, true};
}

void page_engine() {
  const float s = ui::scale();
  const float gap = 12 * s;
  const float w = C1.x - C0.x, h = C1.y - C0.y;
  const float left = std::floor(0.42f * w);
  const float top_h = 236 * s, mid_h = 136 * s;
  const float low_y = C0.y + top_h + gap + mid_h + gap;

  at(C0.x, C0.y);
  pc_card({left, top_h});
  at(C0.x + left + gap, C0.y);
  log_card({w - left - gap, top_h});
  at(C0.x, C0.y + top_h + gap);
  delivery_card({w, mid_h});
  const float low_h = std::max(C0.y + h - low_y, 60 * s);
  at(C0.x, low_y);
  performance_card({left, low_h});
  at(C0.x + left + gap, low_y);
  live_card({w - left - gap, low_h});
}

}  // namespace rvapp
