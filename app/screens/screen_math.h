// The arithmetic and text of the main window that needs no GPU: figures as the screens
// print them, what the text fields accept, the quick-set choices, the status line's
// choice and the dash pattern of dashed outlines. The screens call these; tests check
// them without a window.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rvapp {

// "%.1f%%" of fraction × 100, capped at 100 ("0.0%" for what is not a number).
std::string pct(double fraction);
// The rate rounded to a whole number, digits grouped by three, then " KPS".
std::string kps_str(double rate);

// The speed field: only its digits count, and 1 to 6 of them set the speed.
std::optional<int> parse_speed_field(std::string_view text);
// A number field: digits and "-" are kept, "," and "." read as the decimal point,
// everything else is dropped; what remains must start with a number.
std::optional<float> parse_number_field(std::string_view text);

// Quick-set shares of the current limit: 25%, 50%, 75% and MAX.
inline constexpr int kQuickSets = 4;
inline constexpr float kQuickFactors[kQuickSets] = {0.25f, 0.5f, 0.75f, 1.0f};
// limit × factor rounded to the nearest whole number, halves away from zero.
int quick_set_value(int limit, float factor);
// The segment shown selected for a speed: the last whose value (at least 10) is within
// 0.5 of it; -1 when none is.
int quick_set_selected(int limit, float kps);

// The status bar's line, the first that applies.
enum class Status {
  calibrating,
  macro_off,
  running,
  mouse_locked,
  roblox_running,
  waiting_for_roblox,
  any_window,
};
struct StatusInputs {
  bool calibrating, macro_off, running, mouse_locked, only_roblox, roblox_running;
};
Status status_of(const StatusInputs& in);

// Dashes of `dash` with gaps of `gap` along a closed path of `length`, the pattern shifted
// forward by `phase` (taken modulo dash + gap): the [from, to) stretches to stroke, in
// order, none past the end.
struct Span {
  float from, to;
};
std::vector<Span> dash_spans(float length, float phase, float dash, float gap);

}  // namespace rvapp
