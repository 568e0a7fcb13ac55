#include "probe_options.h"

#include <cstdlib>
#include <cstring>

#include "keys.h"

namespace ravek {

namespace {

bool parse_number(const char* text, double lo, double hi, double& out) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(v >= lo && v <= hi)) return false;
  out = v;
  return true;
}

}  // namespace

const char* delivery_name(Delivery d) {
  switch (d) {
    case Delivery::AdaptiveFlow: return "Adaptive Flow";
    case Delivery::FrameSync: return "Frame Sync";
    case Delivery::Classic:
    default: return "Classic";
  }
}

bool parse_probe_options(int argc, const char* const* argv, ProbeOptions& out, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const char* name = argv[i];
    if (i + 1 >= argc) {
      error = std::string("missing value after ") + name;
      return false;
    }
    const char* value = argv[++i];
    bool ok = true;
    if (!std::strcmp(name, "--key")) {
      out.key = parse_key(value);
      ok = out.key != 0;
    } else if (!std::strcmp(name, "--kps")) {
      ok = parse_number(value, 1, 100000, out.kps);
    } else if (!std::strcmp(name, "--seconds")) {
      ok = parse_number(value, 0.1, 600, out.seconds);
    } else if (!std::strcmp(name, "--delivery")) {
      if (!std::strcmp(value, "classic")) out.delivery = Delivery::Classic;
      else if (!std::strcmp(value, "adaptive")) out.delivery = Delivery::AdaptiveFlow;
      else if (!std::strcmp(value, "frame")) out.delivery = Delivery::FrameSync;
      else ok = false;
    } else {
      error = std::string("unknown option ") + name;
      return false;
    }
    if (!ok) {
      error = std::string("bad value for ") + name + ": " + value;
      return false;
    }
  }
  return true;
}

}  // namespace ravek
