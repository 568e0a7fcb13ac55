// Ripples, cursor pushes and the keyboard a key's ripple starts from (see react.h).
//
// Kept apart from the scenes and the window so that the application's event handling can
// send key reactions without the drawing code.
#include "react.h"

#include <algorithm>
#include <cmath>

#include "background.h"
#include "look.h"

namespace ui {
namespace bg {

Reactions g_react;

namespace {

constexpr float kMergeAge = 0.08f;  // a second ripple this young and close merges
constexpr float kMaxMerged = 1.6f;

bool reactions_live() { return look.react && look.bg != Bg::Off; }

float len(ImVec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Windows virtual-key codes of the keys that have a place of their own.
struct KeyPlace {
  int vk;
  float col, row;
};
constexpr KeyPlace kSpecial[] = {
    {0x1B, 0.5f, -1},   // Escape
    {0x09, 0.6f, 1},    // Tab
    {0x14, 0.7f, 2},    // Caps Lock
    {0x10, 0.9f, 3},    // Shift
    {0xA0, 0.9f, 3},    // left Shift
    {0xA1, 12.8f, 3},   // right Shift
    {0x11, 0.6f, 4},    // Ctrl
    {0xA2, 0.6f, 4},    // left Ctrl
    {0xA3, 12.6f, 4},   // right Ctrl
    {0x12, 2.6f, 4},    // Alt
    {0xA4, 2.6f, 4},    // left Alt
    {0xA5, 10.4f, 4},   // right Alt
    {0x20, 6.5f, 4},    // Space
    {0x25, 12.9f, 4.4f},  // Left
    {0x28, 13.6f, 4.4f},  // Down
    {0x27, 14.3f, 4.4f},  // Right
    {0x26, 13.6f, 3.7f},  // Up
    {0x0D, 13.2f, 2},   // Enter
    {0x08, 13.4f, 0},   // Backspace
    {0xBD, 11.0f, 0},   // minus
    {0xBB, 12.0f, 0},   // equals
    {0xDB, 11.5f, 1},   // left bracket
    {0xDD, 12.5f, 1},   // right bracket
    {0xBA, 10.8f, 2},   // semicolon
    {0xDE, 11.8f, 2},   // quote
    {0xBC, 9.3f, 3},    // comma
    {0xBE, 10.3f, 3},   // period
    {0xBF, 11.3f, 3},   // slash
};

// The letter rows, left to right, with the column of their first key.
struct LetterRow {
  const char* keys;
  float first_col;
  float row;
};
constexpr LetterRow kRows[] = {
    {"1234567890", 1.0f, 0},
    {"QWERTYUIOP", 1.5f, 1},
    {"ASDFGHJKL", 1.8f, 2},
    {"ZXCVBNM", 2.3f, 3},
};

}  // namespace

void Reactions::age(float dt) {
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    Wave w = waves[i];
    w.t += dt;
    if (w.t < kWaveLife) waves[kept++] = w;
  }
  count = kept;
}

void Reactions::add(ImVec2 pos, float strength) {
  if (!reactions_live()) return;
  for (int i = 0; i < count; ++i) {
    Wave& w = waves[i];
    if (w.t < kMergeAge && std::fabs(w.pos.x - pos.x) + std::fabs(w.pos.y - pos.y) <= 40 * s) {
      w.strength = std::min(kMaxMerged, w.strength + 0.35f * strength);
      return;
    }
  }
  if (count == kMaxWaves) {
    std::move(waves.begin() + 1, waves.end(), waves.begin());
    --count;
  }
  waves[count++] = {pos, 0, strength};
}

float wave_radius(const Wave& w) { return 560 * g_react.s * look.react_size * w.t; }

float wave_fade(const Wave& w) {
  const float f = 1 - w.t / kWaveLife;
  return f * f;
}

float wave_at(ImVec2 p, ImVec2* dir) {
  const Reactions& r = g_react;
  const float band = 42 * r.s * look.react_size;
  float sum = 0;
  ImVec2 d_sum{0, 0};
  for (int i = 0; i < r.count; ++i) {
    const Wave& w = r.waves[i];
    const ImVec2 v{p.x - w.pos.x, p.y - w.pos.y};
    const float d = len(v) + 0.001f;
    const float l = (d - wave_radius(w)) / band;
    if (std::fabs(l) > 3) continue;
    const float o = std::exp(-l * l) * w.strength * wave_fade(w);
    sum += o;
    d_sum.x += o * v.x / d;
    d_sum.y += o * v.y / d;
  }
  if (dir) *dir = d_sum;
  return sum;
}

void react_push(ImVec2 p, ImVec2& push, float a, float k) {
  const Reactions& r = g_react;
  const float s = r.s;
  if (r.count > 0) {
    ImVec2 dir;
    if (wave_at(p, &dir) > 0.001f) {
      const float f = 2600 * s * look.react_strength * k * a;
      push.x += dir.x * f;
      push.y += dir.y * f;
    }
  }
  ImVec2 term{0, 0};
  if (look.react_cursor) {
    const float reach = 110 * s * look.react_size;
    const float d = len({p.x - r.cur.x, p.y - r.cur.y});
    if (d < reach) {
      const float u = 1 - d / reach;
      const float g = u * u * 2.2f * look.react_strength;
      term = {r.cur_v.x * g, r.cur_v.y * g};
    }
  }
  const float decay = std::exp(-2.6f * a), lim = 900 * s;
  push.x = std::clamp(decay * (push.x + a * k * term.x * 4), -lim, lim);
  push.y = std::clamp(decay * (push.y + a * k * term.y * 4), -lim, lim);
}

ImVec2 key_place(int vk) {
  if (vk >= 0x70 && vk <= 0x7B) return {static_cast<float>(vk - 0x70) + 1.6f, -1};  // F1-F12
  for (const KeyPlace& k : kSpecial)
    if (k.vk == vk) return {k.col, k.row};
  for (const LetterRow& row : kRows)
    for (int i = 0; row.keys[i]; ++i)
      if (row.keys[i] == vk) return {static_cast<float>(i) + row.first_col, row.row};
  return {7, 2};
}

}  // namespace bg

void react_click(ImVec2 pos) {
  if (look.react_clicks && look.bg != Bg::Souls) bg::g_react.add(pos, 1.0f);
}

void react_key(int vk) {
  if (!look.react_keys) return;
  const ImVec2 place = bg::key_place(vk), d = bg::g_react.display;
  bg::g_react.add({(place.x + 0.5f) * d.x / 15, (0.36f + 0.12f * place.y) * d.y}, 0.8f);
}

}  // namespace ui
