// Any bytes as sound-pack resources: the reader never reads past them, fails cleanly, and
// what it accepts the player can play and stream without touching memory it does not own.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "click_sounds.h"

namespace {

// A device that opens and always has a free voice; it only checks what it is given.
class CheckingDevice final : public ravek::SoundDevice {
 public:
  bool open(uint32_t) override { return true; }
  bool open_stream(uint32_t) override { return true; }
  bool voice_free(int) override { return true; }
  void voice_play(int, const int16_t* s, uint32_t n, float, float) override {
    if (n == 0 || !s) std::abort();
    sum_ += s[0] + s[n - 1];  // touches both ends under ASan
  }
  int stream_queued() override { return 0; }
  void stream_wait(int) override {}
  void stream_submit(const float* s, uint32_t n) override {
    for (uint32_t i = 0; i < n; ++i)
      if (!(s[i] >= -1.0f && s[i] <= 1.0f)) std::abort();
  }
  void sleep_ms(int) override {}

 private:
  int64_t sum_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first half is the variants' resource, the rest the per-key one.
  const size_t half = size / 2;
  ravek::ClickSounds sounds{std::make_unique<CheckingDevice>()};
  if (!sounds.init({data, half, data + half, size - half})) return 0;
  const uint32_t rate = sounds.packs().rate;
  if (rate == 0) std::abort();
  for (int pack = 0; pack < ravek::kSoundPacks; ++pack) {
    sounds.play(pack, ravek::ClickSounds::key_down, 1);
    sounds.play_key(pack, 'A', false, 1);
    sounds.play_key(pack, 32, true, 1);
  }
  if (rate > ravek::kMaxSoundRate) std::abort();
  for (int i = 0; i < 4; ++i) sounds.stream(0, ravek::ClickSounds::key_down, 1, 3);
  return 0;
}
