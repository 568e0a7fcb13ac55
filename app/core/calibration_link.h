// Calibration in the application: the calibration thread on the application's engine and
// input monitor, its log for the Engine page, the calibration of a PC that never had one,
// the result kept at shut-down, and the limit watch, which lowers the calibrated maximum
// when the PC keeps falling behind during use.
//
// The thread owns the engine from start_calibration until handle_events, on the frame
// after it ended, takes its result and hands the engine back (App::cal_owns_engine):
// meanwhile the application's changes stay in App and hotkeys are blocked.
// Everything here runs on the UI thread but the calibration thread itself.
#pragma once

#include <vector>

#include "calibration.h"

namespace rvapp {

// Starts a calibration in the background unless one runs: stops the engine, blocks the
// hotkeys, clears the log and starts the calibration thread.
void start_calibration();
// At start-up: calibrates a PC that never was (max_kps 0), except in shot mode.
void calibrate_first_start(bool shot_mode);
// Waits for a running calibration and keeps a result the frames did not take any more.
void join_calibration();
// At shut-down: join_calibration, then stops the engine.
void stop_engine_at_exit();

// A calibration's result under half of the last limit is not believed at once: the
// calibration measures again (a busy moment of the PC, not its real maximum).
bool far_below(int found, int last);
// The log's note of that second measurement: a row of its own in cal_log (target 0, the
// last limit as `achieved`), which the Engine page prints as a sentence.
ravek::CalStep recheck_note(int last);
bool is_recheck_note(const ravek::CalStep& s);

// The steps of the running or last calibration, copied under event_mutex.
std::vector<ravek::CalStep> cal_log_copy();

// The last step of handle_events (bound to g_hooks.limit_watch): when the engine has kept
// falling behind for 1.5 s, lowers max_kps to 90% of what it really sent, and says so.
void limit_watch();

// The calibration thread's measurement; unset, the real one on the engine and monitor.
// Tests script it. Read when a calibration starts.
extern ravek::Measure g_cal_measure;

}  // namespace rvapp
