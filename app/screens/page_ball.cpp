// The Ball curve page: the switch and the two keys, a live panel that replays each shot
// 20 times slower, the timing shared by every preset, and the preset picker with an editor
// for the user's own presets (their rays drawn on a half-dial).
//
// Index: [SECTION] State, [SECTION] Ball curve card, [SECTION] Live card,
//        [SECTION] Timing card, [SECTION] Picker, [SECTION] Editor, [SECTION] Page
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>

#include "app.h"
#include "app_settings.h"
#include "ball_edit.h"
#include "ball_fire.h"
#include "draw.h"
#include "hotkeys.h"
#include "keys.h"
#include "motion.h"
#include "scale.h"
#include "screens.h"
#include "theme.h"
#include "tunables.h"
#include "widgets.h"

namespace rvapp {
namespace {

// [SECTION] State

constexpr float kPi = 3.14159265f;
constexpr float kSlowdown = 20;     // the replay runs 20 times slower than the shot
constexpr float kHitRingMs = 12;    // shot time the hit ring grows
constexpr float kStripH = 44;       // the picker's button strip
constexpr float kTileH = 74, kTileMinH = 62;

bool editing = false;
char nbuf[64];
double shot_t = -1;   // UI time the replay started, < 0: none
int shot_ang = 0;
int shot_pct = 100;
int seen = -1;        // the worker's shot count last seen
uint64_t demo_step = 0;
int drag = -1;        // the ray being dragged

// The replay's own random choices, apart from the worker's.
std::mt19937& replay_rng() {
  static std::mt19937 rng(1);
  return rng;
}

int preset_count() { return kBallBuiltins + static_cast<int>(g->ball_presets.size()); }
bool user_selected() { return g->ball_preset >= kBallBuiltins && g->ball_preset < preset_count(); }

ravek::BallCurve::Timing timing() {
  return {g->ball.delay_ms.load(), g->ball.hit.load(), g->ball.hit_key.load()};
}

float hit_ms(const ravek::BallCurve::Timing& t) {
  if (!t.hit) return 0;
  return static_cast<float>(ravek::is_mouse(t.hit_key) ? ravek::kHoldButtonMs : ravek::kHoldKeyMs);
}

// The whole replay in shot time, ms.
float replay_length() {
  const auto t = timing();
  return static_cast<float>(t.delay_ms) + ravek::kTurnMs + hit_ms(t) + ravek::kTurnMs + kHitRingMs;
}

bool replaying() { return shot_t >= 0 && (ui_time() - shot_t) * 1000 / kSlowdown < replay_length(); }

void replay(int angle, int strength) {
  shot_ang = angle;
  shot_pct = strength;
  shot_t = ui_time();
}

// "Play": the selected preset's next ray, as the page's own counter takes them.
void play_selected() {
  const BallPreset p = ball_preset(g->ball_preset);
  const BallAim aim = ball_pick(p, demo_step, replay_rng());
  replay(aim.angle, aim.strength);
}

void select_preset(int index) {
  {
    std::lock_guard lock(g->ball_mutex);
    g->ball_preset = index;
    g->ball_turn = 0;
  }
  save_settings();
}

// Writes an edited user preset back, under the lock the worker reads it with, and saves.
void store_preset(int index, const BallPreset& p) {
  {
    std::lock_guard lock(g->ball_mutex);
    const size_t i = static_cast<size_t>(index - kBallBuiltins);
    if (i < g->ball_presets.size()) g->ball_presets[i] = p;
  }
  save_settings();
}

void new_preset() {
  char name[64];
  std::snprintf(name, sizeof name, ui::tr("Preset %d", "Пресет %d"), static_cast<int>(g->ball_presets.size()) + 1);
  BallPreset p = new_ball_preset(ball_preset(g->ball_preset), name);
  {
    std::lock_guard lock(g->ball_mutex);
    g->ball_presets.push_back(std::move(p));
    g->ball_preset = kBallBuiltins - 1 + static_cast<int>(g->ball_presets.size());
    g->ball_turn = 0;
  }
  demo_step = 0;
  play_selected();
  save_settings();
  editing = true;
}

void delete_preset() {
  if (!user_selected()) return;
  {
    std::lock_guard lock(g->ball_mutex);
    g->ball_presets.erase(g->ball_presets.begin() + (g->ball_preset - kBallBuiltins));
  }
  editing = false;
  drag = -1;
  {
    std::lock_guard lock(g->ball_mutex);
    g->ball_preset -= 1;
    g->ball_turn = 0;
  }
  demo_step = 0;
  play_selected();
  save_settings();
}

// [SECTION] Ball curve card

void key_row(const char* label, const char* help, const char* id, uint16_t key, int target) {
  const std::string name = ravek::key_name(key);
  ui::begin_row(label, key_box_width(name.c_str()), 36 * ui::scale(), help);
  if (ui::key_box(id, name.c_str(), g->rebinding == target)) rebind(target);
  ui::end_row();
}

void toggle_row(const char* label, const char* help, const char* id, std::atomic<bool>& flag) {
  ui::begin_row(label, 40 * ui::scale(), 22 * ui::scale(), help);
  bool on = flag;
  if (ui::toggle(id, &on)) {
    flag = on;
    save_settings();
  }
  ui::end_row();
}

void ball_card(ImVec2 size) {
  const bool open = ui::begin_section(
      "ball", "BALL CURVE", size, "", false,
      ui::tr("One press: the camera turns, the hit key is pressed while it is turned, and the camera turns back, "
             "so the ball curves. Use it with Shift Lock or Lock mouse (Tools): otherwise the camera doesn't "
             "follow the mouse.",
             "Одно нажатие: камера поворачивается, пока она повёрнута, нажимается клавиша удара, и камера "
             "возвращается — мяч закручивается. Используйте с Shift Lock или Lock mouse («Функции»): иначе "
             "камера не следует за мышью."));
  if (open) {
    toggle_row(ui::tr("Enabled", "Включён"), nullptr, "##bon", g->ball_on);
    key_row(ui::tr("Key", "Клавиша"),
            ui::tr("Press it in game to curve the ball with the preset chosen on the right.",
                   "Нажмите в игре, чтобы закрутить мяч пресетом, выбранным справа."),
            "##bkey", g->ball_key, kRebindBall);
    toggle_row(ui::tr("Hit after the turn", "Удар после поворота"),
               ui::tr("Press the hit key while the camera is turned. Off: only the turn and back.",
                      "Нажать клавишу удара, пока камера повёрнута. Выкл — только поворот и возврат."),
               "##bhiton", g->ball.hit);
    key_row(ui::tr("Hit key", "Клавиша удара"),
            ui::tr("What the game hits or blocks with. Any key or mouse button; LMB by default.",
                   "Чем в игре бьют или блокируют. Любая клавиша или кнопка мыши; по умолчанию LMB."),
            "##bhit", g->ball.hit_key, kRebindBallHit);
    ImGui::Dummy({0, 8 * ui::scale()});
    const bool notice = !g->notice.empty() && ui_time() < g->notice_until;
    if (g->rebinding == kRebindBall || g->rebinding == kRebindBallHit)
      para(hint_text().c_str(), ui::kFg, 12.5f);
    else if (notice)
      para(g->notice.c_str(), ui::kFg, 12.5f);
    else if (g->only_roblox)
      para(ui::tr("Only Roblox is on (Tools): it works only while Roblox is in front.",
                  "Включено «Только Roblox» («Функции»): работает, только когда активно окно Roblox."),
           ui::kDim, 12.5f);
    else
      para(ui::tr("Works in any window.", "Работает в любом окне."), ui::kDim, 12.5f);
  }
  ui::end_section();
}

// [SECTION] Live card

const char* live_state() {
  if (!g->ball_on) return ui::tr("Off", "Выключен");
  if (g->macro_off) return ui::tr("Off by admin", "Отключён администратором");
  if (g->ball.busy) return ui::tr("Curving", "Удар");
  if (g->only_roblox && !g->roblox_front) return ui::tr("Waiting for Roblox", "Ждёт Roblox");
  return ui::tr("Ready", "Готов");
}

// The aim of a shot on the view: the flick's direction and size, scaled so that a full
// flick across reaches `reach` pixels.
ImVec2 aim_of(int angle, int strength, float reach) {
  int dx = 0, dy = 0, fx = 0, fy = 0;
  const int top = g->ball.vmax;
  g->ball.flick(angle, strength, dx, dy, top);
  g->ball.flick(90, 100, fx, fy, top);  // the full width of a flick
  const float full = static_cast<float>(std::max(fx, 1));
  return {static_cast<float>(dx) / full * reach, static_cast<float>(dy) / full * reach};
}

void draw_rays(ImDrawList* list, ImVec2 c, float r, const BallPreset& p) {
  const float s = ui::scale();
  if (p.angles.empty()) {
    list->PathArcTo(c, r, -kPi, 0, 48);
    list->PathFillConvex(ui::white(0x08));
    list->PathArcTo(c, r, -kPi, 0, 48);
    list->PathStroke(ui::white(0x28), 0, 1.2f * s);
    return;
  }
  for (int a : p.angles) {
    const float rad = static_cast<float>(a) * kPi / 180;
    const ImVec2 e{c.x + std::sin(rad) * r, c.y - std::cos(rad) * r};
    list->AddLine(c, e, ui::white(0x28), 1.2f * s);
    list->AddCircle(e, 4 * s, ui::white(0x4c), 16, 1.2f * s);
  }
}

void play_button(ImVec2 a, ImVec2 b) {
  const float s = ui::scale();
  ImGui::SetCursorScreenPos(a);
  if (ImGui::InvisibleButton("##bplay", {b.x - a.x, b.y - a.y})) play_selected();
  const float hv = ui::anim(ImGui::GetID("##bplay_hv"), ImGui::IsItemHovered() ? 1.0f : 0.0f, 14);
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(a, b, ui::white_f(0.04f + 0.06f * hv), 8 * s);
  ui::border_rect(list, a, b, 8 * s, 0.15f + 0.25f * hv);
  ImFont* body = ui::face(ui::Face::body);
  const char* label = ui::tr("Play", "Проиграть");
  const float cy = (a.y + b.y) / 2;
  const float tx = a.x + 10 * s;
  list->AddTriangleFilled({tx, cy - 5 * s}, {tx, cy + 5 * s}, {tx + 8 * s, cy}, ui::white_f(0.6f + 0.4f * hv));
  list->AddText(body, 12.5f * s, {tx + 14 * s, cy - 12.5f * s / 2 - s}, ui::kFg, label);
}

void camera_view(ImVec2 a, ImVec2 b) {
  const float s = ui::scale();
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(a, b, 0xff060606, 10 * s);
  ui::border_rect(list, a, b, 10 * s, 0.14f);
  list->PushClipRect(a, b, true);

  const bool live = replaying();
  const ravek::BallCurve::Timing t = timing();
  const float shot_ms = live ? static_cast<float>((ui_time() - shot_t) * 1000 / kSlowdown) : -1;
  const float turn = live ? ravek::BallCurve::offset(shot_ms, t) : 0;
  const ImVec2 c{(a.x + b.x) / 2, (a.y + b.y) / 2 + 14 * s};
  const float reach = std::min((b.x - a.x) / 2 - 24 * s, (b.y - a.y) / 2 - 10 * s);
  const ImVec2 aim = aim_of(shot_ang, shot_pct, reach);
  const ImVec2 cam{aim.x * turn, aim.y * turn};

  // The world's dots move against the camera.
  const float step = 24 * s;
  const float ox = std::fmod(-cam.x, step), oy = std::fmod(-cam.y, step);
  for (float y = a.y + oy - step; y < b.y + step; y += step)
    for (float x = a.x + ox - step; x < b.x + step; x += step) list->AddCircleFilled({x, y}, 1.1f * s, ui::white(0x19), 6);
  list->AddLine({a.x, c.y}, {b.x, c.y}, ui::white(0x0c));
  draw_rays(list, c, reach, ball_preset(g->ball_preset));
  if (live) {
    const ImVec2 dot{c.x + cam.x, c.y + cam.y};
    list->AddLine(c, dot, ui::white(0xe5), 2 * s);
    ui::radial(list, dot, 14 * s, ui::white(0x72), 32);
    list->AddCircleFilled(dot, 4.5f * s, ui::white(0xff));
    const float hit_at = static_cast<float>(t.delay_ms) + ravek::kTurnMs;
    if (t.hit && shot_ms >= hit_at && shot_ms < hit_at + kHitRingMs) {
      const float k = (shot_ms - hit_at) / kHitRingMs;
      list->AddCircle(dot, (7 + 34 * k) * s, ui::white_f(0.85f * (1 - k)), 40, 1.5f * s);
      ui::key_cap(list, {dot.x + 14 * s, dot.y - 24 * s}, ravek::key_name(t.hit_key), 11);
    }
  }
  list->PopClipRect();

  ui::spaced(list, ui::face(ui::Face::mono), 9.5f, {a.x + 12 * s, a.y + 11 * s}, ui::kDim,
             ui::tr("CAMERA VIEW · 20× SLOWER", "ВИД КАМЕРЫ · 20× МЕДЛЕННЕЕ"));
  std::string line;
  if (live) {
    line = ball_angle_name(shot_ang);
    const std::string deg = std::to_string(shot_ang) + "°";
    if (line != deg) line += " · " + deg;
  } else {
    line = ball_preset_name(g->ball_preset);
  }
  list->AddText(ui::face(ui::Face::body), 12.5f * s, {a.x + 12 * s, b.y - 24 * s - 12.5f * s / 2}, live ? ui::kFg : ui::kMute,
                line.c_str());
  play_button({b.x - 100 * s, b.y - 36 * s}, {b.x - 12 * s, b.y - 12 * s});
}

void live_card(ImVec2 size) {
  const std::string ball_key = ravek::key_name(g->ball_key), hit_key = ravek::key_name(g->ball.hit_key);
  char help[256];
  std::snprintf(help, sizeof help,
                ui::tr("In game: turn on Shift Lock or Lock mouse and press %s instead of %s.",
                       "В игре: включите Shift Lock или Lock mouse и жмите %s вместо %s."),
                ball_key.c_str(), hit_key.c_str());
  const bool open = ui::begin_section("blive", ui::tr("LIVE", "СЕЙЧАС"), size, "", false, help);
  if (open) {
    // A new shot of the worker restarts the replay with its direction.
    const int shots = g->ball.shots;
    if (seen >= 0 && shots != seen) replay(g->ball.angle, g->ball.strength);
    seen = shots;
    ui::kv(ui::tr("State", "Состояние"), live_state(), g->ball.busy ? ui::kFg : ui::kMute);
    ui::kv(ui::tr("Curves", "Ударов"), ui::fmt_int(shots).c_str());
    const float s = ui::scale();
    const ImVec2 a{ImGui::GetCursorScreenPos().x, ImGui::GetCursorScreenPos().y + 8 * s};
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const ImVec2 b{a.x + avail.x, std::max(a.y + 60 * s, a.y + avail.y - 14 * s - 8 * s)};
    camera_view(a, b);
  }
  ui::end_section();
}

// [SECTION] Timing card

void timing_card(ImVec2 size) {
  const bool open = ui::begin_section(
      "bflick", ui::tr("TIMING", "ТАЙМИНГ"), size, "", false,
      ui::tr("The camera flicks most of the screen's width or height in ~3 ms, waits this long, hits and flicks "
             "straight back. The same for every preset.",
             "Камера за ~3 мс поворачивается на большую часть ширины или высоты экрана, ждёт столько, бьёт и "
             "сразу возвращается. Общая для всех пресетов."));
  if (open) {
    float delay = static_cast<float>(g->ball.delay_ms);
    if (num_slider(ui::tr("Delay", "Задержка"),
                   ui::tr("From the turn to the hit. 25 ms is what curved right in the old macro.",
                          "От поворота до удара. 25 мс — то, что правильно крутило в старом макросе."),
                   "##bdelay", &delay, 0, 200, 25, ui::tr(" ms", " мс"), 1, false, 170))
      g->ball.delay_ms = static_cast<int>(std::lround(delay));
    float top = static_cast<float>(g->ball.vmax);
    if (num_slider(ui::tr("Max up", "Макс. вверх"),
                   ui::tr("How far a flick may turn the camera up, in mouse counts. Roblox stops the camera at the "
                          "top, so a bigger flick up is lost there and the flick back leaves the camera lower each "
                          "time. If the camera ends lower after curves up, lower this until it comes back level.",
                          "Насколько рывок может поднять камеру, в отсчётах мыши. Roblox останавливает камеру "
                          "наверху: лишнее там теряется, и возврат каждый раз опускает камеру ниже. Если после "
                          "рывков вверх камера уходит вниз — уменьшайте, пока не станет возвращаться ровно."),
                   "##bvmax", &top, 50, 2000, 400, "", 1, false, 170))
      g->ball.vmax = static_cast<int>(std::lround(top));
  }
  ui::end_section();
}

// [SECTION] Picker

std::string preset_detail(const BallPreset& p) {
  if (p.angles.empty()) return ui::tr("any angle", "любой угол");
  if (p.angles.size() == 1) return std::to_string(p.angles[0]) + "°";
  return p.random ? ui::tr("random", "случайно") : ui::tr("in turn", "по очереди");
}

void tile(int index, float w, float h) {
  const float s = ui::scale();
  const BallPreset p = ball_preset(index);
  const bool selected = index == g->ball_preset;
  ImGui::PushID(index);
  const ImVec2 a = ImGui::GetCursorScreenPos(), b{a.x + w, a.y + h};
  if (ImGui::InvisibleButton("##t", {w, h})) {
    select_preset(index);
    demo_step = 0;
  }
  if (index >= kBallBuiltins && ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(0)) editing = true;
  const float hv = ui::anim(ImGui::GetID("##th"), ImGui::IsItemHovered() ? 1.0f : 0.0f, 14);
  ImGui::PopID();

  ImDrawList* list = ImGui::GetWindowDrawList();
  if (selected) {
    list->AddRectFilled(a, b, ui::white_f(0.94f), 10 * s);
  } else {
    list->AddRectFilled(a, b, ui::white_f(0.025f + 0.05f * hv), 10 * s);
    ui::border_rect(list, a, b, 10 * s, 0.12f + 0.15f * hv);
  }
  const ImU32 ink = selected ? 0xff101010 : ui::kFg, soft = selected ? 0xff505050 : ui::kDim;
  const std::string name = ball_preset_name(index);
  list->PushClipRect(a, {b.x - 8 * s, b.y}, true);
  list->AddText(ui::face(ui::Face::body), 13.5f * s, {a.x + 12 * s, a.y + 10 * s}, ink, name.c_str());
  list->AddText(ui::face(ui::Face::mono), 11 * s, {a.x + 12 * s, a.y + 30 * s}, soft, preset_detail(p).c_str());
  list->PopClipRect();

  // The rays, small, in the tile's lower right.
  const ImVec2 c{b.x - 26 * s, b.y - 12 * s};
  const float r = 20 * s;
  const ImU32 ray = selected ? 0xff202020 : ui::white(150);
  if (p.angles.empty()) {
    list->PathArcTo(c, r, -kPi, 0, 24);
    list->PathStroke(ray, 0, 1.6f * s);
  }
  for (int ang : p.angles) {
    const float rad = static_cast<float>(ang) * kPi / 180;
    const ImVec2 e{c.x + std::sin(rad) * r, c.y - std::cos(rad) * r};
    list->AddLine(c, e, ray, 1.6f * s);
    list->AddCircleFilled(e, 1.8f * s, ray, 8);
  }
}

void picker(ImVec2 o, ImVec2 size) {
  const float s = ui::scale();
  const float x = o.x + 18 * s, w = size.x - 36 * s;
  const float top = o.y + 50 * s, strip_y = o.y + size.y - (kStripH - 4) * s;
  ImGui::SetCursorScreenPos({x, top});
  ImGui::BeginChild("##btiles", {w, std::max(1.0f, strip_y - 8 * s - top)}, ImGuiChildFlags_None,
                    ImGuiWindowFlags_NoBackground);
  const float gap = 8 * s;
  const float tw = (ImGui::GetContentRegionAvail().x - 2 * gap) / 3;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const int n = preset_count();
  // Rows that fit when the tiles give up a little height keep still: no scrollbar for a
  // few pixels. Only more rows than that scroll, at the tiles' full height.
  const int rows = (n + 2) / 3;
  const float room = ImGui::GetContentRegionAvail().y;
  const float fitted = (room - static_cast<float>(rows - 1) * gap) / static_cast<float>(std::max(rows, 1));
  const float th = fitted >= kTileMinH * s ? std::min(fitted, kTileH * s) : kTileH * s;
  for (int i = 0; i < n; ++i) {
    ImGui::SetCursorScreenPos({origin.x + static_cast<float>(i % 3) * (tw + gap),
                               origin.y + static_cast<float>(i / 3) * (th + gap)});
    tile(i, tw, th);
  }
  const float rows_h = static_cast<float>(rows) * (th + gap) - gap;
  if (rows_h > room + 0.5f) {
    // Room below the last row while the rows scroll.
    ImGui::SetCursorScreenPos({origin.x, origin.y + rows_h + gap});
    ImGui::Dummy({1, gap});
  }
  ui::section_child_fade();
  ImGui::EndChild();

  const bool user = user_selected();
  const float bw = user ? (w - 2 * gap) / 3 : w;
  ImGui::SetCursorScreenPos({x, strip_y});
  if (ui::button(ui::tr("+ New preset", "+ Новый пресет"), {bw, 36 * s})) new_preset();
  if (user) {
    ImGui::SetCursorScreenPos({x + bw + gap, strip_y});
    if (ui::button(ui::tr("Edit", "Изменить"), {bw, 36 * s})) editing = true;
    ImGui::SetCursorScreenPos({x + 2 * (bw + gap), strip_y});
    if (ui::button(ui::tr("Delete", "Удалить"), {bw, 36 * s})) delete_preset();
  }
}

// [SECTION] Editor

// The name field and the order control on one line.
void name_and_order(BallPreset& p, bool& changed, float x, float y, float w) {
  const float s = ui::scale();
  const char* labels[] = {ui::tr("In turn", "По очереди"), ui::tr("Random", "Случайно")};
  const float seg_w = seg_width(labels, 2);
  ImGui::SetCursorScreenPos({x, y});
  ImGui::PushFont(ui::face(ui::Face::body), 13.5f);
  if (row_input("##bname", ui::tr("Name", "Название"), nbuf, sizeof nbuf, p.name.c_str(),
                std::max(60 * s, w - seg_w - 12 * s))) {
    const std::string name = clean_preset_name(nbuf);
    if (!name.empty() && name != p.name) {
      p.name = name;
      changed = true;
    }
  }
  ImGui::PopFont();
  ImGui::SetCursorScreenPos({x + w - seg_w, y});
  int order = p.random ? 1 : 0;
  if (ui::segmented("##bord", labels, 2, &order)) {
    p.random = order == 1;
    changed = true;
  }
  if (ImGui::IsItemHovered())
    ImGui::SetTooltip("%s", ui::tr("With several rays: each press takes the next one, or a random one of them.",
                                   "Если лучей несколько: каждое нажатие берёт следующий или случайный из них."));
}

// The mouse on the dial: pick, add, drag and remove rays.
void dial_input(const Dial& d, BallPreset& p, bool& changed, bool& drag_ended) {
  const ImVec2 m = ImGui::GetIO().MousePos;
  const int at = dial_angle(m.x - d.cx, m.y - d.cy);
  if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) {
    drag = nearest_ray(p.angles, at);
    if (drag < 0) {
      drag = add_ray(p.angles, at);
      changed = changed || drag >= 0;
    }
  }
  if (drag >= 0 && ImGui::IsItemActive() && ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
    if (move_ray(p.angles, drag, at)) changed = true;
  } else if (drag >= 0) {
    drag = -1;
    drag_ended = true;
  }
  if (ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Right))
    changed = remove_ray(p.angles, nearest_ray(p.angles, at)) || changed;
}

void draw_dial(const Dial& d, const BallPreset& p, bool hovered) {
  const float s = ui::scale();
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 c{d.cx, d.cy};
  list->PathArcTo(c, d.r, -kPi, 0, 64);
  list->PathStroke(ui::white(0x23), 0, 1.2f * s);
  list->AddLine({d.cx - d.r, d.cy}, {d.cx + d.r, d.cy}, ui::white(0x23), 1.2f * s);
  for (int a : kBallAngles) {
    float x0, y0, x1, y1;
    dial_point(d, a, d.r - 6 * s, x0, y0);
    dial_point(d, a, d.r + 6 * s, x1, y1);
    list->AddLine({x0, y0}, {x1, y1}, ui::white(0x4c), 1.2f * s);
  }
  const ImVec2 m = ImGui::GetIO().MousePos;
  const int at = dial_angle(m.x - d.cx, m.y - d.cy);
  if (hovered) {
    float x, y;
    dial_point(d, at, d.r, x, y);
    list->AddLine(c, {x, y}, ui::white(0x1e), 1.2f * s);
    list->AddCircle({x, y}, 5 * s, ui::white(0x59), 16, 1.2f * s);
  }
  const int lit = drag >= 0 ? drag : hovered ? nearest_ray(p.angles, at) : -1;
  for (int i = 0; i < static_cast<int>(p.angles.size()); ++i) {
    const bool hi = i == lit;
    const int a = p.angles[static_cast<size_t>(i)];
    float x, y, lx, ly;
    dial_point(d, a, d.r, x, y);
    if (hi) ui::radial(list, {x, y}, 14 * s, ui::white(0x72), 32);
    list->AddLine(c, {x, y}, hi ? ui::white(0xff) : ui::white(0xbf), 2 * s);
    list->AddCircleFilled({x, y}, (hi ? 8 : 7) * s, ui::white(0xff), 24);
    const std::string num = std::to_string(i + 1);
    const ImVec2 ns = ui::face(ui::Face::body)->CalcTextSizeA(11 * s, FLT_MAX, 0, num.c_str());
    list->AddText(ui::face(ui::Face::body), 11 * s, {x - ns.x / 2, y - ns.y / 2}, 0xff000000, num.c_str());
    const std::string deg = std::to_string(a) + "°";
    dial_point(d, a, d.r + 18 * s, lx, ly);
    const ImVec2 ds = ui::face(ui::Face::mono)->CalcTextSizeA(11 * s, FLT_MAX, 0, deg.c_str());
    list->AddText(ui::face(ui::Face::mono), 11 * s, {lx - ds.x / 2, ly - ds.y / 2}, hi ? ui::kFg : ui::kMute, deg.c_str());
  }
  list->AddCircleFilled(c, 3.5f * s, ui::white(0xcc), 16);
}

// The rays as pills under the dial; a click removes one while more than one remains.
void ray_pills(BallPreset& p, bool& changed, float x, float y, float w) {
  const float s = ui::scale();
  ImDrawList* list = ImGui::GetWindowDrawList();
  const float h = 24 * s, gap = 6 * s, more_w = 40 * s;
  float cx = x;
  const int n = static_cast<int>(p.angles.size());
  int remove = -1;
  for (int i = 0; i < n; ++i) {
    const std::string text = std::to_string(i + 1) + ". " + ball_angle_name(p.angles[static_cast<size_t>(i)]);
    const float pw = ui::face(ui::Face::body)->CalcTextSizeA(12 * s, FLT_MAX, 0, text.c_str()).x + 32 * s;
    const bool last = i == n - 1;
    if (cx + pw > x + w || (!last && cx + pw + gap + more_w > x + w)) {
      const std::string more = "+" + std::to_string(n - i);
      list->AddRectFilled({cx, y}, {cx + more_w, y + h}, ui::white_f(0.05f), 12 * s);
      const float mw = ui::face(ui::Face::body)->CalcTextSizeA(12 * s, FLT_MAX, 0, more.c_str()).x;
      list->AddText(ui::face(ui::Face::body), 12 * s, {cx + (more_w - mw) / 2, y + (h - 12 * s) / 2 - s}, ui::kMute, more.c_str());
      break;
    }
    ImGui::PushID(i);
    ImGui::SetCursorScreenPos({cx, y});
    if (ImGui::InvisibleButton("##pill", {pw, h})) remove = i;
    const float hv = ui::anim(ImGui::GetID("##pill_hv"), ImGui::IsItemHovered() ? 1.0f : 0.0f, 14);
    ImGui::PopID();
    const ImVec2 a{cx, y}, b{cx + pw, y + h};
    list->AddRectFilled(a, b, ui::white_f(0.05f + 0.05f * hv), 12 * s);
    ui::border_rect(list, a, b, 12 * s, 0.18f + 0.2f * hv);
    list->AddText(ui::face(ui::Face::body), 12 * s, {cx + 10 * s, y + (h - 12 * s) / 2 - s}, ui::kFg, text.c_str());
    const ImVec2 xc{b.x - 12 * s, (a.y + b.y) / 2};
    const ImU32 xcol = ui::white_f(0.5f + 0.5f * hv);
    list->AddLine({xc.x - 3 * s, xc.y - 3 * s}, {xc.x + 3 * s, xc.y + 3 * s}, xcol, 1.3f * s);
    list->AddLine({xc.x - 3 * s, xc.y + 3 * s}, {xc.x + 3 * s, xc.y - 3 * s}, xcol, 1.3f * s);
    cx += pw + gap;
  }
  if (remove >= 0 && remove_ray(p.angles, remove)) changed = true;
}

void corner_hints(ImVec2 a, ImVec2 b) {
  const float s = ui::scale();
  ImDrawList* list = ImGui::GetWindowDrawList();
  ImFont* mono = ui::face(ui::Face::mono);
  ui::spaced(list, mono, 9, {a.x, a.y}, ui::kDim, ui::tr("CLICK: RAY", "КЛИК — ЛУЧ"));
  const char* drag_text = ui::tr("DRAG: MOVE", "ТЯНИ — ДВИГАТЬ");
  const char* rmb = ui::tr("RMB: REMOVE", "RMB — УБРАТЬ");
  ui::spaced(list, mono, 9, {a.x, a.y + 14 * s}, ui::kDim, drag_text);
  const float rw = ui::spaced(nullptr, mono, 9, {}, ui::kDim, rmb);
  ui::spaced(list, mono, 9, {b.x - rw, a.y}, ui::kDim, rmb);
}

void editor(ImVec2 o, ImVec2 size) {
  const float s = ui::scale();
  const int index = g->ball_preset;
  BallPreset p = ball_preset(index);
  bool changed = false, drag_ended = false;
  const float x = o.x + 18 * s, w = size.x - 36 * s, y = o.y + 50 * s;

  ImGui::SetCursorScreenPos({x, y});
  if (ui::button(ui::tr("‹ Done", "‹ Готово"), {110 * s, 30 * s})) {
    editing = false;
    drag = -1;
  }
  ImGui::SetCursorScreenPos({x + w - 110 * s, y});
  if (ui::button(ui::tr("Delete", "Удалить"), {110 * s, 30 * s})) {
    delete_preset();
    return;
  }
  name_and_order(p, changed, x, y + 40 * s, w);

  const float dial_top = y + 40 * s + 44 * s, pills_h = 24 * s;
  const float dial_bottom = o.y + size.y - 16 * s - pills_h - 10 * s;
  ImGui::SetCursorScreenPos({x, dial_top});
  ImGui::InvisibleButton("##bdial", {w, std::max(1.0f, dial_bottom - dial_top)},
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  const Dial d = dial_in(x, dial_top, x + w, dial_bottom, s);
  dial_input(d, p, changed, drag_ended);
  draw_dial(d, p, ImGui::IsItemHovered());
  corner_hints({x, dial_top}, {x + w, dial_top});
  ray_pills(p, changed, x, dial_bottom + 10 * s, w);

  if (changed) {
    // A drag writes every step back for the worker and saves once, when it ends.
    std::lock_guard lock(g->ball_mutex);
    const size_t i = static_cast<size_t>(index - kBallBuiltins);
    if (i < g->ball_presets.size()) g->ball_presets[i] = p;
  }
  if ((changed && drag < 0) || drag_ended) store_preset(index, p);
}

}  // namespace

// [SECTION] Page

void page_ball() {
  const float s = ui::scale();
  const float w = C1.x - C0.x, h = C1.y - C0.y;
  const float left = std::floor((w - 12 * s) / 2);
  const float right = w - left - 12 * s;
  if (editing && !user_selected()) editing = false;

  ImGui::SetCursorScreenPos(C0);
  ball_card({left, 276 * s});
  ImGui::SetCursorScreenPos({C0.x, C0.y + (276 + 12) * s});
  live_card({left, h - (276 + 12) * s});

  const ImVec2 t{C0.x + left + 12 * s, C0.y};
  ImGui::SetCursorScreenPos(t);
  timing_card({right, 161 * s});

  const ImVec2 po{t.x, C0.y + (161 + 12) * s};
  const ImVec2 ps{right, h - (161 + 12) * s};
  ImGui::SetCursorScreenPos(po);
  const std::string name = ball_preset_name(g->ball_preset);
  const bool open = ui::begin_section(
      "bpre", editing ? ui::tr("EDIT PRESET", "СВОЙ ПРЕСЕТ") : ui::tr("PRESETS", "ПРЕСЕТЫ"), ps, name.c_str(), false,
      ui::tr("What each press of the key does. A preset is one direction or several: taken in turn or at random. "
             "Random takes any angle from left through up to right. Never down.",
             "Что делает каждое нажатие клавиши. Пресет — одно направление или несколько: по очереди или "
             "случайно. «Случайно» берёт любой угол от левого через верх до правого. Вниз — никогда."));
  if (open) {
    if (editing)
      editor(po, ps);
    else
      picker(po, ps);
  }
  ui::end_section();
}

}  // namespace rvapp
