// The Engine page's texts that carry decisions, apart from the drawing (page_engine() is
// declared with the other pages in screens.h), so that tests read them without a frame.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "calibration.h"
#include "spam_engine.h"

namespace rvapp {

// A delivery mode's name ("Classic", "Adaptive Flow", "Frame Sync"; the same in both
// languages).
const char* delivery_name(ravek::Delivery d);

// The calibrate button: "Calibrate", "Recalibrate" once calibrated, "Calibrating..."
// while a calibration runs.
const char* calibrate_label(bool calibrating, int max_kps);

// One calibration step as the log prints it in the mono face: target and achieved rates
// (digits grouped), the accepted share, then "ok" or "x" with the check it missed.
std::string cal_log_line(const ravek::CalStep& s);
// The log's column titles, each ending where its column's figures end.
std::string cal_log_header();
// The lines the log shows: the last `max_lines` steps (at most 8).
std::vector<std::string> cal_log_lines(const std::vector<ravek::CalStep>& steps, int max_lines = 8);

// Where the log's rows go between its header and the progress bar at the card's foot.
struct LogRows {
  float pitch;  // pixels from one row's top to the next
  int count;    // rows that fit, at most 8
};
// `space`: pixels from the first row's top to the progress bar's top; rows are `line_h`
// pixels high. The rows keep 19·s apart when 8 fit so, else they close up to 15·s, and
// fewer are shown only when even that leaves no room: no row ever reaches the bar.
LogRows log_rows(float space, float line_h, float s);
// The progress bar's share for this many steps (a full calibration of a fast PC has 9,
// a slow one up to 16): steps / 11, at most 1.
float cal_progress(std::size_t steps);

// What the pin looks like to the user.
struct CoreText {
  std::string text;
  bool pinned;  // drawn bright
};
// The Core row: "off" while Core Isolation is switched off (whatever the rate), "not used
// from 800 KPS" at 800 KPS or more, "—" unless the engine is pinned, "measuring…" before a
// core is chosen, else "CPU 2–3 · load 12%".
CoreText core_text(bool isolation, double rate, bool pinned, int first, int last, float load);

}  // namespace rvapp
