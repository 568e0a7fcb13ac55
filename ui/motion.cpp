// Smoothed values and the appear cascade (see motion.h).
#include "motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "draw.h"
#include "scale.h"

namespace ui {
namespace {

// One value per id ever animated; ids are stable per widget, so it is never pruned.
std::unordered_map<unsigned, float> g_anim;
double g_page_t0 = -100.0;  // so that nothing appears animated before the first page
int g_page = -1;
int g_appear_n = 0;

constexpr double kStagger = 0.055;  // seconds between blocks
constexpr double kAppearSec = 0.38;
constexpr float kRise = 16.0f;  // unscaled units

// Shifts vertices from `start` on down by `dy` and scales their alpha by `t`.
void fade(ImDrawList* list, int start, float dy, float t) {
  for (int i = start; i < list->VtxBuffer.Size; ++i) {
    ImDrawVert& v = list->VtxBuffer[i];
    v.pos.y += dy;
    v.col = mul_alpha(v.col, t);
  }
}

}  // namespace

float anim(unsigned id, float target, float rate) {
  auto [it, fresh] = g_anim.try_emplace(id, target);
  if (fresh) return target;
  float& v = it->second;
  const float dt = std::min(ImGui::GetIO().DeltaTime, 0.1f);
  v += (target - v) * (1.0f - std::exp(-rate * dt));
  if (std::fabs(target - v) < 0.0001f) v = target;
  return v;
}

float pulse(float hz) {
  return static_cast<float>(std::sin(ImGui::GetTime() * hz * 2 * std::numbers::pi) * 0.5 + 0.5);
}

void page_transition(int page) {
  if (page != g_page) {
    g_page = page;
    g_page_t0 = ImGui::GetTime();
  }
  g_appear_n = 0;
}

Appear appear_begin() {
  const int n = g_appear_n++;
  const double c = (ImGui::GetTime() - g_page_t0 - kStagger * n) / kAppearSec;
  const float t = c < 0 ? 0.0f : static_cast<float>(1 - std::pow(1 - std::min(c, 1.0), 3));
  ImDrawList* list = ImGui::GetWindowDrawList();
  return {list, list->VtxBuffer.Size, t, kRise * scale() * (1 - t)};
}

void appear_end(const Appear& a, ImDrawList* child) {
  if (a.t >= 1) return;
  fade(a.list, a.vtx_start, a.dy, a.t);
  if (child) fade(child, 0, a.dy, a.t);
}

}  // namespace ui
