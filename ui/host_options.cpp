// The window host's command-line options.
#include "host_options.h"

#include <climits>
#include <cstdlib>

namespace ui {

namespace {

// One "%f" or "%d" field at `pos` (leading white space skipped); false when none is there.
bool scan_float(const std::string& text, size_t& pos, float& out) {
  const char* begin = text.c_str() + pos;
  char* end = nullptr;
  float v = std::strtof(begin, &end);
  if (end == begin) return false;
  out = v;
  pos += static_cast<size_t>(end - begin);
  return true;
}

bool scan_int(const std::string& text, size_t& pos, int& out) {
  const char* begin = text.c_str() + pos;
  char* end = nullptr;
  long v = std::strtol(begin, &end, 10);
  if (end == begin) return false;
  out = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
  pos += static_cast<size_t>(end - begin);
  return true;
}

// Reads "%f,%f,...": the first `floats` fields into `f`, then, when `last` is given, one
// "%d" into it. Stops at the first field that does not parse, as sscanf does.
void scan_list(const std::string& text, float* f, int floats, int* last) {
  size_t pos = 0;
  for (int i = 0; i < floats; ++i) {
    if (i > 0 && (pos >= text.size() || text[pos++] != ',')) return;
    if (!scan_float(text, pos, f[i])) return;
  }
  if (last && pos < text.size() && text[pos++] == ',') scan_int(text, pos, *last);
}

// A single number as atoi/atof read it: what does not parse reads as 0.
int read_int(const std::string& text) {
  size_t pos = 0;
  int v = 0;
  return scan_int(text, pos, v) ? v : 0;
}

float read_float(const std::string& text) {
  size_t pos = 0;
  float v = 0;
  return scan_float(text, pos, v) ? v : 0;
}

void apply_option(HostOptions& o, const std::string& name, const std::string& value) {
  if (name == "--shot") {
    o.shot = value;
  } else if (name == "--frames") {
    o.shot_frames = read_int(value);
  } else if (name == "--motion") {
    o.motion = value;
    o.shot = value;
  } else if (name == "--motion-ovl") {
    o.motion_ovl = read_int(value);
  } else if (name == "--motion-scale") {
    o.motion_scale = read_float(value);
  } else if (name == "--mouse") {
    float xy[2] = {o.mouse_x, o.mouse_y};
    scan_list(value, xy, 2, nullptr);
    o.mouse_x = xy[0];
    o.mouse_y = xy[1];
  } else if (name == "--click") {
    float xy[2] = {o.mouse_x, o.mouse_y};
    scan_list(value, xy, 2, &o.click_frame);
    o.mouse_x = xy[0];
    o.mouse_y = xy[1];
  } else if (name == "--frame-stats") {
    o.frame_stats = value;
  } else if (name == "--overlay-stats") {
    o.overlay_stats = value;
  } else if (name == "--layer-dump") {
    o.layer_dump = value;
  } else if (name == "--drag") {
    scan_list(value, o.drag.data(), 4, &o.drag_frame);
  } else if (name == "--transition") {
    const size_t comma = value.find(',');
    o.transition = value.substr(0, comma);
    if (comma == std::string::npos) return;
    size_t pos = comma + 1;
    if (scan_int(value, pos, o.transition_frame) && pos < value.size() && value[pos++] == ',')
      scan_int(value, pos, o.transition_style);
  }
}

}  // namespace

HostOptions parse_host_options(const std::vector<std::string>& args) {
  HostOptions o;
  for (size_t i = 1; i < args.size(); ++i)
    if (args[i] == "--overlay-shot") o.shot_overlay = true;
  for (size_t i = 1; i + 1 < args.size(); ++i) apply_option(o, args[i], args[i + 1]);
  return o;
}

}  // namespace ui
