// ravek-probe: presses one key at a set rate through the real engine for a few seconds and
// prints what was sent and what raw input accepted. The quickest way to see, on a given
// PC, whether keys land at the rate asked for.
//
//   ravek-probe [--key F24] [--kps 1000] [--seconds 3] [--delivery classic|adaptive|frame]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "foreground.h"
#include "input_monitor.h"
#include "keys.h"
#include "probe_options.h"
#include "spam_engine.h"

using namespace ravek;

int main(int argc, char** argv) {
  ProbeOptions opt;
  std::string error;
  if (!parse_probe_options(argc, argv, opt, error)) {
    std::fprintf(stderr, "ravek-probe: %s\n%s", error.c_str(), kProbeUsage);
    return 2;
  }

  hold_foreground();
  InputMonitor monitor;
  const bool counting = monitor.start(nullptr);
  if (!counting) std::fprintf(stderr, "ravek-probe: raw input is not available; counting sent keys only\n");

  SpamEngine engine;
  if (counting) engine.accepted_count = [&] { return monitor.own_seen.load(); };
  engine.set_key(opt.key);
  engine.set_kps(opt.kps);
  engine.set_delivery(opt.delivery);

  std::printf("pressing %s at %g KPS for %g s (%s)\n", key_name(opt.key).c_str(), opt.kps, opt.seconds,
              delivery_name(opt.delivery));
  std::fflush(stdout);
  const auto t0 = std::chrono::steady_clock::now();
  engine.start();
  std::this_thread::sleep_for(std::chrono::duration<double>(opt.seconds));
  engine.stop();
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // Raw input trails the injection by a little; give it a moment to catch up.
  for (int i = 0; counting && i < 100 && monitor.own_seen.load() < engine.sent.load(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));

  const uint64_t sent = engine.sent.load();
  const uint64_t seen = monitor.own_seen.load();
  std::printf("sent      %llu keystrokes, %.0f KPS (%+.2f%% against the target)\n",
              static_cast<unsigned long long>(sent), static_cast<double>(sent) / elapsed,
              (static_cast<double>(sent) / elapsed / opt.kps - 1) * 100);
  if (counting)
    std::printf("accepted  %llu keystrokes seen in raw input (%.2f%% of sent)\n",
                static_cast<unsigned long long>(seen),
                sent ? 100.0 * static_cast<double>(seen) / static_cast<double>(sent) : 100.0);
  std::printf("stalls    %llu\n", static_cast<unsigned long long>(engine.stalls.load()));
  if (opt.delivery == Delivery::AdaptiveFlow) std::printf("scale     %.3f\n", engine.scale.load());
  return 0;
}
