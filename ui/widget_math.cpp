// Widget arithmetic (see widget_math.h).
#include "widget_math.h"

#include <algorithm>
#include <cmath>

namespace ui {

ImVec2 resolve_size(ImVec2 size, ImVec2 avail) {
  const auto axis = [](float want, float room) { return std::max(1.0f, want > 0 ? want : room); };
  return {axis(size.x, avail.x), axis(size.y, avail.y)};
}

float slider_fraction(float value, float lo, float hi) {
  if (!(lo < hi) || std::isnan(value)) return 0;
  return std::clamp((value - lo) / (hi - lo), 0.0f, 1.0f);
}

float slider_value_at(float x, float x0, float x1, float lo, float hi) {
  if (!(x1 > x0) || !(lo < hi)) return lo;
  const float t = std::clamp((x - x0) / (x1 - x0), 0.0f, 1.0f);
  // NOTE: lo + 1·(hi − lo) can miss hi by a rounding step; the clamp keeps the ends exact.
  return std::clamp(lo + t * (hi - lo), lo, hi);
}

float segmented_layout(const float* label_w, int count, float min_width, float s, float* left,
                       float* right) {
  const float inset = 3 * s;
  float natural = 2 * inset;
  for (int i = 0; i < count; ++i) natural += label_w[i] + 28 * s;
  if (count <= 0) return std::max(min_width, natural);
  const float pad = std::max(0.0f, min_width - natural) / (2 * static_cast<float>(count)) + 14 * s;
  float x = inset;
  for (int i = 0; i < count; ++i) {
    left[i] = x;
    x += label_w[i] + 2 * pad;
    right[i] = x;
  }
  return std::max(min_width, natural);
}

float chips_track_width(float label_sum, int count, float s) {
  const auto n = static_cast<float>(std::max(0, count));
  return 6 * s + label_sum + 28 * s * n + 4 * s * std::max(0.0f, n - 1);
}

float covered(float l, float r, float a, float b) {
  if (!(r > l)) return 0;
  return std::clamp((std::min(r, b) - std::max(l, a)) / (r - l), 0.0f, 1.0f);
}

float segment_grey(float hover, bool disabled, float coverage) {
  return (disabled ? 140.0f : 139 + 105 * hover) * (1 - coverage);
}

const char* key_box_label(const char* key_text, bool capturing) {
  return capturing ? "..." : (key_text ? key_text : "");
}

float key_box_width(float text_w, float s) { return std::max(46 * s, text_w + 24 * s); }

float nav_grey(float sel, float hov) { return (105 - 61 * hov) * sel + 139 + 61 * hov; }

ImVec2 tooltip_pos(ImVec2 anchor, ImVec2 text, ImVec2 display, float s) {
  const float x = std::max(0.0f, std::min(display.x - text.x - 30 * s, anchor.x + 12 * s));
  float y = anchor.y + 12 * s;
  if (y + text.y + 16 * s > display.y - 24 * s) y = anchor.y - text.y - 30 * s;
  return {x, y};
}

size_t elide_front(std::string_view text, float max_w, float ellipsis_w,
                   const std::function<float(std::string_view)>& width) {
  if (width(text) <= max_w) return 0;
  const auto starts_char = [&](size_t i) { return i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80; };
  size_t from = 1;
  while (from < text.size() && (!starts_char(from) || ellipsis_w + width(text.substr(from)) > max_w)) ++from;
  if (from >= text.size()) return text.size();
  const size_t sep = text.find_first_of("\\/", from);
  if (sep != std::string_view::npos && sep + 1 < text.size()) return sep;
  return from;
}

}  // namespace ui
