// Settings store: the file format, loading, the crash-safe save and the number helpers.
#include "settings.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "settings_file.h"

namespace ui {

std::function<bool(const std::filesystem::path&)> Settings::before_replace;

namespace {

// Reads the whole file; empty when it cannot be opened (absent, locked, no rights).
// `failed` tells a file that is there but could not be read from one that is absent.
std::string read_file(const std::filesystem::path& path, bool& failed) {
  std::string text;
  errno = 0;
  std::FILE* f = settings_file::open(path, false);
  if (!f) {
    failed = errno != ENOENT;
    return text;
  }
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) text.clear();
  return text;
}

void parse_line(std::string_view line, Settings::Values& into) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return;
  std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
  auto it = into.find(key);
  if (it != into.end())
    it->second.assign(value);
  else
    into.emplace(std::string(key), std::string(value));
}

std::filesystem::path temp_path_for(const std::filesystem::path& target) {
  std::filesystem::path temp = target;
  temp += "." + std::to_string(settings_file::process_id()) + ".tmp";
  return temp;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Settings::Settings() {
  // NOTE: with no data folder, Windows then names "\settings.ini" on the current drive.
  path_ = dir();
  path_ += std::filesystem::path::preferred_separator;
  path_ += "settings.ini";
  parse_settings(read_file(path_, unreadable_), values);
}

Settings::Settings(std::filesystem::path path) : path_(std::move(path)) {
  parse_settings(read_file(path_, unreadable_), values);
}

std::filesystem::path Settings::dir() { return settings_file::data_dir(); }

std::string Settings::str(std::string_view key, std::string_view def) const {
  auto it = values.find(key);
  return it != values.end() ? it->second : std::string(def);
}

bool Settings::has(std::string_view key) const { return values.find(key) != values.end(); }

void Settings::set(std::string_view key, std::string_view value) {
  auto it = values.find(key);
  if (it != values.end())
    it->second.assign(value);
  else
    values.emplace(std::string(key), std::string(value));
}

bool Settings::save() const {
  const std::string text = format_settings(values);
  const std::filesystem::path temp = temp_path_for(path_);
  std::FILE* f = settings_file::open(temp, true);
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = settings_file::sync(f) && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok && before_replace && !before_replace(temp)) return false;
  if (!ok || !settings_file::replace(temp, path_)) {
    settings_file::remove(temp);
    return false;
  }
  return true;
}

void parse_settings(std::string_view text, Settings::Values& into) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    parse_line(text.substr(pos, nl - pos), into);
    pos = nl + 1;
  }
}

std::string format_settings(const Settings::Values& values) {
  std::string text;
  for (const auto& [key, value] : values) {
    text += key;
    text += '=';
    text += value;
    text += '\n';
  }
  return text;
}

double read_number(std::string_view text) {
  // Find the longest decimal prefix ourselves, so that strtod never sees the forms it would
  // also accept ("inf", "nan", "0x1p3").
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  const size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && is_digit(text[j])) {
      while (j < text.size() && is_digit(text[j])) ++j;
      i = j;
    }
  }
  const std::string number(text.substr(start, i - start));
  double v = std::strtod(number.c_str(), nullptr);
  if (std::isinf(v)) v = v > 0 ? DBL_MAX : -DBL_MAX;
  return v;
}

std::string format_number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

int to_int(double v) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(kMax)) return kMax;
  if (v <= static_cast<double>(kMin)) return kMin;
  return static_cast<int>(v);
}

}  // namespace ui
