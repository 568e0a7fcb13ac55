// The diagnostics report's text.
#include "report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace diag {

namespace {

// [SECTION] privacy

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Path separators match each other, letters match in any case.
bool same_char(char a, char b) {
  if ((a == '\\' || a == '/') && (b == '\\' || b == '/')) return true;
  return lower(a) == lower(b);
}

bool matches_at(const std::string& text, size_t at, const std::string& what) {
  if (at + what.size() > text.size()) return false;
  for (size_t i = 0; i < what.size(); ++i)
    if (!same_char(text[at + i], what[i])) return false;
  return true;
}

// Letters, digits and every byte of a multi-byte character continue a word.
bool word_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (c >= '0' && c <= '9') || (lower(c) >= 'a' && lower(c) <= 'z') || c == '_';
}

// Replaces every occurrence of `what`; with `whole_word`, only those not inside a word.
void replace_all(std::string& text, const std::string& what, const std::string& with, bool whole_word) {
  if (what.empty()) return;
  for (size_t at = 0; at + what.size() <= text.size();) {
    const bool hit = matches_at(text, at, what) &&
                     (!whole_word || ((at == 0 || !word_char(text[at - 1])) &&
                                      (at + what.size() == text.size() || !word_char(text[at + what.size()]))));
    if (!hit) {
      ++at;
      continue;
    }
    text.replace(at, what.size(), with);
    at += with.size();
  }
}

std::string trimmed_folder(std::string f) {
  while (f.size() > 3 && (f.back() == '\\' || f.back() == '/')) f.pop_back();
  return f;
}

bool hex_digit(char c) { return (c >= '0' && c <= '9') || (lower(c) >= 'a' && lower(c) <= 'f'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

// "scheme://..." up to the next space.
void drop_urls(std::string& text) {
  for (size_t at = text.find("://"); at != std::string::npos; at = text.find("://", at)) {
    size_t begin = at;
    while (begin > 0 && (word_char(text[begin - 1]) || text[begin - 1] == '+' || text[begin - 1] == '-')) --begin;
    size_t end = at + 3;
    while (end < text.size() && text[end] != ' ' && text[end] != '\n' && text[end] != '"' && text[end] != '\'') ++end;
    text.replace(begin, end - begin, "<address>");
    at = begin + 9;
  }
}

// The length of an IPv4 address at `at` (four numbers of 1-3 digits), 0 when none.
size_t ipv4_length(const std::string& text, size_t at) {
  size_t i = at;
  for (int group = 0; group < 4; ++group) {
    if (group > 0) {
      if (i >= text.size() || text[i] != '.') return 0;
      ++i;
    }
    const size_t first = i;
    while (i < text.size() && digit(text[i]) && i - first < 4) ++i;
    if (i == first || i - first > 3) return 0;
  }
  const bool ends = i == text.size() || !(word_char(text[i]) || text[i] == '.');
  return ends ? i - at : 0;
}

// The length of an IPv6 address at `at`: hex groups with "::" or with five colons and more
// (so that a time of day is none), 0 when none.
size_t ipv6_length(const std::string& text, size_t at) {
  size_t i = at;
  int colons = 0;
  while (i < text.size() && (hex_digit(text[i]) || text[i] == ':' || text[i] == '.')) colons += text[i++] == ':';
  const std::string run = text.substr(at, i - at);
  const bool shaped = colons >= 2 && (run.find("::") != std::string::npos || colons >= 5);
  const bool ends = i == text.size() || !word_char(text[i]);
  return shaped && ends ? i - at : 0;
}

void drop_ip_addresses(std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const bool starts = i == 0 || !(word_char(text[i - 1]) || text[i - 1] == '.' || text[i - 1] == ':');
    size_t n = starts ? ipv4_length(text, i) : 0;
    if (starts && n == 0) n = ipv6_length(text, i);
    if (n > 0) {
      out += "<address>";
      i += n;
    } else {
      out += text[i++];
    }
  }
  text = std::move(out);
}

// [SECTION] formatting

std::string format(const char* fmt, auto... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

const char* on_off(bool b) { return b ? "on" : "off"; }

// "2026-12-15 01:02:03 UTC" from seconds since 1970 (days to a civil date, proleptic
// Gregorian).
std::string utc_text(int64_t unix_s) {
  if (unix_s <= 0) return "unknown time";
  const int64_t days = unix_s / 86400, secs = unix_s % 86400;
  const int64_t z = days + 719468, era = z / 146097, doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9, y = yoe + era * 400 + (m <= 2);
  return format("%04lld-%02lld-%02lld %02lld:%02lld:%02lld UTC", static_cast<long long>(y), static_cast<long long>(m),
                static_cast<long long>(d), static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60),
                static_cast<long long>(secs % 60));
}

std::string since_start(double s) { return s < 100 ? format("+%.1f s", s) : format("+%.0f s", s); }

class Writer {
 public:
  void heading(const char* name) { out_ += std::string("\n[") + name + "]\n"; }
  void row(const char* label, const std::string& value) {
    out_ += format("%-15s", label);
    out_ += value;
    out_ += '\n';
  }
  void text(const std::string& line) { out_ += line + '\n'; }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

// [SECTION] sections

void program_section(Writer& w, const Facts& f) {
  w.heading("program");
  w.row("version", f.version);
  w.row("build", f.build);
  w.row("program folder", folder_text(f.program_dir, f.privacy));
  w.row("data folder", f.data_dir_override ? "set by RAVEK_DATA_DIR" : folder_text(f.data_dir, f.privacy));
}

void system_section(Writer& w, const Facts& f) {
  w.heading("system");
  const OsFacts& os = f.os;
  std::string v = windows_name(os) + format(" (%u.%u build %u", os.major, os.minor, os.build);
  if (os.revision) v += format(".%u", os.revision);
  if (!os.release.empty()) v += ", " + os.release;
  w.row("windows", v + ")");
  if (!os.wine.empty()) w.row("wine", os.wine);
  const DisplayFacts& d = f.display;
  std::string disp = d.width > 0 ? format("%d x %d", d.width, d.height) : std::string("unknown size");
  disp += d.refresh_hz > 0 ? format(", %d Hz", d.refresh_hz) : std::string(", refresh unknown");
  disp += d.scale > 0 ? format(", scale %.0f%%", static_cast<double>(d.scale) * 100) : std::string(", scale unknown");
  if (d.monitors > 1) disp += format(" (primary of %d)", d.monitors);
  w.row("display", disp);
  w.row("processors", f.processors > 0 ? format("%d logical", f.processors) : std::string("unknown"));
}

void paths_section(Writer& w, const Facts& f) {
  w.heading("platform paths");
  for (int i = 0; i < kEdges; ++i) {
    const PathNote& p = f.paths[static_cast<size_t>(i)];
    std::string v;
    if (!p.seen) {
      v = f.headless ? "not tried" : "not used in this run";
    } else {
      v = p.path;
      if (!p.fell_from.empty()) {
        v += " (fell back from " + p.fell_from;
        if (p.code) v += ": " + code_text(p.code);
        v += ")";
      } else if (p.code) {
        v += " (" + code_text(p.code) + ")";
      }
      if (!p.detail.empty()) v += "; " + scrub_free_text(p.detail, f.privacy);
    }
    w.row(edge_name(static_cast<Edge>(i)), v);
  }
}

void engine_section(Writer& w, const Facts& f) {
  const EngineFacts& e = f.engine;
  w.heading("engine settings");
  w.row("speed", format("%g KPS (limit %d, overdrive %s)", static_cast<double>(e.kps), e.limit, on_off(e.overdrive)));
  w.row("mode", std::string(e.toggle ? "toggle" : "hold") + ", start key " + e.start_key + ", spam key " + e.spam_key);
  w.row("delivery", e.delivery);
  w.row("isolation", on_off(e.isolation));
  w.row("shaping", std::string("smart ramp ") + on_off(e.smart_ramp) + ", speed curve " + on_off(e.curve));
  w.row("only roblox", on_off(e.only_roblox));
}

std::string step_text(double target, double sent, double accepted) {
  return format("%.0f KPS (sent %.0f/s, %.1f%% accepted)", target, sent, accepted * 100);
}

void calibration_section(Writer& w, const Facts& f) {
  w.heading("calibration");
  w.row("stored limit", f.engine.max_kps > 0 ? format("%d KPS", f.engine.max_kps) : std::string("none (not calibrated)"));
  if (f.calibrations.empty()) w.text("no calibration in this run");
  for (const CalibrationNote& c : f.calibrations) {
    std::string line = utc_text(c.unix_s) + " (" + since_start(c.at_s) + ")  ";
    if (c.watch) {
      w.text(line + format("limit watch lowered the limit to %d KPS", c.limit));
      continue;
    }
    line += format("limit %d KPS, %d steps, %d passed", c.limit, c.steps, c.passed);
    w.text(line);
    if (c.pass_target > 0) w.text("  highest passed " + step_text(c.pass_target, c.pass_sent, c.pass_accepted));
    if (c.fail_target > 0) w.text("  first failed   " + step_text(c.fail_target, c.fail_sent, c.fail_accepted));
  }
}

void service_section(Writer& w, const Facts& f) {
  const PollFacts& p = f.poll;
  w.heading("service");
  if (p.polls == 0) {
    w.row("last poll", f.headless ? "none (not polled by --diagnostics)" : "none yet");
  } else {
    std::string v = p.status;
    if (!p.error.empty()) v += " (" + scrub_free_text(p.error, f.privacy) + ")";
    v += ", " + since_start(p.at_s) + format(", %d this run", p.polls);
    v += p.verified ? ", document verified" : ", no verified document";
    w.row("last poll", v);
  }
  w.row("macro", p.macro_off ? "switched off by the service" : "allowed");
}

void errors_section(Writer& w, const Facts& f) {
  w.heading("recent errors");
  if (f.errors.empty()) w.text("none");
  for (const ErrorNote& e : f.errors) {
    std::string line = since_start(e.at_s) + "  " + e.where + ": " + scrub_free_text(e.what, f.privacy);
    if (e.code) line += " (" + code_text(e.code) + ")";
    w.text(line);
  }
}

}  // namespace

// [SECTION] public

std::string code_text(uint32_t code) { return format("0x%08X", static_cast<unsigned>(code)); }

std::string windows_name(const OsFacts& os) {
  if (os.major == 10) return os.build >= 22000 ? "Windows 11" : "Windows 10";
  if (os.major == 6 && os.minor == 3) return "Windows 8.1";
  if (os.major == 6 && os.minor == 2) return "Windows 8";
  if (os.major == 6 && os.minor == 1) return "Windows 7";
  return os.major ? "Windows" : "Windows (version unknown)";
}

std::string scrub(std::string text, const PrivacyFacts& privacy) {
  // The longest folder first: %LOCALAPPDATA% before %USERPROFILE%, which holds it.
  std::vector<std::pair<std::string, std::string>> folders;
  for (const auto& [var, path] : privacy.folders)
    if (std::string p = trimmed_folder(path); p.size() > 3) folders.emplace_back(var, std::move(p));
  std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
  for (const auto& [var, path] : folders) replace_all(text, path, var, false);
  for (const std::string& name : privacy.user_names) {
    replace_all(text, name, "<user>", true);
    // Each part of a name of several words is the user's too ("Ivan" of "Ivan Petrov").
    for (size_t at = 0; at < name.size();) {
      const size_t end = std::min(name.find(' ', at), name.size());
      if (end - at >= 3 && end - at < name.size()) replace_all(text, name.substr(at, end - at), "<user>", true);
      at = end + 1;
    }
  }
  replace_all(text, privacy.computer_name, "<pc>", true);
  return text;
}

std::string scrub_free_text(std::string text, const PrivacyFacts& privacy) {
  drop_urls(text);
  drop_ip_addresses(text);
  return scrub(std::move(text), privacy);
}

std::string folder_text(const std::string& path, const PrivacyFacts& privacy) {
  if (path.empty()) return "unknown";
  std::string windows_path = path;
  std::replace(windows_path.begin(), windows_path.end(), '/', '\\');
  std::string s = scrub(trimmed_folder(windows_path), privacy);
  return !s.empty() && s.front() == '%' ? s : "elsewhere";
}

std::string build_report(const Facts& f) {
  Writer w;
  w.text("ravek diagnostics");
  w.text("written " + utc_text(f.written_unix_s) + ", " + since_start(f.uptime_s) + " after start" +
         (f.headless ? ", by --diagnostics (no window shown)" : ""));
  program_section(w, f);
  system_section(w, f);
  paths_section(w, f);
  engine_section(w, f);
  calibration_section(w, f);
  service_section(w, f);
  errors_section(w, f);
  // Whatever an edge or a fact carried, the whole text passes the filter once more.
  return scrub(w.take(), f.privacy);
}

}  // namespace diag
