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

// One calibration step as the log prints it: target, achieved, accepted share, ok or x.
std::string cal_log_line(const ravek::CalStep& s);
// The lines the log shows: the last 8 steps.
std::vector<std::string> cal_log_lines(const std::vector<ravek::CalStep>& steps);
// The progress bar's share for this many steps (a full calibration of a fast PC has 9,
// a slow one up to 16): steps / 11, at most 1.
float cal_progress(std::size_t steps);

// What the pin looks like to the user.
struct CoreText {
  std::string text;
  bool pinned;  // drawn bright
};
// The Core row: "not used from 800 KPS" at 800 KPS or more, "—" unless the engine is
// pinned, "measuring…" before a core is chosen, else "CPU 2–3 · load 12%".
CoreText core_text(double rate, bool pinned, int first, int last, float load);

}  // namespace rvapp
