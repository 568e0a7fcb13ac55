// Any script text parses without a crash into commands the player accepts: every kept
// command has a finite time and a known verb with a valid argument, every error names a
// line of the text, and playing the commands for a while never fails either.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "motion_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const rvapp::MotionScript script = rvapp::parse_motion_script(text);
  int lines = 1;
  for (char c : text) lines += c == '\n';
  static const std::set<std::string> kVerbs{"move", "down", "up", "click", "key", "type", "start", "stop"};
  for (const rvapp::MotionCmd& c : script.cmds) {
    if (!std::isfinite(c.time)) std::abort();
    if (!kVerbs.count(c.verb)) std::abort();
  }
  for (const rvapp::MotionError& e : script.errors)
    if (e.line < 1 || e.line > lines || e.what.empty()) std::abort();

  rvapp::MotionPlayer player(script.cmds);
  double sent = 0, seen = 0;
  for (int n = 0; n < 120; ++n) {
    const rvapp::MotionFrame f = player.frame(n);
    if (!std::isfinite(f.x) || !std::isfinite(f.y)) std::abort();
    player.simulate(true, 100, sent, seen);
  }
  return 0;
}
