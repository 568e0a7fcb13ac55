// Command line of ravek-probe.
#pragma once

#include <cstdint>
#include <string>

#include "spam_engine.h"

namespace ravek {

struct ProbeOptions {
  uint16_t key = 0x87;  // F24: no program reacts to it
  double kps = 1000;
  double seconds = 3;
  Delivery delivery = Delivery::Classic;
};

inline constexpr const char* kProbeUsage =
    "usage: ravek-probe [--key NAME] [--kps N] [--seconds S] [--delivery classic|adaptive|frame]\n";

// False with a message for an unknown option or a bad value.
bool parse_probe_options(int argc, const char* const* argv, ProbeOptions& out, std::string& error);

const char* delivery_name(Delivery d);

}  // namespace ravek
