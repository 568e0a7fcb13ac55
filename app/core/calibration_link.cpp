#include "calibration_link.h"

#include <cmath>
#include <mutex>
#include <string>
#include <thread>

#include "app.h"
#include "app_settings.h"
#include "diagnostics.h"
#include "numbers.h"
#include "hotkeys.h"
#include "tunables.h"

namespace rvapp {

ravek::Measure g_cal_measure;

namespace {

constexpr double kEpisodeGapSeconds = 1;   // a quiet second ends an episode of stalls
constexpr double kEpisodeActSeconds = 1.5; // an episode this long lowers the limit
constexpr double kNoticeSeconds = 8;
constexpr int kLowestLimit = 50;           // below this the watch never lowers

// "Your PC delivers only ~1 230 KPS: …", shown in the header for 8 s.
void announce_lowered(int kps) {
  const std::string n = ui::fmt_int(kps);
  g->notice = ui::lang ? "Ваш ПК сейчас выдаёт только ~" + n +
                             " KPS: лимит снижен. Перекалибруйте в «Движке» для точного значения."
                       : "Your PC delivers only ~" + n +
                             " KPS: limit lowered. Recalibrate in Engine for an exact value.";
  g->notice_until = ui_time() + kNoticeSeconds;
}

}  // namespace

bool far_below(int found, int last) { return last > 0 && found < last / 2; }

ravek::CalStep recheck_note(int last) {
  ravek::CalStep note{};
  note.target = 0;
  note.achieved = last;
  return note;
}

bool is_recheck_note(const ravek::CalStep& s) { return s.target == 0; }

void start_calibration() {
  App& a = *g;
  {
    // Taken in one step with start_engine's look: a hotkey either starts its run before
    // this (and the stop below ends it) or finds the engine owned.
    std::lock_guard lock(a.engine_mutex);
    if (a.cal_owns_engine) return;
    a.cal_owns_engine = true;
    a.calibrating = true;
    a.keys_blocked = true;
  }
  a.engine.stop();
  // The completion step must run even if the thread ends before the next frame looks.
  a.event_memory.was_calibrating = true;
  {
    std::lock_guard lock(a.event_mutex);
    a.cal_log.clear();
  }
  if (a.cal_thread.joinable()) a.cal_thread.join();
  a.cal_thread = std::thread([&a, measure = g_cal_measure, last = a.max_kps] {
    const auto log = [&a](const ravek::CalStep& s) {
      std::lock_guard lock(a.event_mutex);
      a.cal_log.push_back(s);
    };
    ravek::CalResult r = ravek::calibrate(a.engine, a.monitor, log, measure);
    // One busy moment must not cut the limit for good: a result far below the last one is
    // measured again, and the second answer is believed.
    if (far_below(r.limit, last)) {
      log(recheck_note(last));
      r = ravek::calibrate(a.engine, a.monitor, log, measure);
    }
    note_calibration(r);
    // The result first: whoever sees `calibrating` fall reads it.
    a.cal_result = r.limit;
    a.calibrating = false;
  });
}

void calibrate_first_start(bool shot_mode) {
  if (!shot_mode && g->max_kps == 0) start_calibration();
}

void join_calibration() {
  App& a = *g;
  if (a.cal_thread.joinable()) a.cal_thread.join();
  // handle_events takes each result once (it leaves 0), so only a calibration that ended
  // after the last frame is left here.
  if (const int found = a.cal_result.exchange(0)) a.max_kps = found;
}

void stop_engine_at_exit() {
  // A step cut short would fail and could save a falsely low limit: the calibration ends
  // first, then the engine.
  join_calibration();
  g->engine.stop();
}

std::vector<ravek::CalStep> cal_log_copy() {
  std::lock_guard lock(g->event_mutex);
  return g->cal_log;
}

void limit_watch() {
  App& a = *g;
  EventMemory& m = a.event_memory;
  const double now = ui_time();
  const uint64_t stalls = a.engine.stalls.load();
  if (stalls != m.overruns) {
    m.overruns = stalls;
    m.over_last = now;
    if (m.over_since < 0) m.over_since = now;
  }
  if (m.over_since < 0) return;
  // Adaptive Flow trims its own rate; a calibration's stalls are its measurement.
  if (now - m.over_last > kEpisodeGapSeconds || !a.engine.running.load() || a.calibrating ||
      a.delivery == ravek::Delivery::AdaptiveFlow) {
    m.over_since = -1;
    return;
  }
  if (now - m.over_since < kEpisodeActSeconds) return;
  m.over_since = -1;
  // What the PC really took over the last second, less 10%, in whole tens.
  const double tens = std::floor(0.9 * lab_avg(a.lab_sent, 10) / 10);
  if (!(tens * 10 >= kLowestLimit && tens * 10 < a.max_kps)) return;
  a.max_kps = static_cast<int>(tens) * 10;
  note_limit_lowered(a.max_kps);
  apply_kps();
  save_settings();
  announce_lowered(a.max_kps);
}

}  // namespace rvapp
