// Value widgets: the slider and the progress ring.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "draw.h"
#include "motion.h"
#include "scale.h"
#include "theme.h"
#include "widget_math.h"
#include "widgets.h"
#include "widgets_internal.h"

namespace ui {

using namespace detail;

bool slider(const char* id, float* value, float lo, float hi, float width) {
  const float s = scale();
  const bool off = disabled();
  const float w = resolve_size({width, 1}, ImGui::GetContentRegionAvail()).x;
  ImGui::InvisibleButton(id, {w, 26 * s});
  const ImVec2 min = ImGui::GetItemRectMin();
  const float knob_r = 7.5f * s;
  const float x0 = min.x + knob_r, x1 = min.x + w - knob_r;
  const float cy = min.y + 13 * s;
  bool changed = false;
  if (ImGui::IsItemActive() && lo < hi) {
    const float v = slider_value_at(ImGui::GetIO().MousePos.x, x0, x1, lo, hi);
    changed = v != *value;
    *value = v;
  }
  const float r = slider_fraction(*value, lo, hi);
  const float xr = x0 + r * std::max(0.0f, x1 - x0);

  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddLine({x0, cy}, {x1, cy}, off ? white(17) : white(35), 2 * s);
  if (r > 0) list->AddLine({x0, cy}, {xr, cy}, off ? grey(64) : white(229), 2 * s);
  if (off) {
    list->AddCircleFilled({xr, cy}, 0.7f * knob_r, grey(64));
  } else {
    const float a =
        anim(ImGui::GetItemID(), ImGui::IsItemHovered() || ImGui::IsItemActive() ? 1.0f : 0.0f, 16);
    radial(list, {xr, cy}, (2.6f + 0.8f * a) * knob_r, white_f(0.3f + 0.2f * a), 48);
    list->AddCircleFilled({xr, cy}, knob_r * (1 + 0.12f * a), white(255));
  }
  return changed;
}

void ring(ImVec2 centre, float radius, float fraction, const char* big_text,
          const char* small_text) {
  const float s = scale();
  constexpr float kPi = std::numbers::pi_v<float>;
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddCircle(centre, radius, white(17), 96, 11 * s);
  const float f = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
  if (f > 0.001f) {
    const float a0 = -kPi / 2, a1 = a0 + 2 * kPi * f;
    const float m = 0.75f + 0.5f * pulse(0.6f);
    const struct {
      float alpha, width;
    } strokes[] = {{std::min(1.0f, 0.05f * m), 16}, {std::min(1.0f, 0.12f * m), 10}, {1, 4}};
    // A full ring is one closed stroke: two butt ends meeting at 12 o'clock leave a seam.
    const bool full = f > 0.999f;
    for (const auto& st : strokes) {
      if (full)
        list->AddCircle(centre, radius, white_f(st.alpha), 96, st.width * s);
      else {
        list->PathArcTo(centre, radius, a0, a1, 96);
        list->PathStroke(white_f(st.alpha), 0, st.width * s);
      }
    }
    const ImVec2 tip{centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1)};
    radial(list, tip, 18 * s, white(140), 48);
    list->AddCircleFilled(tip, 4 * s, white(255));
  }
  ImFont* big = face(Face::bold);
  const ImVec2 bs = text_size(big, 44 * s, big_text);
  list->AddText(big, 44 * s, {centre.x - bs.x / 2, centre.y - bs.y / 2 - 8 * s}, kFg, big_text,
                label_end(big_text));
  ImFont* small = face(Face::body);
  const ImVec2 ss = text_size(small, 13 * s, small_text);
  list->AddText(small, 13 * s, {centre.x - ss.x / 2, centre.y + bs.y / 2 - 8 * s}, kMute,
                small_text, label_end(small_text));
}

}  // namespace ui
