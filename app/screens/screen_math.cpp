#include "screen_math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "numbers.h"

namespace rvapp {

std::string pct(double fraction) {
  double v = fraction * 100;
  if (!(v == v)) v = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f%%", std::min(v, 100.0));
  return buf;
}

std::string kps_str(double rate) {
  // Rates are never near the int64 range; clamp so a stray infinity prints, not traps.
  const double r = std::isfinite(rate) ? std::clamp(rate, -1e15, 1e15) : 0.0;
  return ui::fmt_int(std::llround(r)) + " KPS";
}

std::optional<int> parse_speed_field(std::string_view text) {
  int value = 0, digits = 0;
  for (char c : text) {
    if (c < '0' || c > '9') continue;
    if (++digits > 6) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (digits == 0) return std::nullopt;
  return value;
}

std::optional<float> parse_number_field(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if ((c >= '0' && c <= '9') || c == '-') kept += c;
    else if (c == ',' || c == '.') kept += '.';
  }
  const char* b = kept.c_str();
  char* end = nullptr;
  const float v = std::strtof(b, &end);
  if (end == b || !std::isfinite(v)) return std::nullopt;
  return v;
}

int quick_set_value(int limit, float factor) {
  return static_cast<int>(std::lround(static_cast<double>(limit) * factor));
}

int quick_set_selected(int limit, float kps) {
  int selected = -1;
  for (int i = 0; i < kQuickSets; ++i) {
    const int v = std::max(10, quick_set_value(limit, kQuickFactors[i]));
    if (std::fabs(static_cast<float>(v) - kps) <= 0.5f) selected = i;
  }
  return selected;
}

Status status_of(const StatusInputs& in) {
  if (in.calibrating) return Status::calibrating;
  if (in.macro_off) return Status::macro_off;
  if (in.running) return Status::running;
  if (in.mouse_locked) return Status::mouse_locked;
  if (in.only_roblox) return in.roblox_running ? Status::roblox_running : Status::waiting_for_roblox;
  return Status::any_window;
}

std::vector<Span> dash_spans(float length, float phase, float dash, float gap) {
  std::vector<Span> out;
  const float period = dash + gap;
  if (!(length > 0) || !(dash > 0) || !(gap >= 0) || !std::isfinite(phase)) return out;
  float shift = std::fmod(phase, period);
  if (shift < 0) shift += period;
  // A dash that began before the start of the path shows its tail first.
  float start = shift - period;
  for (; start < length; start += period) {
    const float a = std::max(start, 0.0f), b = std::min(start + dash, length);
    if (b > a) out.push_back({a, b});
  }
  return out;
}

}  // namespace rvapp
