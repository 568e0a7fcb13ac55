// Scripted motion: the script's reader, its player and the start-up of a scripted run.
#include "motion_script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app.h"
#include "command_line.h"
#include "hotkeys.h"

namespace rvapp {

namespace {

constexpr uint16_t kKeyF24 = 0x87;
constexpr double kClickHold = 0.085;  // seconds from a click's press to its release
constexpr double kDue = 1e-6;         // a command is due this much before its frame

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim_left(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && is_space(s[i])) ++i;
  return s.substr(i);
}

std::string_view trim_right(std::string_view s) {
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// A number at the start of `s` as strtod reads it, only finite ones; the rest is left in `s`.
bool take_number(std::string_view& s, double& out) {
  s = trim_left(s);
  // strtod needs a terminated string, and a line may be long: take at most what a number
  // can be.
  char buf[64];
  const size_t n = std::min(s.size(), sizeof buf - 1);
  std::copy_n(s.data(), n, buf);
  buf[n] = '\0';
  char* end = nullptr;
  const double v = std::strtod(buf, &end);
  if (end == buf || !std::isfinite(v)) return false;
  out = v;
  s.remove_prefix(static_cast<size_t>(end - buf));
  return true;
}

std::string_view take_word(std::string_view& s) {
  s = trim_left(s);
  size_t i = 0;
  while (i < s.size() && !is_space(s[i])) ++i;
  const std::string_view w = s.substr(0, i);
  s.remove_prefix(i);
  return w;
}

std::string shown(std::string_view s) {
  constexpr size_t kShown = 24;
  std::string out = "\"";
  for (char c : s.substr(0, kShown)) out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  if (s.size() > kShown) out += "…";
  return out + "\"";
}

// Why a command's argument is wrong, or empty when it is fine.
std::string check_arg(const std::string& verb, std::string_view arg) {
  if (verb == "move") {
    double v[3];
    std::string_view rest = arg;
    for (double& x : v)
      if (!take_number(rest, x)) return "\"move\" needs x, y and a duration";
    if (!trim_left(rest).empty()) return "\"move\" takes only x, y and a duration";
    if (v[2] < 0) return "the duration of \"move\" cannot be negative";
    // The player keeps the pointer in floats: a far larger position would not fit one.
    if (std::fabs(v[0]) > kMotionMaxCoord || std::fabs(v[1]) > kMotionMaxCoord)
      return "the position of \"move\" is out of range";
    return {};
  }
  if (verb == "key") {
    if (arg.empty()) return "\"key\" needs a key: enter, backspace, ctrla or a";
    if (arg != "enter" && arg != "backspace" && arg != "ctrla" && arg != "a")
      return "unknown key " + shown(arg) + " (enter, backspace, ctrla or a)";
    return {};
  }
  if (verb == "type") return arg.empty() ? "\"type\" needs a text" : "";
  if (verb == "down" || verb == "up" || verb == "click" || verb == "start" || verb == "stop")
    return arg.empty() ? "" : shown(verb) + " takes no argument";
  return "unknown verb " + shown(verb);
}

}  // namespace

MotionScript parse_motion_script(std::string_view text) {
  MotionScript out;
  int line_no = 0;
  double last_time = -INFINITY;
  for (size_t pos = 0; pos < text.size();) {
    const size_t nl = text.find('\n', pos);
    const std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    ++line_no;
    const std::string_view body = trim_left(line);
    if (body.empty() || body.front() == '#') continue;

    std::string_view rest = body;
    MotionCmd c;
    if (!take_number(rest, c.time)) {
      out.errors.push_back({line_no, "no time at the start of " + shown(trim_right(body))});
      continue;
    }
    const std::string_view verb = take_word(rest);
    if (verb.empty()) {
      out.errors.push_back({line_no, "no command after the time"});
      continue;
    }
    c.verb = verb;
    // Typed text keeps its own spaces (but not a Windows line end); other arguments are
    // words and numbers.
    rest = trim_left(rest);
    if (c.verb == "type" && !rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    c.arg = c.verb == "type" ? std::string(rest) : std::string(trim_right(rest));
    if (std::string why = check_arg(c.verb, c.arg); !why.empty()) {
      out.errors.push_back({line_no, std::move(why)});
      continue;
    }
    if (c.time < last_time) out.errors.push_back({line_no, "time goes back: it runs right after the line before"});
    last_time = std::max(last_time, c.time);
    out.cmds.push_back(std::move(c));
  }
  return out;
}

std::string motion_error_text(const MotionError& e) {
  return "Motion script, line " + std::to_string(e.line) + ": " + e.what + ".";
}

MotionPlayer::MotionPlayer(std::vector<MotionCmd> cmds) : cmds_(std::move(cmds)) {}

void MotionPlayer::run(const MotionCmd& c, MotionFrame& out) {
  using K = MotionEvent::Kind;
  if (c.verb == "move") {
    std::string_view rest = c.arg;
    double x = 0, y = 0, d = 0;
    if (!take_number(rest, x) || !take_number(rest, y) || !take_number(rest, d)) return;
    from_[0] = pos_[0];
    from_[1] = pos_[1];
    to_[0] = static_cast<float>(x);
    to_[1] = static_cast<float>(y);
    t0_ = c.time;
    len_ = std::max(d, 0.0);
    if (len_ == 0) {  // no glide: the pointer jumps
      pos_[0] = to_[0];
      pos_[1] = to_[1];
    }
  } else if (c.verb == "down" || c.verb == "click") {
    down_ = true;
    out.events.push_back({K::button_down, {}});
    // The release waits in line right behind the click, so later commands wait for it.
    if (c.verb == "click") cmds_.insert(cmds_.begin() + static_cast<std::ptrdiff_t>(next_), {c.time + kClickHold, "up", {}});
  } else if (c.verb == "up") {
    down_ = false;
    out.events.push_back({K::button_up, {}});
  } else if (c.verb == "key") {
    const K k = c.arg == "enter" ? K::key_enter
                : c.arg == "backspace" ? K::key_backspace
                : c.arg == "ctrla" ? K::key_select_all
                                   : K::key_a;
    out.events.push_back({k, {}});
  } else if (c.verb == "type") {
    out.events.push_back({K::type_text, c.arg});
  } else if (c.verb == "start") {
    run_s_ = 0;
    out.events.push_back({K::start, {}});
  } else if (c.verb == "stop") {
    out.events.push_back({K::stop, {}});
  }
}

MotionFrame MotionPlayer::frame(int n) {
  MotionFrame out;
  const double t = n / kMotionFps;
  while (next_ < cmds_.size() && cmds_[next_].time <= t + kDue) {
    const MotionCmd c = cmds_[next_++];  // a copy: a click inserts into the list
    run(c, out);
  }
  if (len_ > 0) {
    const double p = std::clamp((t - t0_) / len_, 0.0, 1.0);
    const float s = static_cast<float>((3 - 2 * p) * p * p);
    pos_[0] = from_[0] + s * (to_[0] - from_[0]);
    pos_[1] = from_[1] + s * (to_[1] - from_[1]);
  }
  out.x = pos_[0];
  out.y = pos_[1];
  out.down = down_;
  return out;
}

void MotionPlayer::simulate(bool running, float kps, double& sent, double& seen) {
  if (!running) return;
  run_s_ += 1 / kMotionFps;
  const double o = (1 - std::exp(-run_s_ / 0.12)) * kps;
  sent += o / kMotionFps;
  seen += (0.995 + 0.003 * std::sin(7 * run_s_)) * o / kMotionFps;
}

std::string motion_trace_line(int frame, const MotionFrame& f) {
  char line[96];
  std::snprintf(line, sizeof line, "%d %.2f %.2f %d\n", frame, static_cast<double>(f.x), static_cast<double>(f.y),
                f.down ? 1 : 0);
  return line;
}

// [Start-up]

MotionRun* g_motion = nullptr;

MotionRun::~MotionRun() {
  if (trace) std::fclose(trace);
}

namespace {

MotionRun g_run;

std::FILE* open_trace(const std::filesystem::path& script) {
  std::filesystem::path trace = script;
  trace += ".trace";
#ifdef _WIN32
  return _wfopen(trace.c_str(), L"wb");
#else
  return std::fopen(trace.c_str(), "wb");
#endif
}

}  // namespace

void prepare_motion(const CommandLine& cl, App& app) {
  if (!app.shot_mode) return;
  // F24 for the whole run: a profile switch or a calibration's end puts the engine's key
  // back through apply_key, which keeps to the pinned one.
  if (!cl.motion_script.empty() || cl.run) {
    app.pinned_key = kKeyF24;
    apply_key();
  }
  if (!cl.motion_script.empty()) {
    const std::filesystem::path path = std::filesystem::u8path(cl.motion_script);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    MotionScript script = parse_motion_script(text.str());
    if (!in) script.errors.push_back({0, "cannot be opened"});
    if (!script.errors.empty()) {
      const MotionError& first = script.errors.front();
      std::string notice = first.line > 0 ? motion_error_text(first)
                                          : "Motion script " + cl.motion_script + " cannot be opened.";
      if (script.errors.size() > 1) notice += " (" + std::to_string(script.errors.size() - 1) + " more)";
      flash(notice);
      // NOTE: the mode is run from a terminal, where Wine (or a redirection) shows this.
      for (const MotionError& e : script.errors)
        std::fprintf(stderr, "%s\n", e.line > 0 ? motion_error_text(e).c_str() : notice.c_str());
    }
    g_run.player = MotionPlayer(std::move(script.cmds));
    g_run.trace = open_trace(path);
    g_motion = &g_run;
    app.scripted = true;
  }
  if (cl.run) start_engine();
}

void finish_motion() {
  if (g_run.trace) std::fclose(g_run.trace);
  g_run.trace = nullptr;
  g_motion = nullptr;
}

}  // namespace rvapp
