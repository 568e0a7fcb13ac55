// The overlay's status bar: its items from the application's state, their measure and the
// drawing; and the text fitting the card shares.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "app.h"
#include "ball_fire.h"
#include "draw.h"
#include "hotkeys.h"
#include "keys.h"
#include "motion.h"
#include "overlay.h"
#include "scale.h"
#include "theme.h"
#include "tunables.h"

namespace rvapp {

namespace {

constexpr float kBarH = 36;
constexpr float kLitAfterShot = 1.2f;  // seconds the Ball Curve dot stays lit after a shot

const char* delivery_name(ravek::Delivery d) {
  switch (d) {
    case ravek::Delivery::AdaptiveFlow: return "Adaptive Flow";
    case ravek::Delivery::FrameSync: return "Frame Sync";
    default: return "Classic";
  }
}

BarItem macro_item() {
  const bool active = g->engine.running || g->calibrating;
  BarItem it{{Piece::dot, "", active ? ui::kFg : ui::kDim}};
  if (g->macro_off) {
    it.push_back({Piece::text, ui::tr("off", "отключён"), ui::kMute});
  } else if (g->calibrating) {
    it.push_back({Piece::text, ui::tr("calibrating", "калибровка"), ui::kFg});
  } else {
    const float kps = ui::anim(ImGui::GetID("##ovl_kps"), lab_avg(g->lab_seen, 5), 7);
    it.push_back({Piece::text, ui::fmt_int(std::llround(kps)), g->engine.running ? ui::kFg : ui::kMute});
    it.push_back({Piece::text, "KPS", ui::kDim});
  }
  return it;
}

BarItem roblox_item() {
  if (!g->only_roblox) return {{Piece::text, ui::tr("any window", "любое окно"), ui::kMute}};
  const bool up = g->roblox_running;
  return {{Piece::dot, "", up ? ui::kFg : ui::kDim}, {Piece::text, "Roblox", up ? ui::kFg : ui::kMute}};
}

// The Ball Curve: its key and preset; the dot lights up for a moment after each shot.
BarItem ball_item() {
  static int seen_shots = -1;
  static double lit_at = -100;
  const int shots = g->ball.shots.load();
  const double now = ImGui::GetTime();
  if (seen_shots >= 0 && shots != seen_shots) lit_at = now;
  seen_shots = shots;
  const bool lit = now - lit_at < kLitAfterShot;
  return {{Piece::dot, "", lit ? ui::kFg : ui::kDim},
          {Piece::key, ravek::key_name(g->ball_key.load()), ui::kFg},
          {Piece::text, ball_preset_name(g->ball_preset), ui::kMute}};
}

float piece_width(const Piece& p) {
  const float s = ui::scale();
  switch (p.kind) {
    case Piece::dot: return 6 * s;
    case Piece::key:
      return std::max(22 * s, ui::face(ui::Face::mono)->CalcTextSizeA(12 * s, FLT_MAX, 0, p.label.c_str()).x + 14 * s);
    default: return ui::face(ui::Face::bold)->CalcTextSizeA(13.5f * s, FLT_MAX, 0, p.label.c_str()).x;
  }
}

float item_width(const BarItem& it) {
  float w = 0;
  for (const Piece& p : it) w += piece_width(p);
  return w + 6 * ui::scale() * static_cast<float>(std::max<size_t>(it.size(), 1) - 1);
}

void draw_key(ImDrawList* list, ImVec2 at, float w, float cy, const std::string& label) {
  const float s = ui::scale(), h = 22 * s, r = 6 * s, depth = 2.5f * s;
  const ImVec2 a{at.x, cy - h / 2}, b{at.x + w, cy + h / 2};
  list->AddRectFilled({a.x, a.y + depth}, b, IM_COL32(46, 46, 46, 255), r);
  const ImVec2 face_b{b.x, b.y - depth};
  list->AddRectFilled(a, face_b, IM_COL32(36, 36, 36, 255), r);
  // The face's shading, top to bottom, kept inside its rounded corners.
  list->AddRectFilledMultiColor({a.x + r / 2, a.y + r / 2}, {face_b.x - r / 2, face_b.y - r / 2},
                                IM_COL32(36, 36, 36, 255), IM_COL32(36, 36, 36, 255), IM_COL32(20, 20, 20, 255),
                                IM_COL32(20, 20, 20, 255));
  list->AddRect(a, face_b, ui::white(76), r, 0, s);
  ImFont* mono = ui::face(ui::Face::mono);
  const float size = 12 * s;
  const ImVec2 tw = mono->CalcTextSizeA(size, FLT_MAX, 0, label.c_str());
  const float glyph_h = mono->CalcTextSizeA(size, FLT_MAX, 0, "H").y;
  list->AddText(mono, size, {a.x + (w - tw.x) / 2, (a.y + face_b.y - glyph_h) / 2}, ui::kFg, label.c_str());
}

void draw_piece(ImDrawList* list, const Piece& p, float x, float cy) {
  const float s = ui::scale();
  switch (p.kind) {
    case Piece::dot: {
      const ImVec2 c{x + 3 * s, cy};
      if (p.colour == ui::kFg) ui::radial(list, c, (5 + 3 * ui::pulse(1.1f)) * s, ui::white(127), 24);
      list->AddCircleFilled(c, 3 * s, p.colour);
      return;
    }
    case Piece::key: draw_key(list, {x, cy}, piece_width(p), cy, p.label); return;
    default:
      list->AddText(ui::face(ui::Face::bold), 13.5f * s, {x, cy - 13.5f * s / 2}, p.colour, p.label.c_str());
      return;
  }
}

}  // namespace

std::vector<BarItem> bar_items() {
  const int items = g->overlay_items;
  std::vector<BarItem> out;
  if (item_on(items, kItemMacro)) out.push_back(macro_item());
  if (item_on(items, kItemRoblox)) out.push_back(roblox_item());
  if (item_on(items, kItemLock) && g->lock_on)
    out.push_back({{Piece::text, "Lock", g->mouse_locked ? ui::kFg : ui::kMute},
                   {Piece::key, ravek::key_name(g->lock_key.load()), ui::kFg}});
  if (item_on(items, kItemEngine)) out.push_back({{Piece::text, delivery_name(g->delivery), ui::kMute}});
  if (item_on(items, kItemKeys))
    out.push_back({{Piece::key, ravek::key_name(g->start_key.load()), ui::kFg},
                   {Piece::text, "→", ui::kDim},
                   {Piece::key, ravek::key_name(g->spam_key.load()), ui::kFg}});
  if (item_on(items, kItemShowKey))
    out.push_back({{Piece::key, ravek::key_name(g->hide_key.load()), ui::kFg},
                   {Piece::text, ui::tr("show", "показать"), ui::kDim}});
  if (item_on(items, kItemBall) && g->ball_on) out.push_back(ball_item());
  return out;
}

float bar_width(const std::vector<BarItem>& items) {
  const float s = ui::scale();
  const float name = ui::face(ui::Face::display)->CalcTextSizeA(14.5f * s, FLT_MAX, 0, "ravek").x;
  float w = 14 * s + 15 * s * 557 / 497 + 6 * s + name + 14 * s;
  for (const BarItem& it : items) w += 23 * s + item_width(it);
  return w;
}

ImVec2 overlay_bar(ImDrawList* list, ImVec2 o) {
  const float s = ui::scale(), h = kBarH * s;
  const std::vector<BarItem> items = bar_items();
  const float w = bar_width(items);
  const float r = std::max(g->overlay_round * 18 * s, 2 * s);
  list->AddRectFilled(o, {o.x + w, o.y + h}, IM_COL32(10, 10, 12, 236), r);
  list->AddRect({o.x + 0.5f, o.y + 0.5f}, {o.x + w - 0.5f, o.y + h - 0.5f}, ui::white(28), r, 0, 1);

  const float cy = o.y + h / 2;
  const float mark = 15 * s;
  ui::logo(list, {o.x + 14 * s, o.y + std::round((h - mark) / 2)}, mark, ui::white(255), false);
  float x = o.x + 14 * s + mark * 557 / 497 + 6 * s;
  ImFont* brand = ui::face(ui::Face::display);
  list->AddText(brand, 14.5f * s, {x, cy - 14.5f * s / 2}, ui::kFg, "ravek");
  x += brand->CalcTextSizeA(14.5f * s, FLT_MAX, 0, "ravek").x;  // 14 units stay at the far end

  for (const BarItem& it : items) {
    x += 11 * s;
    list->AddRectFilled({x, cy - 7 * s}, {x + s, cy + 7 * s}, ui::white(40));
    x += s + 11 * s;
    for (size_t i = 0; i < it.size(); ++i) {
      if (i) x += 6 * s;
      draw_piece(list, it[i], x, cy);
      x += piece_width(it[i]);
    }
  }
  return {w, h};
}

std::string fit(ImFont* font, float size, const std::string& text, float max_width) {
  if (font->CalcTextSizeA(size, FLT_MAX, 0, text.c_str()).x <= max_width) return text;
  std::string t = text;
  while (!t.empty()) {
    size_t cut = t.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;  // a whole character
    t.resize(cut);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    const std::string candidate = t + "…";
    if (font->CalcTextSizeA(size, FLT_MAX, 0, candidate.c_str()).x <= max_width) return candidate;
  }
  return "…";
}

}  // namespace rvapp
