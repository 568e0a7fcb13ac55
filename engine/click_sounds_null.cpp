// No audio output and no packs outside Windows: the player stays silent, and the stream
// only keeps its caller's pace.
#include <chrono>
#include <thread>

#include "click_sounds.h"

namespace ravek {

namespace {

class NullSoundDevice final : public SoundDevice {
 public:
  bool open(uint32_t) override { return false; }
  bool open_stream(uint32_t) override { return false; }
  bool voice_free(int) override { return false; }
  void voice_play(int, const int16_t*, uint32_t, float, float) override {}
  int stream_queued() override { return 0; }
  void stream_wait(int) override {}
  void stream_submit(const float*, uint32_t) override {}
  void sleep_ms(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

}  // namespace

std::unique_ptr<SoundDevice> make_platform_sound_device() { return std::make_unique<NullSoundDevice>(); }

SoundResources platform_sound_resources() { return {}; }

}  // namespace ravek
