// The macro-sound thread's platform pieces outside Windows: a steady clock and naps.
#include <chrono>
#include <thread>

#include "macro_sounds.h"
#include "quit_wait.h"

namespace rvapp {

namespace {

class SteadyClock final : public SoundClock {
 public:
  double now_s() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  void wait_ms(int ms) override { nap_ms(ms); }
};

}  // namespace

SoundClock& sound_thread_clock() {
  thread_local SteadyClock clock;
  return clock;
}

void raise_sound_thread_priority() {}

uint32_t sound_seed() {
  return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()) | 1u;
}

}  // namespace rvapp
