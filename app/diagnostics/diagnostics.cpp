// The application's diagnostics: its notes and the facts it gathers for the report.
#include "diagnostics.h"

#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>

#include "app.h"
#include "hotkeys.h"
#include "keys.h"
#include "service_update.h"
#include "settings_file.h"

namespace rvapp {

namespace {

constexpr size_t kCalibrationsKept = 8;

std::mutex g_notes_mutex;
std::deque<diag::CalibrationNote> g_calibrations;
diag::PollFacts g_poll;

int64_t unix_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void keep(diag::CalibrationNote n) {
  std::lock_guard lock(g_notes_mutex);
  g_calibrations.push_back(n);
  if (g_calibrations.size() > kCalibrationsKept) g_calibrations.pop_front();
}

const char* delivery_name(ravek::Delivery d) {
  switch (d) {
    case ravek::Delivery::AdaptiveFlow: return "Adaptive Flow";
    case ravek::Delivery::FrameSync: return "Frame Sync";
    case ravek::Delivery::Classic: break;
  }
  return "Classic";
}

const char* status_name(ravek::ReplyStatus s) {
  switch (s) {
    case ravek::ReplyStatus::ok: return "ok";
    case ravek::ReplyStatus::refused: return "refused";
    case ravek::ReplyStatus::not_configured: return "not configured";
    case ravek::ReplyStatus::no_connection: break;
  }
  return "no connection";
}

std::string build_text() {
  std::string s = sizeof(void*) == 8 ? "64-bit" : "32-bit";
#if defined(__clang__)
  s += ", clang " __clang_version__;
#elif defined(__GNUC__)
  s += ", GCC " __VERSION__;
#endif
#ifdef NDEBUG
  s += ", release";
#else
  s += ", debug";
#endif
  return s;
}

diag::EngineFacts engine_facts(const App& a) {
  diag::EngineFacts e;
  e.kps = a.kps;
  e.limit = limit();
  e.max_kps = a.max_kps;
  e.overdrive = a.overdrive;
  e.isolation = a.isolation;
  e.smart_ramp = a.smart_ramp;
  e.curve = a.curve.enabled;
  e.toggle = a.toggle_mode.load();
  e.only_roblox = a.only_roblox.load();
  e.delivery = delivery_name(a.delivery);
  e.start_key = ravek::key_name(a.start_key.load());
  e.spam_key = ravek::key_name(a.spam_key.load());
  return e;
}

}  // namespace

void note_calibration(const ravek::CalResult& r) {
  diag::CalibrationNote n;
  n.unix_s = unix_now();
  n.at_s = diag::uptime_s();
  n.limit = r.limit;
  n.steps = static_cast<int>(r.steps.size());
  for (const ravek::CalStep& s : r.steps) {
    if (s.pass) ++n.passed;
    if (s.pass && s.target > n.pass_target) {
      n.pass_target = s.target;
      n.pass_sent = s.achieved;
      n.pass_accepted = s.accepted;
    }
  }
  // The lowest failure above the highest pass: where the PC stopped keeping up.
  for (const ravek::CalStep& s : r.steps) {
    if (!s.pass && s.target > n.pass_target && (n.fail_target == 0 || s.target < n.fail_target)) {
      n.fail_target = s.target;
      n.fail_sent = s.achieved;
      n.fail_accepted = s.accepted;
    }
  }
  keep(n);
}

void note_limit_lowered(int limit) {
  diag::CalibrationNote n;
  n.unix_s = unix_now();
  n.at_s = diag::uptime_s();
  n.watch = true;
  n.limit = limit;
  keep(n);
}

void note_poll(const ravek::Reply& reply, bool verified) {
  std::lock_guard lock(g_notes_mutex);
  ++g_poll.polls;
  g_poll.at_s = diag::uptime_s();
  g_poll.status = status_name(reply.status);
  g_poll.error = reply.status == ravek::ReplyStatus::refused ? reply.error : "";
  g_poll.verified = verified;
}

diag::Facts gather_facts(bool headless) {
  diag::Facts f = platform_facts();
  f.version = std::string(ravek::kBuildVersion);
  f.build = build_text();
  f.written_unix_s = unix_now();
  f.uptime_s = diag::uptime_s();
  f.headless = headless;
  f.paths = diag::paths();
  f.errors = diag::errors();
  if (g) f.engine = engine_facts(*g);
  {
    std::lock_guard lock(g_notes_mutex);
    f.calibrations.assign(g_calibrations.begin(), g_calibrations.end());
    f.poll = g_poll;
  }
  if (g) f.poll.macro_off = g->macro_off.load();
  return f;
}

std::string diagnostics_report(bool headless) { return diag::build_report(gather_facts(headless)); }

bool write_diagnostics(const std::filesystem::path& path) {
  const std::string text = diagnostics_report(true);
  // Text mode: CR LF line ends on Windows, for any editor a player opens it in.
  std::FILE* file = ui::settings_file::open(path, true);
  if (!file) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && ok;
}

void reset_diagnostics_notes() {
  std::lock_guard lock(g_notes_mutex);
  g_calibrations.clear();
  g_poll = {};
}

}  // namespace rvapp
